#include "Main.h"

#include <bank/error_list.h>
#include <bank/messages.h>
#include <bank/names.h>
#include <bank/text_controls.h>
#include <files/bank_file.h>
#include <files/list_export.h>
#include <platform/AccessibleRoles.h>
#include <platform/Application.h>
#include <platform/BankDrop.h>
#include <platform/BusyCursor.h>
#include <platform/ErrorListBox.h>
#include <platform/FailureBoundary.h>
#include <platform/FocusFrame.h>
#include <platform/Messages.h>
#include <platform/OpenDialog.h>
#include <platform/ReturnKeyPressesButtons.h>
#include <platform/VisibleText.h>
#include <platform/WindowLook.h>
#include <platform/WrappingButton.h>
#include <strings/NativePath.h>

#include <QCloseEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>

namespace {

QString caption(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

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
    // A bank's name is text, whatever it looks like: never markup that could show another.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    label->setFont(platform::arialBlack12());
    platform::setTextColour(*label, colour);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(platform::windowCaption());
    platform::setUpWindow(*this, 367, 463);
    const QColor windowText = palette().color(QPalette::WindowText);

    // The controls are made in the order of the screen, left to right and top to bottom, which
    // is the order a screen reader reads them in.
    Label4 = makeLabel(this, "Label4", {16, 16, 5, 23}, windowText);
    Label6 = makeLabel(this, "Label6", {135, 16, 5, 23}, Qt::red);
    // "Bank name:" names the label that shows it, for screen readers.
    Label4->setBuddy(Label6);
    Label6->setAccessibleDescription(caption(bank::BankNameCaption).chopped(1)); // without ':'

    btnSave = makeButton(this, "btnSave", caption(bank::RepairCaption), {16, 48, 233, 57}, true);
    btnSave->setFont(platform::sansSerifBold12());

    btnFileSave =
        makeButton(this, "btnFileSave", caption(bank::SaveListCaption), {264, 48, 81, 313}, true);
    btnFileSave->setFont(platform::sansSerifBold12());

    Memo1 = new platform::ErrorListBox(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(16, 120, 233, 241);
    Memo1->setAccessibleName(caption(bank::ErrorListCaption));
    Memo1->setAccessibleDescription(
        QStringLiteral("F6 moves into the list from the buttons; Escape or Tab leaves it."));
    // A bank dropped anywhere on the window opens it, also over the list.
    Memo1->setAcceptDrops(false);
    auto *drops = new platform::BankDropTarget(this);
    connect(drops, &platform::BankDropTarget::bankDropped, this, &TForm1::bankDropped);
    connect(drops, &platform::BankDropTarget::banksDropped, this, &TForm1::banksDropped);
    platform::setAccessibleRole(*this, QAccessible::Window);

    Button1 =
        makeButton(this, "Button1", caption(bank::OtherBankCaption), {16, 376, 233, 41}, true);
    Button1->setFont(platform::sansSerifBold12());
    ExitBtn = makeButton(this, "ExitBtn", caption(bank::ExitCaption), {264, 376, 81, 41}, false);
    ExitBtn->setFont(platform::sansSerifBold12());

    // The scan hangs on a button that is never shown: no user can reach it.
    btnStr = makeButton(this, "btnStr", QStringLiteral("btnStr"), {304, 8, 33, 25}, false);
    btnStr->setFocusPolicy(Qt::NoFocus);
    btnStr->hide();
    platform::hideFromScreenReaders(*btnStr);

    for (QPushButton *button : {btnSave, btnFileSave, Button1, ExitBtn})
        button->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(btnSave, btnFileSave);
    setTabOrder(btnFileSave, Button1);
    setTabOrder(Button1, ExitBtn);
    setTabOrder(ExitBtn, Memo1);

    new platform::ReturnKeyPressesButtons(this);
    new platform::FocusFrame(this);
    colourCaptions();

    // The list stays out of the Tab cycle, yet the keyboard reaches it: F6 moves between the
    // buttons and the list, as between the panes of a desktop program, and Escape leaves it.
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this,
            &TForm1::switchToOrFromList);
    connect(
        new QShortcut(QKeySequence(Qt::Key_Escape), Memo1, nullptr, nullptr, Qt::WidgetShortcut),
        &QShortcut::activated, this, &TForm1::switchToOrFromList);

    connect(btnStr, &QPushButton::clicked, this, platform::guarded(this, &TForm1::btnStrClick));
    connect(ExitBtn, &QPushButton::clicked, this, platform::guarded(this, &TForm1::ExitBtnClick));
    connect(Button1, &QPushButton::clicked, this, platform::guarded(this, &TForm1::Button1Click));
    connect(btnSave, &QPushButton::clicked, this, platform::guarded(this, &TForm1::btnSaveClick));
    connect(btnFileSave, &QPushButton::clicked, this,
            platform::guarded(this, &TForm1::btnFileSaveClick));
}

void TForm1::showBank(const QString &path)
{
    platform::setLabelText(*Label4, caption(bank::BankNameCaption));
    BankPath = path;
    m_bankPathBytes = strings::toNativePath(path);
    platform::setLabelText(*Label6, platform::visibleText(strings::fromNativePath(
                                        bank::fileNamePart(m_bankPathBytes))));
    // A long name runs past the window's edge, where it is cut off; it can still be read whole.
    // A tooltip has no plain-text setting: the name goes in escaped.
    Label6->setToolTip(Qt::convertFromPlainText(Label6->text(), Qt::WhiteSpaceNoWrap));
    Label6->setAccessibleName(Label6->text());
    startNewList();
    show();
    raise();
    activateWindow();
    // After every choice the next key repairs the bank chosen, as after the first: the Space
    // that pressed "Choose other bank" must not open the chooser again.
    btnSave->setFocus(Qt::OtherFocusReason);
}

void TForm1::keepBank()
{
    // A cancel in the start window, before any bank was shown, leaves this window as it is.
    if (!BankPath.isEmpty())
        startNewList();
}

void TForm1::startNewList()
{
    btnSave->setEnabled(true);
    Memo1->hide();
    // The count always describes the list on screen: a later save must not write these three
    // header lines over an earlier, complete error report and call it a success.
    const std::string name(bank::fileNamePart(m_bankPathBytes));
    m_session = bank::RepairSession(name, bank::visibleText);
    m_bankAccess.reset();
    Memo1->setText(m_session.newList());
}

void TForm1::switchToOrFromList()
{
    if (Memo1->hasFocus()) {
        QWidget *back =
            m_beforeList && m_beforeList->isEnabled() ? m_beforeList.data() : btnFileSave;
        back->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (!Memo1->isVisible())
        return; // nothing listed yet
    m_beforeList = focusWidget();
    Memo1->setFocus(Qt::ShortcutFocusReason);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}

void TForm1::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A desktop that changes its theme changes the faces the captions must read on.
    // (The window's own set-up changes its palette before its controls exist.)
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) &&
        btnFileSave)
        colourCaptions();
}

