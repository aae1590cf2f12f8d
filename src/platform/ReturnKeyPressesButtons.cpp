#include "ReturnKeyPressesButtons.h"

#include <QKeyEvent>
#include <QPushButton>

namespace platform {

ReturnKeyPressesButtons::ReturnKeyPressesButtons(QWidget *window) : QObject(window)
{
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->installEventFilter(this);
}

bool ReturnKeyPressesButtons::eventFilter(QObject *watched, QEvent *event)
{
    // A button that is not a default button would leave these keys to its window.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button &&
            button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
