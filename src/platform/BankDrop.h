#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace platform {

// Makes a window take a bank dragged from the file manager: one local file whose name ends in
// ".d10", in any letter case; or banks for a run: several local files, or a folder. Any other
// drag is refused (the desktop shows its no-drop cursor). A bank is always taken as a copy, and the
// source is told so: a source told "move" may delete the user's bank. A source that does not offer
// a copy is refused.
class BankDropTarget : public QObject
{
    Q_OBJECT

public:
    // Watches `window`'s drag and drop events; lives as long as the window.
    explicit BankDropTarget(QWidget *window);

    // What a drag holds: one bank, or the files and folders of a run; nothing for anything else.
    static std::optional<QStringList> dragged(const QMimeData *data);

signals:
    void bankDropped(const QString &path);
    void banksDropped(const QStringList &named);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static std::optional<QStringList> takeAsCopy(QDropEvent *event);
};

} // namespace platform
