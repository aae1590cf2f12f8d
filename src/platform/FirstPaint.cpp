/*
 * Runs an action once after a window's first paint, through an event filter that queues it and
 * then retires. The filter is the window's child, so a window destroyed unpainted takes the action
 * with it.
 */
#include "FirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget &window, std::function<void()> action)
        : QObject(&window), m_action(std::move(action))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed first: m_action is moved away below, and a second paint must not queue it
            // empty.
            watched->removeEventFilter(this);
            // Queued: the window's picture reaches the screen when this paint returns.
            QTimer::singleShot(0, watched, std::move(m_action));
            // Deferred because this object's own eventFilter is still running.
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void afterFirstPaint(QWidget &window, std::function<void()> action)
{
    new FirstPaintWatch(window, std::move(action));
}

} // namespace platform
