/*
 * Routes the program's messages to a replaceable presenter and implements the real, modal boxes.
 * The free functions look the presenter up at each call, so a replacement takes effect from the
 * next message. Both real boxes turn the text's line breaks into plain ones, are centred before
 * they open, and block their caller until dismissed.
 */
#include "Messages.h"

#include "AccessibleRoles.h"
#include "Application.h"
#include "WindowPlacement.h"

#include <bank/failure.h>
#include <bank/messages.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

MessagePresenter *currentPresenter = nullptr;

QtMessagePresenter &realPresenter()
{
    static QtMessagePresenter presenter;
    return presenter;
}

MessagePresenter &presenter()
{
    // The real presenter is built only when a message first needs it, and then kept for the rest
    // of the run.
    return currentPresenter ? *currentPresenter : realPresenter();
}

QString withLineBreaks(const QString &text)
{
    return QString::fromStdString(bank::withPlainLineBreaks(text.toStdString()));
}

void centreOnScreen(QWidget &window)
{
    // Sized first, since the placement is worked out from the window's size. Without a usable
    // screen area the window system chooses the position.
    window.adjustSize();
    const QRect area = screenArea(nullptr, true);
    if (!area.isEmpty())
        window.move(placeIn(area, window.size()));
}

} // namespace

MessagePresenter *setMessagePresenter(MessagePresenter *presenter)
{
    // Only the pointer is stored: the caller keeps ownership and must swap its presenter out
    // before destroying it.
    return std::exchange(currentPresenter, presenter);
}

void showInformation(const QString &text)
{
    presenter().information(text);
}

void showErrorBox(const std::exception &failure)
{
    presenter().error(QString::fromStdString(bank::errorBoxText(failure)));
}

void QtMessagePresenter::information(const QString &text)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromLatin1(ApplicationTitle));
    box.setObjectName(QStringLiteral("InformationMessage"));
    // Announced when it appears, as the error box is.
    setAccessibleRole(box, QAccessible::AlertMessage);

    auto *message = new QLabel(withLineBreaks(text), &box);
    // Keeps Qt from guessing the format and reading markup characters in a message as rich text.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // Lines run to their natural width and wrap only beyond half the screen's width.
    const QRect screen = screenArea(nullptr, true);
    const int widest = (screen.isEmpty() ? 1024 : screen.width()) / 2;
    int natural = 0;
    for (const QString &line : message->text().split(QLatin1Char('\n')))
        natural = std::max(natural, message->fontMetrics().horizontalAdvance(line) + 1);
    // On a 1920-pixel screen, a longest line of 400 pixels gives a minimum of 400 and a maximum of
    // 960; one of 1500 gives 960 for both and wraps.
    message->setMinimumWidth(std::min(natural, widest));
    message->setMaximumWidth(widest);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(&box);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true); // Enter presses it, and Esc closes the box like it
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    buttons->setCenterButtons(true);

    auto *layout = new QVBoxLayout(&box);
    layout->addWidget(message);
    layout->addWidget(buttons);
    // The layout holds the box at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    centreOnScreen(box);
    box.exec();
}

void QtMessagePresenter::error(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    withLineBreaks(text), QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    centreOnScreen(box);
    box.exec();
}

} // namespace platform
