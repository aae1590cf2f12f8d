#pragma once

#include <QPushButton>

namespace platform {

// A push button whose caption breaks into several centred lines when it is too wide.
class WrappingButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace platform
