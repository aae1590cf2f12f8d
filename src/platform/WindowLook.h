#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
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

// The face that the style draws for `button` where its caption goes: the lightest colour of
// the middle of a bevel drawn like the button's (as a gradient's lighter part is what a light
// caption must read on). The palette's button colour is not it: a style may draw its face
// lighter, as Fusion does under a desktop's dark theme.
QColor drawnFace(const QPushButton &button);

// The colour of a caption meant to be `colour` on a control whose face is `face`. On a light
// face it is `colour` as it is. On a dark face, where it may not read (black on a dark theme's
// buttons), a colour without hue becomes the theme's own caption colour `themeText`, and either
// is lightened until it reads (a contrast of 4.5 to 1 or more) and can be told from the
// theme's caption of a disabled control, `disabledText`.
QColor captionColour(const QColor &face, const QColor &colour, const QColor &themeText,
                     const QColor &disabledText);

// Labels size themselves to their text.
void setLabelText(QLabel &label, const QString &text);

} // namespace platform
