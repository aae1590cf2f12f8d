#include "support/BankFiles.h"
#include "support/FaultyFiles.h"
#include "support/Program.h"

#include <program_version.h>

#include <QAccessible>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <optional>

namespace {

// Records the cursor the program shows while it reads a bank or writes a file.
class CursorWatch : public FaultyFiles
{
public:
    ssize_t read(int descriptor, void *buffer, std::size_t size) override
    {
        note();
        return FaultyFiles::read(descriptor, buffer, size);
    }
    ssize_t write(int descriptor, const void *bytes, std::size_t size) override
    {
        note();
        return FaultyFiles::write(descriptor, bytes, size);
    }
    ssize_t writev(int descriptor, const iovec *pieces, int count) override
    {
        note();
        return FaultyFiles::writev(descriptor, pieces, count);
    }
    QList<Qt::CursorShape> seen;

private:
    void note()
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen.append(cursor ? cursor->shape() : Qt::ArrowCursor);
    }
};

std::optional<Qt::CursorShape> overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

} // namespace

// How a bank reaches the program from the desktop: named on the command line, dropped on a
// window; and what the desktop sees of it: the busy cursor and the accessible names.
class TestDesktop : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void bankNamedAtStart();
    void drops_data();
    void drops();
    void busyWhileWorking();
    void accessibleNames();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void returnInTheListStaysThere();
    void focusIsShown();
    void keyboardReachesTheList_data();
    void keyboardReachesTheList();

private:
    QString bankPath() const { return m_dir.filePath(QStringLiteral("Bank.D10")); }

    std::unique_ptr<Program> m_program;
    QTemporaryDir m_dir;
};

void TestDesktop::init()
{
    m_program = std::make_unique<Program>(Program::Start::Nothing);
    fixtures::writeFile(bankPath(), fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    fixtures::writeFile(m_dir.filePath(QStringLiteral("notes.txt")), fixtures::Bytes{'x'});
    QDir(m_dir.path()).mkpath(QStringLiteral("folder.d10"));
}

// The main window shows the bank as after a choice; the start window never appears, and
// closing the main window still ends the program with 0.
void TestDesktop::bankNamedAtStart()
{
    m_program->windows().startWith(bankPath());

    QVERIFY(m_program->Form1->isVisible());
    QVERIFY(!m_program->Form2->isVisible());
    QCOMPARE(m_program->Form1->bankPath(), bankPath());
    QCOMPARE(m_program->label("Label6")->text(), QStringLiteral("Bank.D10"));
    QCOMPARE(m_program->listBytes(), fixtures::headerLines("Bank.D10"));
    QVERIFY(m_program->button("btnSave")->isEnabled());
    QCOMPARE(QDir::currentPath(), QDir(m_dir.path()).canonicalPath());

    m_program->button("btnSave")->click();
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("corr-Bank.D10"))));
    m_program->answerChooser(std::nullopt);
    m_program->button("Button1")->click();
    QCOMPARE(m_program->requests.value(0).fileName, bankPath()); // preset like a choice

    QTimer::singleShot(0, m_program->Form1, [this] { m_program->Form1->close(); });
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestDesktop::drops_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("files"); // names in the test folder, or full URLs
    QTest::addColumn<bool>("taken");
    QTest::addColumn<Qt::DropActions>("offered"); // by the drag's source
    QTest::addColumn<bool>("asRun");              // taken as banks for the window that repairs many

    // A file manager offers all three; with Shift held, Qt proposes a move, as file managers
    // do between folders of one disk.
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    for (const char *window : {"Form2", "Form1"}) {
        QTest::addRow("%s: one bank, upper-case extension", window)
            << window << QStringList{"Bank.D10"} << true << any << false;
        // Taken as a move, the bank would be deleted by a source that keeps Qt's contract.
        QTest::addRow("%s: one bank, offered only as a move", window)
            << window << QStringList{"Bank.D10"} << false << Qt::DropActions(Qt::MoveAction)
            << false;
        QTest::addRow("%s: not a bank", window)
            << window << QStringList{"notes.txt"} << false << any << false;
        QTest::addRow("%s: two files", window)
            << window << QStringList{"Bank.D10", "notes.txt"} << true << any << true;
        QTest::addRow("%s: a folder named like a bank", window)
            << window << QStringList{"folder.d10"} << true << any << true;
        QTest::addRow("%s: a bank that is not local", window)
            << window << QStringList{"https://banks.invalid/Bank.d10"} << false << any << false;
    }
}

