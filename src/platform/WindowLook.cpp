/*
 * Gives windows their font, face colour and placement, and picks caption colours that can be read
 * on the face a style really draws. The colour functions form a chain: drawnFace renders a
 * button's bevel off screen and samples it, captionColour takes such a face and lightens a colour
 * against it, and setTextColour writes a colour into a widget's palette. Sampling and lightening
 * both measure brightness through luminance, so they agree on what counts as light. Nothing is
 * kept between calls.
 */
#include "WindowLook.h"

#include "WindowFrameFit.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace platform {

void setUpWindow(QWidget &window, int outerWidth, int outerHeight, bool keepClientArea)
{
    // The window font and the button-face colour belong to the two windows; dialogs keep the
    // desktop's own look.
    window.setFont(windowFont());
    window.setBackgroundRole(QPalette::Button);
    window.setAutoFillBackground(true);
    // The window is the new object's parent and deletes it, so the pointer need not be kept.
    new WindowFrameFit(&window, {outerWidth, outerHeight},
                       keepClientArea ? WindowFrameFit::Keep::ClientArea
                                      : WindowFrameFit::Keep::OuterSize);
}

namespace {

QFont fontOf(const QStringList &families, int pointSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setPointSize(pointSize);
    font.setWeight(weight);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

QFont windowFont()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans")},
                  8, QFont::Normal);
}

QFont arialBlack12()
{
    // Arial Black has one weight, and it is black; the stand-in is drawn as heavy.
    return fontOf({QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")}, 12, QFont::Black);
}

QFont sansSerifBold12()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                   QStringLiteral("DejaVu Sans")},
                  12, QFont::Bold);
}

void setTextColour(QWidget &widget, const QColor &colour)
{
    // Only for the enabled states: a disabled control keeps the style's grey, so that the
    // repair button visibly rests after its command.
    QPalette palette = widget.palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    widget.setPalette(palette);
}

namespace {

// The relative luminance and contrast ratio of the Web Content Accessibility Guidelines.
double luminance(const QColor &colour)
{
    // Undoes the sRGB curve, so that channels add up as light does: a channel of 0.5 becomes about
    // 0.21.
    auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor &first, const QColor &second)
{
    const double one = luminance(first);
    const double other = luminance(second);
    // The lighter colour goes on top, so argument order does not matter: equal colours give 1,
    // black and white 1.05 / 0.05 = 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

} // namespace

namespace {

constexpr double Readable = 4.5;

// Two captions look alike when they share their hue (or lack of one) and differ little in
// lightness.
bool lookAlike(const QColor &one, const QColor &other)
{
    return std::abs(one.hsvSaturationF() - other.hsvSaturationF()) < 0.3 &&
           contrast(one, other) < 1.5;
}

} // namespace

QColor drawnFace(const QPushButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(QPoint(), button.size());
    // Focus, hover and press are cleared so that the result is the resting face, whatever the user
    // is doing at the moment.
    option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
    const qreal scale = button.devicePixelRatioF();
    // Sized in device pixels but painted in logical ones: a 100 by 30 button at scale 1.5 gets a
    // 150 by 45 image.
    QImage bevel((QSizeF(button.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    bevel.setDevicePixelRatio(scale);
    // A new QImage is uninitialised; pixels the style leaves unpainted must hold the palette's
    // colour.
    bevel.fill(button.palette().color(QPalette::Button));
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&bevel);
        button.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &button);
    }
    QColor lightest = button.palette().color(QPalette::Button);
    // Below every real luminance, so the first pixel sampled always wins; with no pixels, the
    // palette's colour is returned.
    double lightestLuminance = -1;
    // Only the middle half each way is sampled, which keeps borders out: at a height of 40, rows
    // 10 to 29.
    for (int y = bevel.height() / 4; y < bevel.height() * 3 / 4; ++y)
        for (int x = bevel.width() / 4; x < bevel.width() * 3 / 4; ++x) {
            const QColor pixel = bevel.pixelColor(x, y);
            if (const double value = luminance(pixel); value > lightestLuminance) {
                lightestLuminance = value;
                lightest = pixel;
            }
        }
    return lightest;
}

QColor captionColour(const QColor &face, const QColor &colour, const QColor &themeText,
                     const QColor &disabledText)
{
    if (face.lightnessF() >= 0.5)
        return colour;
    const QColor start = colour.hsvSaturationF() < 0.1 ? themeText : colour;
    QColor lighter = start;
    // The tests run before each step, so a start colour that already passes is returned unchanged.
    // Step 20 is pure white, and it is returned even if a test still fails.
    for (int step = 1;
         step <= 20 && (contrast(face, lighter) < Readable || lookAlike(lighter, disabledText));
         ++step) {
        // Each step mixes from the start colour, not from the last result, so the steps are even:
        // black at step 5 has every channel at 0.25.
        const double toWhite = step / 20.0;
        lighter.setRgbF(start.redF() + (1 - start.redF()) * toWhite,
                        start.greenF() + (1 - start.greenF()) * toWhite,
                        start.blueF() + (1 - start.blueF()) * toWhite);
    }
    return lighter;
}

void setLabelText(QLabel &label, const QString &text)
{
    label.setText(text);
    // Must follow setText, as the size is worked out from the text the label then holds.
    label.adjustSize();
}

} // namespace platform
