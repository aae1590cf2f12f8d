/*
 * Checks the two windows from the inside: their state at start, the place, fonts and colours of
 * their controls, keyboard focus, and the ways to end the program. Each test, and each data row,
 * works on a Program of its own that init builds and cleanup destroys, so a test may disable
 * buttons or close windows freely. Controls are looked up by object name, which makes those names
 * part of what is tested.
 */
#include "support/Program.h"

#include <program_version.h>

#include <QApplication>
#include <QLabel>
#include <QPalette>

#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

class TestWindows : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_program = std::make_unique<Program>(); }
    // Needed although init assigns anew: make_unique builds the new Program before the assignment
    // drops the old one, so without this reset two would exist at once.
    void cleanup() { m_program.reset(); }

    void startUpState();
    void mainWindowWaitsForStartWindow();
    void layout_data();
    void layout();
    void fontsAndColours();
    void tabCycleSkipsListAndHiddenButton();
    void listTakesFocusAndTypingOnClick();
    void resizingMovesNothing();
    void closing_data();
    void closing();

private:
    std::unique_ptr<Program> m_program;
};

void TestWindows::startUpState()
{
    QCOMPARE(m_program->Form2->windowTitle(), QLatin1StringView(program::Caption));
    QCOMPARE(m_program->Form1->windowTitle(), QLatin1StringView(program::Caption));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Brindle Fixer"));
    QCOMPARE(QApplication::applicationVersion(), QLatin1StringView(program::Version));
    QVERIFY(!QApplication::windowIcon().isNull());
    // value(0) gives an invalid size for an icon without any sizes, so the comparison fails
    // instead of reading past the list.
    QCOMPARE(QApplication::windowIcon().availableSizes().value(0), QSize(16, 16));
    QVERIFY(m_program->Form2->isVisible());
    QVERIFY(!m_program->Form1->isVisible());
    // Outer sizes 441 x 292 and 367 x 463, less an 8-pixel frame and a 31-pixel caption.
    QCOMPARE(m_program->Form2->size(), QSize(425, 253));
    // The frame takes 8 + 8 = 16 from the width and 31 + 8 = 39 from the height: 367 - 16 = 351
    // and 463 - 39 = 424.
    QCOMPARE(m_program->Form1->size(), QSize(351, 424));
    QVERIFY(m_program->label("Label4")->text().isEmpty());
    QVERIFY(m_program->label("Label6")->text().isEmpty());
    QVERIFY(m_program->Memo1()->text().empty());
    // isHidden() and not isVisible(), because the main window is not shown yet and nothing inside
    // it counts as visible. isHidden() tells whether the control itself would stay away once its
    // window appears.
    QVERIFY(!m_program->Memo1()->isHidden());
    QVERIFY(m_program->button("btnStr")->isHidden());
    QCOMPARE(m_program->button("btnStr")->focusPolicy(), Qt::NoFocus);
    for (QPushButton *button :
         {m_program->button("btnSave"), m_program->button("btnFileSave"),
          m_program->button("Button1"), m_program->button("ExitBtn"), m_program->button("btnStr")})
        QVERIFY(button->isEnabled());
    QVERIFY(!m_program->label("Image1")->pixmap().isNull());
    QCOMPARE(m_program->label("Image1")->pixmap().size(), QSize(448, 280));
    QCOMPARE(m_program->button("BitBtn1")->iconSize(), QSize(139, 77));
    QVERIFY(m_program->button("BitBtn1")->text().isEmpty());
}

