#include "WindowFrameFit.h"

#include "WindowPlacement.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// How often, and how far apart, the frame is looked for after the first showing: up to ten
// seconds, as a busy window manager can be slow to frame a window.
constexpr int Looks = 200;
constexpr int LookInterval = 50;

void placeCentred(QWidget &window, QSize outerSize)
{
    const QRect screen = screenArea(nullptr, false);
    if (!screen.isEmpty())
        window.move(placeIn(screen, outerSize));
}

} // namespace

QSize clientSizeFor(int outerWidth, int outerHeight)
{
    return {outerWidth - 2 * FrameWidth, outerHeight - CaptionHeight - FrameWidth};
}

WindowFrameFit::WindowFrameFit(QWidget *window, QSize outerSize, Keep keep)
    : QObject(window), m_window(window), m_outerSize(outerSize), m_keep(keep)
{
    window->resize(clientSizeFor(outerSize.width(), outerSize.height()));
    placeCentred(*window, outerSize);
    m_waitForFrame.setInterval(LookInterval);
    connect(&m_waitForFrame, &QTimer::timeout, this, &WindowFrameFit::fitToReportedFrame);
    window->installEventFilter(this);
}

bool WindowFrameFit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_looks == 0)
        m_waitForFrame.start();
    return QObject::eventFilter(watched, event);
}

void WindowFrameFit::fitToReportedFrame()
{
    const QWindow *handle = m_window->windowHandle();
    const QMargins frame = handle ? handle->frameMargins() : QMargins();
    if (frame.isNull()) {
        if (++m_looks >= Looks)
            m_waitForFrame.stop(); // no frame reported: the standard one stays
        return;
    }
    m_waitForFrame.stop();
    m_looks = Looks;
    if (m_keep == Keep::OuterSize)
        m_window->resize(m_outerSize.shrunkBy(frame));
    placeCentred(*m_window, m_window->size().grownBy(frame));
}

} // namespace platform
