#include "ProgramWindows.h"

ProgramWindows::ProgramWindows()
{
    // A bank chosen in the start window is shown in the main window.
    QObject::connect(&Form2, &TForm2::bankChosen, &Form1, &TForm1::showBank);
    // "Choose other bank" runs the start window's chooser, which stays hidden meanwhile.
    QObject::connect(&Form1, &TForm1::otherBankRequested, &Form2, &TForm2::BitBtn1Click);
    // Closing the main window closes the principal window, which ends the program.
    QObject::connect(&Form1, &TForm1::closing, &Form2, &QWidget::close);
}

void ProgramWindows::start()
{
    Form2.show();
}
