#pragma once

#include <QObject>
#include <QPointer>
#include <QPushButton>

class QWidget;

namespace platform {

// Return and Enter press the focused push button of a window, as Space does (once, when the
// key is let go, however long it is held), the way the
// desktop the banks come from has always worked. No button becomes a default button: a key
// pressed while the error list has the focus still goes into the list.
class ReturnKeyPressesButtons : public QObject
{
    Q_OBJECT

public:
    // Watches the keys of the push buttons `window` holds now; lives as long as the window.
    explicit ReturnKeyPressesButtons(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QPushButton> m_pressed; // pushed down by Return or Enter, until it is let go
};

} // namespace platform
