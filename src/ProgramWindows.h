#pragma once

#include <Main/Main.h>
#include <Run/RunWindow.h>
#include <Start/Start.h>
#include <platform/BankChoice.h>

#include <memory>

// Owns the program's two windows and connects them; neither window knows the other. The start
// window is created first: it is the principal window, whose closing ends the program. The
// main window stays hidden until a bank is chosen, so it is built only once the start window
// is on the screen, or at once where it is needed earlier.
class ProgramWindows
{
public:
    ProgramWindows();

    // Shows the start window, where the program begins.
    void start();
    // Begins with the bank at `path` shown, as if it had just been chosen in the start window,
    // which stays hidden.
    void startWith(const QString &path);
    // Begins with the window for many banks, listing `named` (several banks, or folders of
    // them); the start window stays hidden.
    void startWithMany(const QStringList &named);
    // Opens the window for many banks on `named`, beside the windows shown; a run still going
    // there keeps its window, which is raised.
    RunWindow &openRun(const QStringList &named);

    TForm2 &startWindow() { return Form2; }
    TForm1 &mainWindow();

private:
    platform::BankChoice m_choice; // of the bank shown, however it is chosen
    TForm2 Form2;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<RunWindow> m_run;
};
