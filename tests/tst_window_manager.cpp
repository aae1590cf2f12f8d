#include "support/Program.h"

#include <QLabel>

#include <QScreen>
#include <QTest>
#include <QWindow>

// Under a real window manager (openbox, whose frame is not the standard one): each window
// stands in the middle of the screen; the main window has its outer size, frame and caption
// included, and the start window its client area, which its title picture fills.
class TestWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void outerSizeAndPlace_data();
    void outerSizeAndPlace();
};

void TestWindowManager::outerSizeAndPlace_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("outerSize");  // empty: the client area is kept
    QTest::addColumn<QSize>("clientArea"); // empty: the outer size is kept
    QTest::newRow("start window") << "Form2" << QSize() << QSize(425, 253);
    QTest::newRow("main window") << "Form1" << QSize(367, 463) << QSize();
}

void TestWindowManager::outerSizeAndPlace()
{
    QFETCH(QString, window);
    QFETCH(QSize, outerSize);
    QFETCH(QSize, clientArea);
    Program program(Program::Start::Nothing);
    QWidget *shown =
        window == QLatin1String("Form2") ? static_cast<QWidget *>(program.Form2) : program.Form1;
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    QTRY_VERIFY_WITH_TIMEOUT(!shown->windowHandle()->frameMargins().isNull(), 20000);
    const QMargins frame = shown->windowHandle()->frameMargins();
    QVERIFY2(frame != QMargins(8, 31, 8, 8), "the window manager draws the standard frame");

    if (outerSize.isEmpty())
        outerSize = clientArea.grownBy(frame);
    const QRect screen = shown->screen()->geometry();
    const QPoint centred(screen.x() + (screen.width() - outerSize.width()) / 2,
                         screen.y() + (screen.height() - outerSize.height()) / 2);
    QTRY_COMPARE_WITH_TIMEOUT(shown->frameGeometry().size(), outerSize, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(shown->frameGeometry().topLeft(), centred, 20000);
    QCOMPARE(shown->size(), outerSize.shrunkBy(frame));
    // The title picture covers the whole client area: no strip of the window shows beside it.
    if (window == QLatin1String("Form2"))
        QVERIFY(program.label("Image1")->geometry().contains(shown->rect()));
}

QTEST_MAIN(TestWindowManager)
#include "tst_window_manager.moc"
