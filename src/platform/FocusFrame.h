#pragma once

#include <QObject>

class QWidget;

namespace platform {

// Keeps the focus frame on the control that has the focus, whatever put it there. Qt's styles
// draw it only after a key has moved the focus, so at first (the start window's button) and
// after a click or a focus set by the program (Save, after a repair) nothing showed where a
// key would go.
class FocusFrame : public QObject
{
    Q_OBJECT

public:
    // Watches the controls `window` holds now; lives as long as the window.
    explicit FocusFrame(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

} // namespace platform
