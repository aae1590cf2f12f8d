/*
 * Turns files dragged onto a window into signals. An event filter passes each drag event to
 * takeAsCopy(), which accepts or ignores it by what dragged() makes of its data. Only a drop
 * emits: bankDropped for a single file, banksDropped for several paths or a folder.
 */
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

std::optional<QStringList> BankDropTarget::dragged(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().isEmpty())
        return std::nullopt;
    QStringList named;
    // One URL that is not a local file refuses the whole drag, so a run never starts with part of
    // what was dragged.
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return std::nullopt;
        named << QFileInfo(url.toLocalFile()).absoluteFilePath();
    }
    // One file alone is taken only as a bank; several, or a folder, are a run.
    const QFileInfo one(named.constFirst());
    if (named.size() == 1 && !one.isDir() && !bank::isBankFileName(one.fileName().toStdString()))
        return std::nullopt;
    return named;
}

std::optional<QStringList> BankDropTarget::takeAsCopy(QDropEvent *event)
{
    std::optional<QStringList> named = dragged(event->mimeData());
    if (!named || !(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return std::nullopt;
    }
    // Under a move the drag's source may delete its files afterwards; reporting a copy keeps them.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return named;
}

bool BankDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        takeAsCopy(static_cast<QDropEvent *>(event));
        // True keeps the event from the window's own handlers, also after a refusal, so the answer
        // given here stands.
        return true;
    case QEvent::Drop:
        if (const std::optional<QStringList> named = takeAsCopy(static_cast<QDropEvent *>(event))) {
            if (named->size() == 1 && !QFileInfo(named->constFirst()).isDir())
                emit bankDropped(named->constFirst());
            else
                emit banksDropped(*named);
        }
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace platform
