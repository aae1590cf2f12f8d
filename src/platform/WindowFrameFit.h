#pragma once

#include <QObject>
#include <QSize>
#include <QTimer>

class QWidget;

namespace platform {

// Window sizes in the layouts are outer sizes, frame and caption included. Qt sizes the client
// area, so the frame is taken off: the one the window manager reports once the window is shown,
// and until then, or where none is reported, a standard frame of 8 pixels left, right and
// bottom and a 31-pixel caption.
inline constexpr int FrameWidth = 8;
inline constexpr int CaptionHeight = 31;
QSize clientSizeFor(int outerWidth, int outerHeight);

// Keeps a window in the middle of the screen and, whatever frame the window manager draws,
// either its outer size, frame and caption included, as its layout gives it, or the client
// area that the layout gives under the standard frame, where what the window shows must fill
// it exactly (a picture). Until the window manager has said how wide its frame is (a short while
// after the window is first shown), the standard frame is assumed; where none is ever reported,
// that stays.
class WindowFrameFit : public QObject
{
    Q_OBJECT

public:
    enum class Keep { OuterSize, ClientArea };

    // Sizes `window` for `outerSize` and watches its first showing; lives as long as the window.
    WindowFrameFit(QWidget *window, QSize outerSize, Keep keep);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToReportedFrame();

    QWidget *m_window;
    QSize m_outerSize;
    Keep m_keep;
    QTimer m_waitForFrame; // the frame is reported a little after the window is mapped
    int m_looks = 0;
};

} // namespace platform
