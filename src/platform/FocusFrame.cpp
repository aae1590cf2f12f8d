#include "FocusFrame.h"

#include <QEvent>
#include <QWidget>

namespace platform {

FocusFrame::FocusFrame(QWidget *window) : QObject(window), m_window(window)
{
    m_window->setAttribute(Qt::WA_KeyboardFocusChange);
    for (QWidget *control : window->findChildren<QWidget *>())
        if (control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A click clears the window's "keyboard focus" mark as it moves the focus; it is set again
    // once the click is over.
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::MouseButtonRelease) {
        m_window->setAttribute(Qt::WA_KeyboardFocusChange);
        static_cast<QWidget *>(watched)->update();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