// The hidden main window costs the start window nothing: it is built once the start window has
// been drawn, and a bank chosen before then is shown all the same.
// The main window is built once the start window has been painted, not when it is shown: its
// few milliseconds come after the user sees the first window.
void TestWindows::mainWindowWaitsForStartWindow()
{
    auto mainWindows = [] {
        int count = 0;
        for (const QWidget *window : QApplication::topLevelWidgets())
            count += window->objectName() == QLatin1String("Form1");
        return count;
    };
    // The Program from init can have a main window of its own, so the checks below count relative
    // to this number.
    const int before = mainWindows();
    ProgramWindows windows;
    // How many main windows there were when the start window was shown, and when its first
    // paint came.
    struct Watch : QObject
    {
        std::function<int()> count;
        // Empty until the event has come; only the first event of each kind is recorded. An event
        // that never came also fails the comparisons below, as an empty optional equals no number.
        std::optional<int> atShow, atFirstPaint;
        // A filter sees the event before the window does, so the count at the first paint is taken
        // before the window has drawn anything. Returning false lets the event go on to the
        // window.
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show && !atShow)
                atShow = count();
            if (event->type() == QEvent::Paint && !atFirstPaint)
                atFirstPaint = count();
            return false;
        }
    } watch;
    watch.count = mainWindows;
    // Has to come after count is set, since calling an empty std::function throws, and before
    // start(), or the first Show event would be missed.
    windows.startWindow().installEventFilter(&watch);
    windows.start();
    QVERIFY(QTest::qWaitForWindowExposed(&windows.startWindow()));
    // Runs the event loop until the main window turns up, so it may be built at any later moment;
    // the two recorded counts then show that it was not there too early.
    QTRY_COMPARE(mainWindows(), before + 1);
    QCOMPARE(watch.atShow, std::optional<int>(before));
    QCOMPARE(watch.atFirstPaint, std::optional<int>(before));
    QVERIFY(!windows.mainWindow().isVisible());
}

void TestWindows::layout_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<QString>("caption");

    // Wider than the client area on both sides: it runs from -16 to 433 across and to 257 down,
    // around an area of 425 x 253.
    QTest::newRow("Image1") << "Form2"
                            << "Image1" << QRect(-16, 0, 449, 257) << "";
    QTest::newRow("BitBtn1") << "Form2"
                             << "BitBtn1" << QRect(144, 144, 129, 89) << "";
    QTest::newRow("btnStr") << "Form1"
                            << "btnStr" << QRect(304, 8, 33, 25) << "btnStr";
    QTest::newRow("ExitBtn") << "Form1"
                             << "ExitBtn" << QRect(264, 376, 81, 41) << "Exit";
    QTest::newRow("Button1") << "Form1"
                             << "Button1" << QRect(16, 376, 233, 41) << "Choose other bank";
    QTest::newRow("btnSave") << "Form1"
                             << "btnSave" << QRect(16, 48, 233, 57) << "Repair sound bank and save";
    QTest::newRow("Memo1") << "Form1"
                           << "Memo1" << QRect(16, 120, 233, 241) << "";
    // Spans the rows of btnSave and Memo1: it starts at 48 like the one and ends at 48 + 313 =
    // 361, as the other does at 120 + 241.
    QTest::newRow("btnFileSave") << "Form1"
                                 << "btnFileSave" << QRect(264, 48, 81, 313)
                                 << "Save errors info to file";
}

void TestWindows::layout()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QRect, place);
    QFETCH(QString, caption);
    QWidget *form = window == QLatin1String("Form1") ? static_cast<QWidget *>(m_program->Form1)
                                                     : m_program->Form2;
    // Searching below the one form makes a control that sits in the wrong window fail here.
    auto *widget = form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), place);
    // The caption column counts for buttons alone; the empty captions of Image1 and Memo1 are not
    // compared with anything.
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
}

