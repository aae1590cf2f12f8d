#include "WindowLook.h"

#include "WindowFrameFit.h"

#include <QLabel>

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
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

} // namespace

QColor readableOn(const QColor &face, const QColor &colour)
{
    constexpr double Readable = 4.5;
    if (face.lightnessF() >= 0.5)
        return colour;
    QColor lighter = colour;
    for (int step = 1; step <= 20 && contrast(face, lighter) < Readable; ++step) {
        const double toWhite = step / 20.0;
        lighter.setRgbF(colour.redF() + (1 - colour.redF()) * toWhite,
                        colour.greenF() + (1 - colour.greenF()) * toWhite,
                        colour.blueF() + (1 - colour.blueF()) * toWhite);
    }
    return lighter;
}

void setLabelText(QLabel &label, const QString &text)
{
    label.setText(text);
    label.adjustSize();
}

} // namespace platform