void TForm1::colourCaptions()
{
    const QPalette &theme = palette();
    // The window is filled with the button face colour, which is the bank name's background.
    platform::setTextColour(
        *Label6, platform::captionColour(theme.color(QPalette::Button), Qt::red,
                                         theme.color(QPalette::WindowText),
                                         theme.color(QPalette::Disabled, QPalette::WindowText)));
    for (const auto &[button, colour] :
         {std::pair<QPushButton *, QColor>{btnSave, Qt::red}, {btnFileSave, Qt::black}})
        platform::setTextColour(
            *button, platform::captionColour(
                         platform::drawnFace(*button), colour, theme.color(QPalette::ButtonText),
                         theme.color(QPalette::Disabled, QPalette::ButtonText)));
}

void TForm1::FormClose(QCloseEvent *)
{
    // Without this the main window would only hide and leave the program running unseen.
    emit closing();
}

void TForm1::ExitBtnClick()
{
    close();
}

void TForm1::Button1Click()
{
    emit otherBankRequested();
}

void TForm1::listScan(bank::BankFile &repair)
{
    m_bankAccess.reset();
    const bank::ScanResult scan = repair.scan(m_bankPathBytes, m_session);
    m_bankAccess = repair.bankAccess();
    if (!bank::listShows(scan))
        return;
    // The list is set once, whole, as the core builds it.
    Memo1->setText(bank::withErrorLines(Memo1->text(), scan));
    Memo1->show();
}

