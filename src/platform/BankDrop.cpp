#include "BankDrop.h"

#include <bank/names.h>

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace platform {

BankDropTarget::BankDropTarget(QWidget *window) : QObject(window)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

std::optional<QString> BankDropTarget::draggedBank(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo file(url.toLocalFile());
    if (!bank::isBankFileName(file.fileName().toStdString()) || file.isDir())
        return std::nullopt;
    return file.absoluteFilePath();
}

std::optional<QString> BankDropTarget::takeAsCopy(QDropEvent *event)
{
    std::optional<QString> bank = draggedBank(event->mimeData());
    if (!bank || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return std::nullopt;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return bank;
}

bool BankDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        takeAsCopy(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::Drop:
        if (const std::optional<QString> bank = takeAsCopy(static_cast<QDropEvent *>(event)))
            emit bankDropped(*bank);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace platform