void TestDesktop::drops()
{
    QFETCH(QString, window);
    QFETCH(QStringList, files);
    QFETCH(bool, taken);
    QFETCH(Qt::DropActions, offered);
    QFETCH(bool, asRun);
    QWidget *target;
    if (window == QLatin1String("Form2")) {
        m_program->windows().start();
        target = m_program->Form2;
    } else {
        fixtures::writeFile(m_dir.filePath(QStringLiteral("first.d10")), fixtures::cleanBank());
        m_program->windows().start();
        m_program->chooseBank(m_dir.filePath(QStringLiteral("first.d10")));
        m_program->button("btnSave")->click(); // a scan, so that the drop must start a new list
        target = m_program->Form1;
    }
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << (file.contains(QLatin1Char(':')) ? QUrl(file)
                                                 : QUrl::fromLocalFile(m_dir.filePath(file)));
    data.setUrls(urls);

    QDragEnterEvent enter(QPoint(200, 200), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    if (!taken)
        return;
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDragMoveEvent move(QPoint(210, 210), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QCOMPARE(move.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(200, 200), offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &drop);

    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    if (asRun) {
        // The window for many banks lists what was dropped; the window it was dropped on stays.
        auto *run = qApp->findChild<RunWindow *>();
        for (QWidget *top : QApplication::topLevelWidgets())
            run = run ? run : qobject_cast<RunWindow *>(top);
        QVERIFY(run && run->isVisible());
        QVERIFY(target->isVisible());
        const auto *rows = run->findChild<QTableWidget *>(QStringLiteral("runFiles"));
        QCOMPARE(rows->rowCount(), files.size() == 1 ? 0 : 2);
        return;
    }
    QCOMPARE(m_program->Form1->bankPath(), bankPath());
    QCOMPARE(m_program->label("Label6")->text(), QStringLiteral("Bank.D10"));
    QCOMPARE(m_program->listBytes(), fixtures::headerLines("Bank.D10"));
    QVERIFY(m_program->Memo1()->isHidden());
    QVERIFY(m_program->button("btnSave")->isEnabled());
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::nullopt);
    QVERIFY(m_program->Form1->isVisible());
    QVERIFY(!m_program->Form2->isVisible());
    QCOMPARE(QDir::currentPath(), QDir(m_dir.path()).canonicalPath());
}

// The busy cursor shows while the bank is read and the files are written, and is gone by the
// time the message box asks for an answer, after a failure too.
void TestDesktop::busyWhileWorking()
{
    m_program->windows().startWith(bankPath());
    QList<std::optional<Qt::CursorShape>> atMessages;
    m_program->onMessage = [&] {
        atMessages.append(overrideShape());
    };
    CursorWatch watch;

    m_program->button("btnSave")->click();
    m_program->button("btnFileSave")->click();
    QFile::remove(m_dir.filePath(QStringLiteral("err-Bank.txt")));
    QDir(m_dir.path()).mkpath(QStringLiteral("err-Bank.txt"));
    m_program->button("btnFileSave")->click(); // fails: a folder in the list's place

    QVERIFY(!watch.seen.isEmpty());
    QCOMPARE(QSet<Qt::CursorShape>(watch.seen.begin(), watch.seen.end()),
             QSet<Qt::CursorShape>{Qt::WaitCursor});
    QCOMPARE(atMessages, QList<std::optional<Qt::CursorShape>>(3, std::nullopt));
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY(!overrideShape());
}

// What a screen reader is told: the windows as windows, every control a user meets by a name,
// and nothing of the scan's button, which no user ever reaches.
void TestDesktop::accessibleNames()
{
    m_program->windows().startWith(bankPath());
    auto accessible = [](QWidget *widget) {
        QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(widget);
        if (!interface)
            qFatal("no accessible interface");
        return interface;
    };
    auto nameOf = [&](QWidget *widget) {
        return accessible(widget)->text(QAccessible::Name);
    };
    QCOMPARE(nameOf(m_program->button("BitBtn1")), QStringLiteral("Load bank file"));
    QCOMPARE(nameOf(m_program->label("Image1")), QStringLiteral("Brindle file fixer"));
    QCOMPARE(nameOf(m_program->Memo1()), QStringLiteral("Error list"));
    // The bank's name reads as a name, and shows whole in a tooltip however long it is.
    QCOMPARE(nameOf(m_program->label("Label6")), QStringLiteral("Bank.D10"));
    QCOMPARE(accessible(m_program->label("Label6"))->text(QAccessible::Description),
             QStringLiteral("Bank name"));
    QTextDocument toolTip;
    toolTip.setHtml(m_program->label("Label6")->toolTip());
    QCOMPARE(toolTip.toPlainText(), QStringLiteral("Bank.D10"));

    for (QWidget *window :
         {static_cast<QWidget *>(m_program->Form1), static_cast<QWidget *>(m_program->Form2)}) {
        QAccessibleInterface *frame = accessible(window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QLatin1StringView(program::Caption));
        QList<QObject *> children;
        for (int index = 0; index < frame->childCount(); ++index) {
            children << frame->child(index)->object();
            QCOMPARE(frame->indexOfChild(frame->child(index)), index);
        }
        QVERIFY(!children.contains(m_program->button("btnStr")));
        QVERIFY(window == m_program->Form2 ? children.contains(m_program->button("BitBtn1"))
                                           : children.contains(m_program->button("btnSave")) &&
                                                 children.contains(m_program->Memo1()));
    }

    // Read in the order of the screen, and "Bank name:" is the bank's name's label.
    QAccessibleInterface *mainWindow = accessible(m_program->Form1);
    QStringList order;
    for (int index = 0; index < mainWindow->childCount(); ++index)
        order << mainWindow->child(index)->text(QAccessible::Name);
    QCOMPARE(order,
             QStringList({"Bank name:", "Bank.D10", "Repair sound bank and save",
                          "Save errors info to file", "Error list", "Choose other bank", "Exit"}));
    const auto labelled = accessible(m_program->label("Label6"))->relations(QAccessible::Label);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.constFirst().first->object(), m_program->label("Label4"));
}

