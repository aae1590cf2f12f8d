#include "ReturnKeyPressesButtons.h"

#include <QKeyEvent>
#include <QPushButton>

namespace platform {

ReturnKeyPressesButtons::ReturnKeyPressesButtons(QWidget *window) : QObject(window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->installEventFilter(this);
}

namespace {

bool isReturn(const QKeyEvent &key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool ReturnKeyPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    // A button that is not a default button would leave these keys to its window. As Space
    // does, the key pushes the button down and the click comes as it is let go: a key held
    // down (its repeats) is one press, and a key still held as a message box closes presses
    // nothing more.
    auto *button = qobject_cast<QPushButton *>(watched);
    const bool keyEvent = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (button && keyEvent && isReturn(*static_cast<QKeyEvent *>(event))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::KeyPress) {
            if (button->isEnabled()) {
                m_pressed = button;
                button->setDown(true);
            }
            return true;
        }
        if (m_pressed == button) {
            m_pressed = nullptr;
            button->setDown(false);
            if (button->isEnabled())
                button->click();
        }
        return true;
    }
    // A button pushed down and then left (the focus went elsewhere) is not pressed.
    if (button && button == m_pressed &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::Hide)) {
        m_pressed = nullptr;
        button->setDown(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
