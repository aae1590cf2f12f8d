#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QSize>
#include <QString>

#include <optional>

class QApplication;
class QLabel;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

// Small pieces shared by the two windows: fonts, sizes, the wrapping button.
namespace platform {

// Window sizes in the layouts are outer sizes, frame and caption included. Qt sizes the client
// area, so a standard frame is taken off: 8 pixels left, right and bottom and a 31-pixel caption.
inline constexpr int FrameWidth = 8;
inline constexpr int CaptionHeight = 31;
QSize clientSizeFor(int outerWidth, int outerHeight);

// Gives a new top-level window its font, colour and the given outer size, in the middle of
// the screen.
void setUpWindow(QWidget &window, int outerWidth, int outerHeight);

// The window font, and the 12-point fonts some controls have of their own. The classic faces
// are asked for first; where they are not installed, DejaVu Sans stands in.
QFont windowFont();
QFont arialBlack12();
QFont sansSerifBold12();

void setTextColour(QWidget &widget, const QColor &colour);

// Labels size themselves to their text.
void setLabelText(QLabel &label, const QString &text);

// A push button whose caption breaks into several centred lines when it is too wide.
class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The bank in a drag: one local file whose name ends in ".d10", in any letter case; nothing
// for anything else, which the windows refuse.
std::optional<QString> draggedBank(const QMimeData *data);

// For a window's drag handlers: a drag that carries a bank is welcome, any other is refused
// (the desktop shows its no-drop cursor); a drop gives the bank it carried. A bank is always
// taken as a copy, and the source is told so: a source told "move" may delete the user's bank.
// A source that does not offer a copy is refused.
void acceptBankDrag(QDragMoveEvent *event);
std::optional<QString> droppedBank(QDropEvent *event);

// The busy cursor over the whole program while it lives.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// The caption of both windows: "Brindle file fixer. Version {major}.{minor}".
QString windowCaption();

// The program's name, version and desktop entry, as every part of it reports them.
void configureNames();

// Names, icon and quitting of the window program; only the start window's close ends it.
void configureApplication(QApplication &application);

} // namespace platform
