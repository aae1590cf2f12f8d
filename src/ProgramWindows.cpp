#include "ProgramWindows.h"

#include <platform/FirstPaint.h>

ProgramWindows::ProgramWindows() : Form2(m_choice)
{
    // A chosen bank is shown in the main window, and the start window is not needed again.
    QObject::connect(&m_choice, &platform::BankChoice::bankChosen, &m_choice,
                     [this](const QString &path) { mainWindow().showBank(path); });
    QObject::connect(&m_choice, &platform::BankChoice::bankChosen, &Form2, &QWidget::hide);
    QObject::connect(&Form2, &TForm2::bankDropped, &m_choice, &platform::BankChoice::take);
    QObject::connect(&Form2, &TForm2::banksDropped, &Form2,
                     [this](const QStringList &named) { openRun(named); });
}

TForm1 &ProgramWindows::mainWindow()
{
    if (Form1)
        return *Form1;
    Form1 = std::make_unique<TForm1>();
    // "Choose other bank" runs the start window's chooser, which stays hidden meanwhile; a
    // cancel there leaves the main window on its bank, with a new list. A bank dropped on
    // either window is taken as the chooser would take it.
    QObject::connect(Form1.get(), &TForm1::otherBankRequested, &Form2, &TForm2::BitBtn1Click);
    QObject::connect(&m_choice, &platform::BankChoice::choiceCancelled, Form1.get(),
                     &TForm1::keepBank);
    QObject::connect(Form1.get(), &TForm1::bankDropped, &m_choice, &platform::BankChoice::take);
    QObject::connect(Form1.get(), &TForm1::banksDropped, Form1.get(),
                     [this](const QStringList &named) { openRun(named); });
    // Closing the main window closes the principal window, which ends the program.
    QObject::connect(Form1.get(), &TForm1::closing, &Form2, &QWidget::close);
    return *Form1;
}

void ProgramWindows::start()
{
    // The start window first: the main window's few milliseconds come after it is drawn.
    platform::afterFirstPaint(Form2, [this] { mainWindow(); });
    Form2.show();
}

void ProgramWindows::startWith(const QString &path)
{
    m_choice.take(path);
}

void ProgramWindows::startWithMany(const QStringList &named)
{
    // The only window: closing it closes the principal window, which ends the program.
    QObject::connect(&openRun(named), &RunWindow::closing, &Form2, &QWidget::close);
}

RunWindow &ProgramWindows::openRun(const QStringList &named)
{
    if (!m_run || !m_run->isRunning())
        m_run = std::make_unique<RunWindow>(named);
    m_run->show();
    m_run->raise();
    m_run->activateWindow();
    return *m_run;
}
