#include "ProgramWindows.h"

ProgramWindows::ProgramWindows()
{
    // A bank chosen in the start window is shown in the main window.
    QObject::connect(&Form2, &TForm2::bankChosen, &Form1, &TForm1::showBank);
    // "Choose other bank" runs the start window's chooser, which stays hidden meanwhile; a
    // cancel there leaves the main window on its bank, with a new list. A bank dropped on the
    // main window is taken as the chooser would take it.
    QObject::connect(&Form1, &TForm1::otherBankRequested, &Form2, &TForm2::BitBtn1Click);
    QObject::connect(&Form2, &TForm2::choiceCancelled, &Form1, &TForm1::keepBank);
    QObject::connect(&Form1, &TForm1::bankDropped, &Form2, &TForm2::takeBank);
    // Closing the main window closes the principal window, which ends the program.
    QObject::connect(&Form1, &TForm1::closing, &Form2, &QWidget::close);
}

void ProgramWindows::start()
{
    Form2.show();
}

void ProgramWindows::startWith(const QString &path)
{
    Form2.takeBank(path);
}
