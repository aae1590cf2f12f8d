#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace platform {

// What the file chooser is asked to show.
struct ChooserRequest
{
    QString filterLabel;   // "Brindle bank files"
    QString filterPattern; // "*.d10"
    QString initialDir;
    QString fileName; // preset in the name field
    QWidget *parent = nullptr;
    // A folder is chosen instead, for a file of that name: the dialog says which.
    bool folder = false;
};

// Runs the file chooser and returns the chosen full path, or nothing on a cancel.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> choose(const ChooserRequest &request) = 0;
};

// The chooser in use; a null argument brings back the real one. Returns the old one.
FileChooser *setFileChooser(FileChooser *chooser);

// Asks, with the chooser in use, for another folder to put the file named `fileName` in, where
// the folder `refused` did not take it. The chosen folder's full path, or nothing on a cancel.
std::optional<QString> chooseFolderFor(QWidget *parent, const QString &fileName,
                                       const QString &refused);

// Qt's own file dialog (the same on every desktop).
class QtFileChooser : public FileChooser
{
public:
    std::optional<QString> choose(const ChooserRequest &request) override;
};

// A file-open dialog kept by a window for the whole run: it remembers its last result and
// presets it at the next opening. A choice moves the current directory to the chosen file's
// folder, so that the next opening starts there. (The outputs go beside the bank, wherever the
// current directory is.)
class OpenDialog
{
public:
    static constexpr qsizetype MaxPathLength = 259;

    // The one entry of the chooser's filter: "Brindle bank files", "*.d10".
    struct FileFilter
    {
        QString label;
        QString pattern;
    };

    FileFilter Filter;
    QString InitialDir;
    QString FileName; // the last chosen full path

    // True when a file was chosen. A path longer than MaxPathLength counts as a cancel.
    bool Execute(QWidget *parent = nullptr);

    // Leaves things as a choice of `path` does: the name kept for the next opening, and the
    // current directory moved to the file's folder.
    void Accept(const QString &path);
};

} // namespace platform