void TForm1::btnStrClick()
{
    bank::BankFile repair;
    listScan(repair);
}

namespace {

// After the error box of a failure to write `output` in its folder, the user may choose another
// folder for it, where the command is done again: the output there, under its own name, shown
// by its full path. Nothing when the failure was not about writing it, or no folder was chosen.
std::optional<bank::Output> anotherPlaceFor(QWidget *window, const bank::CommandFailure &failure,
                                            const bank::Output &output)
{
    if (failure.outputPath.empty())
        return std::nullopt;
    try {
        std::rethrow_exception(failure.thrown);
    } catch (const std::exception &thrown) {
        platform::showErrorBox(thrown);
    }
    const std::string name(bank::fileNamePart(output.path));
    const std::optional<QString> folder = platform::chooseFolderFor(
        window, strings::fromNativePath(name),
        strings::fromNativePath(bank::folderPart(bank::absolutePath(output.path))));
    if (!folder)
        return std::nullopt;
    const std::string path = bank::joinPath(strings::toNativePath(*folder), name);
    return bank::Output{path, path};
}

// One press of a command that writes `output`: `attempt(output)` runs it, and where it could
// not write there, it runs again in the folder the user then chooses, until it writes or no
// folder is chosen. Returns the last result.
template <typename Attempt>
bank::RepairResult inAFolderThatTakesIt(QWidget *window, bank::Output output, Attempt attempt)
{
    for (;;) {
        bank::RepairResult result = attempt(output);
        const auto elsewhere =
            result.failure ? anotherPlaceFor(window, *result.failure, output) : std::nullopt;
        if (!elsewhere)
            return result;
        output = *elsewhere;
    }
}

// Whether `result` failed. A failure of the output's was shown already, with the offer of
// another folder; any other ends the command here, and the failure boundary shows it.
bool failed(const bank::RepairResult &result)
{
    if (result.failure && result.failure->outputPath.empty())
        std::rethrow_exception(result.failure->thrown);
    return result.failure.has_value();
}

} // namespace

void TForm1::btnSaveClick()
{
    // Where the copy is done again in another folder, the list gets the error lines of that
    // repair alone: one press is one repair.
    const std::string listBefore = Memo1->text();
    const bank::RepairResult result = inAFolderThatTakesIt(
        this, bank::outputsFor(m_bankPathBytes).repaired, [&](const bank::Output &repaired) {
            bank::RepairResult repairResult = [&] {
                const platform::BusyCursor busy;
                bank::BankFile repair;
                // The copy goes on from the very read that was scanned.
                bank::RepairResult done =
                    repair.repair(m_bankPathBytes, m_session, listBefore, repaired);
                m_bankAccess = done.errorCount ? repair.bankAccess() : std::nullopt;
                return done;
            }();
            // The list is set once, whole, as the core built it.
            if (repairResult.listShows) {
                Memo1->setText(repairResult.list);
                Memo1->show();
            }
            return repairResult;
        });
    if (failed(result))
        return;
    platform::showInformation(strings::fromNativePath(result.message));
    btnSave->setEnabled(false);
}

void TForm1::btnFileSaveClick()
{
    const bank::RepairResult result = inAFolderThatTakesIt(
        this, bank::outputsFor(m_bankPathBytes).errorList, [&](const bank::Output &list) {
            const platform::BusyCursor busy;
            return bank::saveErrorList(m_bankPathBytes, m_session, Memo1->text(), list,
                                       m_bankAccess);
        });
    if (!failed(result))
        platform::showInformation(strings::fromNativePath(result.message));
}
