#include "support/Program.h"

#include <QLabel>
#include <QTest>

// The start window on a screen scaled by 2 (this test runs with QT_SCALE_FACTOR=2): the layout
// keeps its sizes, and the pictures are the ones drawn at twice the size, not enlarged.
class TestScaled : public QObject
{
    Q_OBJECT

private slots:
    void picturesDrawnForTheScale();
};

void TestScaled::picturesDrawnForTheScale()
{
    Program program;
    QCOMPARE(program.Form2->devicePixelRatioF(), 2.0);
    QCOMPARE(program.label("Image1")->geometry(), QRect(-16, 0, 449, 257));
    QCOMPARE(program.button("BitBtn1")->geometry(), QRect(144, 144, 129, 89));

    const QPixmap title = program.label("Image1")->pixmap();
    QCOMPARE(title.devicePixelRatio(), 2.0);
    QCOMPARE(title.toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(":/assets/title@2x.jpg")).convertToFormat(QImage::Format_RGB32));

    const QImage button = program.button("BitBtn1")
                              ->icon()
                              .pixmap(QSize(139, 77), 2.0)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    const QImage drawn =
        QImage(QStringLiteral(":/assets/button@2x.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(button.size(), drawn.size());
    int shown = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x)
            if (qAlpha(button.pixel(x, y)) != 0) {
                ++shown;
                QCOMPARE(button.pixel(x, y), drawn.pixel(x, y));
            }
    QVERIFY(shown > 0); // the lettering, with the white around it left out
}

QTEST_MAIN(TestScaled)
#include "tst_scaled.moc"