void TestDesktop::returnPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("repeats"); // while the key is held down

    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const char *keyName = key == Qt::Key_Return ? "Return" : "Enter";
        for (const char *button : {"BitBtn1", "Button1", "btnSave", "btnFileSave"})
            QTest::addRow("%s on %s", keyName, button) << button << key << 0;
    }
    QTest::newRow("Return held on btnFileSave") << "btnFileSave" << int(Qt::Key_Return) << 8;
    QTest::newRow("Enter held on btnSave") << "btnSave" << int(Qt::Key_Enter) << 8;
}

void TestDesktop::returnPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, repeats);
    m_program->windows().start();
    if (button != QLatin1String("BitBtn1"))
        m_program->chooseBank(bankPath());
    auto *pressed = (button == QLatin1String("BitBtn1") ? static_cast<QWidget *>(m_program->Form2)
                                                        : m_program->Form1)
                        ->findChild<QPushButton *>(button);
    QVERIFY(pressed);
    QSignalSpy clicks(pressed, &QPushButton::clicked);
    pressed->setFocus();

    QTest::keyPress(pressed, Qt::Key(key));
    for (int repeat = 0; repeat < repeats; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(pressed, &again);
        QKeyEvent letGo(QEvent::KeyRelease, key, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(pressed, &letGo);
    }
    QCOMPARE(clicks.size(), 0); // pushed down, not yet pressed
    QVERIFY(pressed->isDown());
    QTest::keyRelease(pressed, Qt::Key(key));

    QCOMPARE(clicks.size(), 1);
    QVERIFY(!pressed->isDown());
    // No button became a default button for it.
    for (QPushButton *any : pressed->window()->findChildren<QPushButton *>())
        QVERIFY(!any->isDefault() && !any->autoDefault());
}

// Return typed into the error list is a line break in the list, not a button's press.
void TestDesktop::returnInTheListStaysThere()
{
    m_program->windows().startWith(bankPath());
    QSignalSpy repairs(m_program->button("btnSave"), &QPushButton::clicked);
    m_program->Memo1()->setFocus();
    QTest::keyClick(m_program->Memo1(), Qt::Key_Return);
    QCOMPARE(repairs.size(), 0);
    QCOMPARE(m_program->listBytes(), fixtures::headerLines("Bank.D10") + "\r\n");
}

