#pragma once

#include <bank/bank_image.h>

#include <QWidget>

#include <cstdint>

class QLabel;
class QPushButton;
namespace platform {
class ErrorListBox;
}

// The main window: the chosen bank, the repair command, the error list and its export.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    void btnStrClick();
    void ExitBtnClick();
    void Button1Click();
    void btnSaveClick();
    void btnFileSaveClick();
    void FormClose(QCloseEvent *Action);

    // The three lines that head every error list, for the bank in BankPath.
    void appendHeaderLines();

    QLabel *Label6;
    QLabel *Label4;
    QPushButton *btnStr;
    QPushButton *ExitBtn;
    QPushButton *Button1;
    QPushButton *btnSave;
    platform::ErrorListBox *Memo1;
    QPushButton *btnFileSave;

protected:
    void closeEvent(QCloseEvent *event) override;
};

extern TForm1 *Form1;
extern std::int32_t SoundIndex;   // the slot the running scan pass looks at
extern std::int32_t ErrorCount;   // error bytes found by the last scan
extern bank::BankImage BankImage; // what the last scan pass read of the bank
