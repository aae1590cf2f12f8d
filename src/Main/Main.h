#pragma once

#include <bank/repair_session.h>
#include <bank/text_controls.h>
#include <files/readers.h>

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
namespace bank {
class BankFile;
}
namespace platform {
class ErrorListBox;
}

// The main window: the chosen bank, the repair command, the error list and its export. It
// asks for another bank with otherBankRequested() or bankDropped(); the answer arrives through
// showBank() for a new bank, or keepBank() when the choice was cancelled.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // Shows the bank at `path`: its name, a new error list of its header lines, the repair
    // button ready, and the window.
    void showBank(const QString &path);
    // After "Choose other bank" was cancelled: the bank shown stays, with a new error list.
    void keepBank();

    // The full path of the bank shown.
    const QString &bankPath() const { return BankPath; }
    // The error count of the completed scan the list shown comes from; nothing before one.
    std::optional<int> checkedErrorCount() const { return m_session.checkedErrorCount(); }

signals:
    void otherBankRequested();
    // A bank was dropped on the window; it is taken as if chosen in the chooser.
    void bankDropped(const QString &path);
    // Several files, or a folder, were dropped on the window: banks for a run.
    void banksDropped(const QStringList &named);
    // The main window is closing, and with it the program.
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The scan: reads the bank once by its full path and lists every error byte found.
    void btnStrClick();
    void ExitBtnClick();
    void Button1Click();
    void btnSaveClick();
    void btnFileSaveClick();
    void FormClose(QCloseEvent *Action);

    QLabel *Label6 = nullptr;
    QLabel *Label4 = nullptr;
    QPushButton *btnStr = nullptr;
    QPushButton *ExitBtn = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *btnSave = nullptr;
    platform::ErrorListBox *Memo1 = nullptr;
    QPushButton *btnFileSave = nullptr;

    QString BankPath; // full path of the bank shown

    // A fresh list for the bank shown: its header lines, nothing checked, repair ready.
    void startNewList();
    // The red and black captions, each lightened where the face its style draws is dark.
    void colourCaptions();
    // F6: into the list from the buttons, or back; Escape in the list: back.
    void switchToOrFromList();
    // Scans the bank and puts what it found into the session and the list.
    void listScan(bank::BankFile &repair);

    std::string m_bankPathBytes; // BankPath as the file system spells it
    // Of the bank shown, from its list's start; names in its messages show as in the label.
    bank::RepairSession m_session{{}, bank::visibleText};
    // Who may read the bank, as its last scan opened it: what its saved list may be shown to.
    std::optional<bank::ReadAccess> m_bankAccess;
    QPointer<QWidget> m_beforeList; // where F6 came from into the list
};