// Where the focus is shows from the first moment on: the start window's button at start, and
// a button clicked with the mouse, are drawn with their focus frame.
void TestDesktop::focusIsShown()
{
    m_program->windows().start();
    QWidget *load = m_program->button("BitBtn1");
    QVERIFY(QTest::qWaitForWindowExposed(m_program->Form2));
    QVERIFY(load->hasFocus());
    const QImage focused = load->grab().toImage();
    load->clearFocus();
    QVERIFY(load->grab().toImage() != focused);

    m_program->windows().startWith(bankPath());
    QPushButton *save = m_program->button("btnFileSave");
    QVERIFY(QTest::qWaitForWindowExposed(m_program->Form1));
    m_program->Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_program->Form1));
    const QImage unfocused = save->grab().toImage();
    QTest::mousePress(save, Qt::LeftButton);
    QTest::mouseRelease(save, Qt::LeftButton);
    QVERIFY(save->hasFocus());
    QVERIFY(save->grab().toImage() != unfocused);

    // The list reached with F6 shows that it has the focus: its frame (the caret aside).
    save->click();
    m_program->button("btnSave")->click();
    QWidget *list = m_program->Memo1();
    QVERIFY(list->isVisible());
    const QImage listAlone = list->grab().toImage();
    QTest::keyClick(m_program->Form1, Qt::Key_F6);
    QVERIFY(list->hasFocus());
    const QImage listFocused = list->grab().toImage();
    const int frame = 2;
    QVERIFY(listFocused.copy(0, 0, listFocused.width(), frame) !=
            listAlone.copy(0, 0, listAlone.width(), frame));
}

void TestDesktop::keyboardReachesTheList_data()
{
    QTest::addColumn<bool>("repaired"); // the list is shown, with its error lines
    QTest::addColumn<QString>("from");  // the control that has the focus first
    QTest::addColumn<QString>("keys");  // F6, Escape, Tab, Repair (pressed), or a letter typed
    QTest::addColumn<QString>("to");    // where the focus is afterwards

    QTest::newRow("F6: into the list") << true << "btnFileSave"
                                       << "F6"
                                       << "Memo1";
    QTest::newRow("Escape: back") << true << "btnFileSave"
                                  << "F6 Escape"
                                  << "btnFileSave";
    QTest::newRow("F6 again: back") << true << "Button1"
                                    << "F6 F6"
                                    << "Button1";
    QTest::newRow("Tab: on in the cycle") << true << "ExitBtn"
                                          << "F6 Tab"
                                          << "btnFileSave";
    QTest::newRow("a note typed") << true << "btnFileSave"
                                  << "F6 n"
                                  << "Memo1";
    QTest::newRow("the Tab cycle passes the list by") << true << "ExitBtn"
                                                      << "Tab"
                                                      << "btnFileSave";
    QTest::newRow("F6 with no list shown") << false << "btnSave"
                                           << "F6"
                                           << "btnSave";
    // Nor does the list take the focus once a repair shows it.
    QTest::newRow("F6 with no list shown, then Repair") << false << "btnSave"
                                                        << "F6 Repair"
                                                        << "btnFileSave";
}

// The error list is out of the Tab cycle and has no scroll bars, yet the keyboard reaches it.
void TestDesktop::keyboardReachesTheList()
{
    QFETCH(bool, repaired);
    QFETCH(QString, from);
    QFETCH(QString, keys);
    QFETCH(QString, to);
    m_program->windows().startWith(bankPath());
    if (repaired)
        m_program->button("btnSave")->click();
    QWidget *window = m_program->Form1;
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *start = from == QLatin1String("Memo1") ? static_cast<QWidget *>(m_program->Memo1())
                                                    : m_program->button(from.toLatin1());
    start->setFocus();
    // What the list holds before any key typed into it (a repair lists its errors).
    QByteArray before = m_program->listBytes();

    for (const QString &key : keys.split(QLatin1Char(' '))) {
        QWidget *focused = QApplication::focusWidget();
        if (key == QLatin1String("F6"))
            QTest::keyClick(focused, Qt::Key_F6);
        else if (key == QLatin1String("Escape"))
            QTest::keyClick(focused, Qt::Key_Escape);
        else if (key == QLatin1String("Repair")) {
            m_program->button("btnSave")->click();
            before = m_program->listBytes();
        } else if (key == QLatin1String("Tab"))
            QTest::keyClick(focused, Qt::Key_Tab);
        else
            QTest::keyClicks(focused, key);
    }

    QCOMPARE(QApplication::focusWidget()->objectName(), to);
    QCOMPARE(m_program->listBytes(), keys.endsWith(QLatin1String(" n")) ? before + "n" : before);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
