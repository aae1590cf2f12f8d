#pragma once

#include <QString>

#include <exception>

class QWidget;

// The program's message boxes. Handlers call the free functions; what actually shows them is
// a MessagePresenter, which tests replace to read and answer the boxes.
namespace platform {

class MessagePresenter
{
public:
    virtual ~MessagePresenter() = default;
    // The program's own information message: OK only, no icon, waits until dismissed.
    virtual void information(const QString &text) = 0;
    // The standard error box with the stop icon.
    virtual void error(const QString &text) = 0;
};

// The presenter in use; a null argument brings back the real message boxes. Returns the old one.
MessagePresenter *setMessagePresenter(MessagePresenter *presenter);

void showInformation(const QString &text);
// The error box for `failure` (see bank::errorBoxText).
void showErrorBox(const std::exception &failure);

// The real boxes, modal and centred on the screen.
class QtMessagePresenter : public MessagePresenter
{
public:
    void information(const QString &text) override;
    void error(const QString &text) override;
};

} // namespace platform