void TestWindows::fontsAndColours()
{
    for (QWidget *window :
         {static_cast<QWidget *>(m_program->Form1), static_cast<QWidget *>(m_program->Form2)}) {
        // QFont reports the family that was asked for, not the one found for it, so this holds on
        // machines without the font too.
        QCOMPARE(window->font().families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(window->font().pointSize(), 8);
    }
    QCOMPARE(m_program->Memo1()->font().pointSize(), 8);
    for (QLabel *label : {m_program->label("Label4"), m_program->label("Label6")}) {
        QCOMPARE(label->font().families().value(0), QStringLiteral("Arial Black"));
        QCOMPARE(label->font().pointSize(), 12);
    }
    QCOMPARE(m_program->label("Label6")->palette().color(QPalette::WindowText), QColor(Qt::red));
    for (QPushButton *button : {m_program->button("btnSave"), m_program->button("btnFileSave"),
                                m_program->button("Button1"), m_program->button("ExitBtn")}) {
        QCOMPARE(button->font().families().value(0), QStringLiteral("MS Sans Serif"));
        QCOMPARE(button->font().pointSize(), 12);
        QVERIFY(button->font().bold());
    }
    QCOMPARE(m_program->button("btnSave")->palette().color(QPalette::ButtonText), QColor(Qt::red));
    QCOMPARE(m_program->button("btnFileSave")->palette().color(QPalette::ButtonText),
             QColor(Qt::black));
}

void TestWindows::tabCycleSkipsListAndHiddenButton()
{
    m_program->Form1->show();
    QApplication::setActiveWindow(m_program->Form1);
    // focusWidget() is null while no window of the program is active, and tabThrough sends its
    // keys to that widget.
    QVERIFY(QTest::qWaitForWindowActive(m_program->Form1));
    m_program->button("btnSave")->setFocus();

    auto tabThrough = [](int steps) {
        QStringList visited;
        for (int step = 0; step < steps; ++step) {
            // The key goes to whichever widget has the focus at that step, so the walk follows the
            // focus around.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        return visited;
    };
    // Four steps lead back to the start, so the cycle holds exactly these buttons, without Memo1
    // and btnStr.
    QCOMPARE(tabThrough(4), QStringList({"btnFileSave", "Button1", "ExitBtn", "btnSave"}));

    m_program->button("btnSave")->setEnabled(false);
    // The walk above ended on btnSave, which loses the focus when disabled, so the next walk needs
    // a start of its own. Three buttons are left, and its fourth step comes to Button1 again.
    m_program->button("btnFileSave")->setFocus();
    QCOMPARE(tabThrough(4), QStringList({"Button1", "ExitBtn", "btnFileSave", "Button1"}));
}

void TestWindows::listTakesFocusAndTypingOnClick()
{
    m_program->Form1->show();
    QApplication::setActiveWindow(m_program->Form1);
    QVERIFY(QTest::qWaitForWindowActive(m_program->Form1));
    QCOMPARE(m_program->Memo1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(m_program->Memo1()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!m_program->Memo1()->isReadOnly());

    // A scroll area gets its mouse events through its viewport, whereas the focus and the keys
    // belong to the Memo1 widget itself.
    QTest::mouseClick(m_program->Memo1()->viewport(), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), m_program->Memo1());
    QTest::keyClicks(m_program->Memo1(), QStringLiteral("typed"));
    QTest::keyClick(m_program->Memo1(), Qt::Key_Return);
    // Return must come out as the two bytes CR LF.
    QCOMPARE(m_program->listBytes(), QByteArray("typed\r\n"));
    QTest::keyClick(m_program->Memo1(), Qt::Key_Tab); // moves on instead of typing a tab
    QCOMPARE(QApplication::focusWidget(), m_program->button("btnSave"));
}

void TestWindows::resizingMovesNothing()
{
    // Shown first because a hidden widget receives its resize event only when it is shown, and the
    // check would then pass without testing anything.
    m_program->Form1->show();
    const QRect before = m_program->button("btnFileSave")->geometry();
    m_program->Form1->resize(900, 700);
    QCOMPARE(m_program->button("btnFileSave")->geometry(), before);
    QCOMPARE(m_program->Memo1()->geometry(), QRect(16, 120, 233, 241));
}

void TestWindows::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("start window's close button") << "Form2";
    QTest::newRow("main window's close button") << "Form1";
    QTest::newRow("Exit") << "ExitBtn";
}

// The event loop ends, with exit code 0, however the program is closed.
void TestWindows::closing()
{
    QFETCH(QString, how);
    // The other two ways start from the main window, so it takes the start window's place on the
    // screen first.
    if (how != QLatin1String("Form2")) {
        m_program->Form1->show();
        m_program->Form2->hide();
    }
    // Fires only once exec() below is running: closing earlier would happen outside the event loop
    // whose end is tested. The raw pointer stays valid, as m_program lives until cleanup.
    QTimer::singleShot(0, [how, program = m_program.get()] {
        if (how == QLatin1String("Form2"))
            program->Form2->close();
        else if (how == QLatin1String("Form1"))
            program->Form1->close();
        else
            program->button("ExitBtn")->click();
    });
    // If closing does not end the loop, the guard does so after 5 seconds with exit code 1, and
    // the test fails instead of hanging.
    bool stuck = false;
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [&stuck] {
        stuck = true;
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!stuck);
    QVERIFY(!m_program->Form1->isVisible());
    QVERIFY(!m_program->Form2->isVisible());
}

// Widgets need the QApplication that this macro creates.
QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
