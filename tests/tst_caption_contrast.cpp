#include "support/BankFiles.h"
#include "support/Program.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// The red and black captions of the main window, measured on a picture of it, under a dark
// theme named by BRINDLE_THEME: "fusion-dark" (Fusion with a dark palette), "windows-dark" (a
// flat face in a dark palette), "fusion-grey" (a dark palette whose text is close to its
// disabled grey) or "desktop" (the desktop's own, as a GTK dark theme gives it).
class TestCaptionContrast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void captionsReadOnTheDrawnFace();
};

namespace {

double luminance(const QColor &colour)
{
    auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor &one, const QColor &other)
{
    const double a = luminance(one);
    const double b = luminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dark palette with `text` for enabled text and `disabled` for disabled text.
QPalette darkPalette(const QColor &text, const QColor &disabled)
{
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Button})
        dark.setColor(role, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(role, text);
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        dark.setColor(QPalette::Disabled, role, disabled);
    return dark;
}

// Where the caption is drawn: the middle of a button (its bevel's edges are lighter or darker
// than its face), the whole of a label.
QRect captionArea(const QWidget &control)
{
    const QRect place = control.geometry();
    if (!qobject_cast<const QPushButton *>(&control))
        return place;
    return place.adjusted(place.width() / 4, place.height() / 4, -place.width() / 4,
                          -place.height() / 4);
}

// The lightest pixel of `area`: on a gradient, the part a light caption reads worst on.
QColor lightestIn(const QImage &picture, const QRect &area)
{
    QColor lightest = Qt::black;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (luminance(picture.pixelColor(x, y)) > luminance(lightest))
                lightest = picture.pixelColor(x, y);
    return lightest;
}

// The caption's own colour: of all the pixels of `area`, the one that stands out most from
// `face` (the inside of a stroke, not its blended edge).
QColor captionIn(const QImage &picture, const QRect &area, const QColor &face)
{
    QColor caption = face;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(picture.pixelColor(x, y), face) > contrast(caption, face))
                caption = picture.pixelColor(x, y);
    return caption;
}

QImage pictureOf(QWidget &window)
{
    // One window pixel to one picture pixel, so that the controls' places find their pixels.
    return window.grab().toImage().scaled(window.size()).convertToFormat(QImage::Format_RGB32);
}

bool lookAlike(const QColor &one, const QColor &other)
{
    return std::abs(one.hsvSaturationF() - other.hsvSaturationF()) < 0.3 &&
           contrast(one, other) < 1.5;
}

} // namespace

void TestCaptionContrast::initTestCase()
{
    const QByteArray theme = qgetenv("BRINDLE_THEME");
    if (theme == "fusion-dark" || theme == "windows-dark") {
        QApplication::setStyle(
            QStyleFactory::create(theme == "fusion-dark" ? "Fusion" : "Windows"));
        QApplication::setPalette(darkPalette(Qt::white, QColor(0x7f, 0x7f, 0x7f)));
    } else if (theme == "fusion-grey") {
        // Enabled text close to the disabled grey: a caption given the theme's text colour
        // would pass for a disabled one.
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(darkPalette(QColor(0xb0, 0xb0, 0xb0), QColor(0xa0, 0xa0, 0xa0)));
    } else {
        QCOMPARE(theme, QByteArray("desktop"));
    }
}

void TestCaptionContrast::captionsReadOnTheDrawnFace()
{
    QTemporaryDir folder;
    const QString bankPath = folder.filePath(QStringLiteral("Strings.d10"));
    fixtures::writeFile(bankPath, fixtures::withErrorsAt(fixtures::cleanBank(), {0}));
    Program program;
    program.chooseBank(bankPath);
    program.Form1->show();
    QVERIFY(QTest::qWaitForWindowExposed(program.Form1));

    QWidget *save = program.button("btnSave");
    QWidget *list = program.button("btnFileSave");
    QLabel *name = program.label("Label6");
    const QImage shown = pictureOf(*program.Form1);
    // The same window with its captions taken away: the faces alone, as the style draws them.
    const QString saveCaption = program.button("btnSave")->text();
    const QString listCaption = program.button("btnFileSave")->text();
    const QString bankName = name->text();
    const QRect nameArea = captionArea(*name);
    program.button("btnSave")->setText({});
    program.button("btnFileSave")->setText({});
    name->setText({});
    const QImage faces = pictureOf(*program.Form1);
    program.button("btnSave")->setText(saveCaption);
    program.button("btnFileSave")->setText(listCaption);
    name->setText(bankName);

    const QString shots = qEnvironmentVariable("BRINDLE_SCREENSHOTS");
    if (!shots.isEmpty())
        shown.save(shots + "/captions-" + qEnvironmentVariable("BRINDLE_THEME") + ".png");

    QList<QColor> enabledCaptions;
    for (const auto &[control, area] : {std::pair<QWidget *, QRect>{save, captionArea(*save)},
                                        {list, captionArea(*list)},
                                        {name, nameArea}}) {
        const QColor face = lightestIn(faces, area);
        QVERIFY2(face.lightnessF() < 0.5, qPrintable("not a dark theme: " + face.name()));
        const QColor caption = captionIn(shown, area, face);
        QVERIFY2(contrast(caption, face) >= 4.5,
                 qPrintable(QStringLiteral("%1: %2 on %3, %4 to 1")
                                .arg(control->objectName(), caption.name(), face.name())
                                .arg(contrast(caption, face), 0, 'f', 2)));
        if (control != name)
            enabledCaptions.append(caption);
    }
    // The red caption stays red.
    QVERIFY(enabledCaptions[0].red() > enabledCaptions[0].green() + 40);

    // The repair button at rest after its command: no enabled caption looks like its grey.
    save->setEnabled(false);
    const QImage resting = pictureOf(*program.Form1);
    const QColor disabled =
        captionIn(resting, captionArea(*save), lightestIn(faces, captionArea(*save)));
    for (const QColor &enabled : enabledCaptions)
        QVERIFY2(!lookAlike(enabled, disabled),
                 qPrintable(enabled.name() + " looks like the disabled " + disabled.name()));
}

QTEST_MAIN(TestCaptionContrast)
#include "tst_caption_contrast.moc"
