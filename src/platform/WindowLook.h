#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// The look the two windows share: their size, fonts and colours.
namespace platform {

// Gives a new top-level window its font, colour and the given outer size, in the middle of
// the screen, and keeps that size (or, with `keepClientArea`, the client area it gives under
// the standard frame) and place once the window manager's frame is known.
void setUpWindow(QWidget &window, int outerWidth, int outerHeight, bool keepClientArea = false);

// The window font, and the 12-point fonts some controls have of their own. The classic faces
// are asked for first; where they are not installed, DejaVu Sans stands in.
QFont windowFont();
QFont arialBlack12();
QFont sansSerifBold12();

void setTextColour(QWidget &widget, const QColor &colour);

// `colour` for text on `face`; on a dark face where it would not read (a contrast below 4.5 to
// 1, as black on a dark theme's buttons), the same colour lightened until it does. On a light
// face the colour is kept as it is.
QColor readableOn(const QColor &face, const QColor &colour);

// Labels size themselves to their text.
void setLabelText(QLabel &label, const QString &text);

} // namespace platform
