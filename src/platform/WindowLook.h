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

// Labels size themselves to their text.
void setLabelText(QLabel &label, const QString &text);

} // namespace platform
