#include "Main.h"

#include <Start/Start.h>
#include <bank/error_list.h>
#include <bank/layout.h>
#include <bank/names.h>
#include <bank/repair_copy.h>
#include <bank/scan.h>
#include <bank/text_file.h>
#include <platform/CodePage.h>
#include <platform/ErrorListBox.h>
#include <platform/FailureBoundary.h>
#include <platform/Messages.h>
#include <platform/Widgets.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TForm1 *Form1 = nullptr;
std::int32_t SoundIndex = 0;
std::int32_t ErrorCount = 0;
bank::BankImage BankImage{};

namespace {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place,
                        bool wraps)
{
    QPushButton *button =
        wraps ? new platform::WrappingButton(caption, parent) : new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QLabel *makeLabel(QWidget *parent, const char *name, QRect place, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(platform::arialBlack12());
    platform::setTextColour(*label, colour);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

std::string bankPathBytes()
{
    return platform::toNativePath(BankPath);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Brindle file fixer. Version 1.3"));
    platform::setUpWindow(*this, 367, 463);
    const QColor windowText = palette().color(QPalette::WindowText);

    Label6 = makeLabel(this, "Label6", {135, 16, 5, 23}, Qt::red);
    Label4 = makeLabel(this, "Label4", {16, 16, 5, 23}, windowText);

    // The scan pass hangs on a button that is never shown: no user can reach it.
    btnStr = makeButton(this, "btnStr", QStringLiteral("btnStr"), {304, 8, 33, 25}, false);
    btnStr->setFocusPolicy(Qt::NoFocus);
    btnStr->hide();

    ExitBtn = makeButton(this, "ExitBtn", QStringLiteral("Exit"), {264, 376, 81, 41}, false);
    ExitBtn->setFont(platform::sansSerifBold12());
    Button1 =
        makeButton(this, "Button1", QStringLiteral("Choose other bank"), {16, 376, 233, 41}, true);
    Button1->setFont(platform::sansSerifBold12());
    btnSave = makeButton(this, "btnSave", QStringLiteral("Repair sound bank and save"),
                         {16, 48, 233, 57}, true);
    btnSave->setFont(platform::sansSerifBold12());
    platform::setTextColour(*btnSave, Qt::red);

    Memo1 = new platform::ErrorListBox(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 120, 233, 241);

    btnFileSave = makeButton(this, "btnFileSave", QStringLiteral("Save errors info to file"),
                             {264, 48, 81, 313}, true);
    btnFileSave->setFont(platform::sansSerifBold12());
    platform::setTextColour(*btnFileSave, Qt::black);

    for (QPushButton *button : {btnSave, btnFileSave, Button1, ExitBtn})
        button->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(btnSave, btnFileSave);
    setTabOrder(btnFileSave, Button1);
    setTabOrder(Button1, ExitBtn);
    setTabOrder(ExitBtn, Memo1);

    connect(btnStr, &QPushButton::clicked, this, platform::guarded(this, &TForm1::btnStrClick));
    connect(ExitBtn, &QPushButton::clicked, this, platform::guarded(this, &TForm1::ExitBtnClick));
    connect(Button1, &QPushButton::clicked, this, platform::guarded(this, &TForm1::Button1Click));
    connect(btnSave, &QPushButton::clicked, this, platform::guarded(this, &TForm1::btnSaveClick));
    connect(btnFileSave, &QPushButton::clicked, this,
            platform::guarded(this, &TForm1::btnFileSaveClick));
}

void TForm1::appendHeaderLines()
{
    Memo1->appendLine(bank::firstHeaderLine(platform::toCodePage(bankFileName())));
    Memo1->appendLine(bank::SecondHeaderLine);
    Memo1->appendLine(bank::ThirdHeaderLine);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void TForm1::FormClose(QCloseEvent *)
{
    // Without this the main window would only hide and leave the program running unseen.
    Form2->close();
}

void TForm1::ExitBtnClick()
{
    close();
}

void TForm1::Button1Click()
{
    Form2->BitBtn1Click();
    btnSave->setEnabled(true);
    Memo1->clear();
    // The count always describes the list on screen: a later save must not write these three
    // header lines over an earlier, complete error report and call it a success.
    ErrorCount = 0;
    Memo1->hide();
    appendHeaderLines();
}

// One scan pass over the slot in SoundIndex. The bank is read afresh by its full path.
void TForm1::btnStrClick()
{
    bank::readBankImage(bankPathBytes(), BankImage);
    const std::string SoundName = bank::soundName(BankImage, SoundIndex);
    for (int found = bank::errorsInSlot(BankImage, SoundIndex); found > 0; --found) {
        ++ErrorCount;
        Memo1->show();
        Memo1->appendLine(bank::errorLine(ErrorCount, SoundIndex + 1, SoundName));
    }
}

void TForm1::btnSaveClick()
{
    ErrorCount = 0;
    SoundIndex = 0;
    do {
        btnStrClick();
        ++SoundIndex;
    } while (SoundIndex != bank::SoundCount);

    const QString name = bankFileName();
    if (ErrorCount == 0) {
        platform::showInformation(QStringLiteral("File \"%1\" has no errors.").arg(name));
    } else {
        // The copy reads the very bank that was scanned and lands beside it.
        const std::string bankPath = bankPathBytes();
        bank::writeRepairedCopy(bankPath,
                                bank::besideBank(bankPath, bank::repairedFileName(bankPath)));
        platform::showInformation(
            QStringLiteral(
                "File \"%1\" has %2 errors.\r\nCorrected file was saved as \"corr-%1\" !!!")
                .arg(name, QString::number(ErrorCount)));
    }
    btnSave->setEnabled(false);
}

void TForm1::btnFileSaveClick()
{
    if (ErrorCount == 0) {
        platform::showInformation(
            QStringLiteral("Nothing to save.\r\nFile \"%1\" has no errors.").arg(bankFileName()));
        return;
    }
    const std::string bankPath = bankPathBytes();
    const std::string outputName = bank::errorListFileName(bankPath);
    bank::saveTextFile(bank::besideBank(bankPath, outputName), Memo1->text(),
                       bank::identitiesOf(std::span(&bankPath, 1)));
    platform::showInformation(QStringLiteral("Error list was saved to file \"%1\" .")
                                  .arg(platform::fromNativePath(outputName)));
}
