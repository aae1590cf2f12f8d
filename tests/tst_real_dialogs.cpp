/*
 * Plays one session with the main form through real modal windows: a bank is chosen, saved with no
 * errors found, then deleted and saved again to bring up the error box. A click that opens a modal
 * returns only once the window closes, so a handler is armed before the click. The handler copies
 * what it sees into the test's locals and closes the window, and the comparisons follow the click.
 */
#include "support/BankFiles.h"
#include "support/Program.h"

#include <bank/messages.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Runs `handle` on the next modal window once it is up. The handler reads what it needs and
// closes the window; the test checks the readings after the click that opened it returns.
void whenModalAppears(std::function<void(QWidget *)> handle)
{
    // A timer is used because a modal window runs its own event loop, where timeouts still arrive
    // while the caller's click is held up.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, handle] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before the handler runs: the handler may spin the event loop with qWait, and
        // another timeout would then start it again on the same window.
        poll->stop();
        poll->deleteLater();
        handle(modal);
    });
    poll->start(20);
}

QStringList listedNames(QFileDialog *dialog)
{
    // Without a view of this name the loop ends at once and the list is empty. Rows are counted
    // under the root index because the model is a tree and the view shows one folder of it.
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    QStringList names;
    for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
        names << view->model()->index(row, 0, view->rootIndex()).data().toString();
    // Ignoring case puts "a.d10" before "B.D10"; a plain sort would put the capital first.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace

class TestRealDialogs : public QObject
{
    Q_OBJECT

private slots:
    void chooseRepairAndReport();
};

// Through Qt's real file dialog, the program's information message and the error box.
void TestRealDialogs::chooseRepairAndReport()
{
    Program program;
    platform::setFileChooser(nullptr);
    platform::setMessagePresenter(nullptr);
    QTemporaryDir dir;
    // A bank whose size reads long ("976.56 KiB").
    fixtures::writeFile(dir.filePath(QStringLiteral("a.d10")), fixtures::cleanBank(999999));
    fixtures::writeFile(dir.filePath(QStringLiteral("B.D10")), fixtures::cleanBank());
    fixtures::writeFile(dir.filePath(QStringLiteral("c.txt")), fixtures::cleanBank());
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    // The chooser is expected to open in the current folder.
    QDir::setCurrent(dir.path());

    QString chooserDirectory;
    QStringList chooserFilters;
    QString typeShown;
    QStringList listed;
    QStringList cutShort;
    whenModalAppears([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Another kind of window is closed so that the click returns; the readings stay empty and
        // the comparisons fail instead of the test hanging.
        if (!dialog) {
            modal->close();
            return;
        }
        chooserDirectory = dialog->directory().absolutePath();
        chooserFilters = dialog->nameFilters();
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            typeShown = types->currentText();
        // The dialog fills its list in the background. After 5 seconds whatever is there is taken,
        // and the comparison reports it.
        QElapsedTimer waited;
        waited.start();
        while (listedNames(dialog).size() < 3 && waited.elapsed() < 5000)
            QTest::qWait(20);
        listed = listedNames(dialog);
        // Every column of the detailed list is as wide as its texts need.
        if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
            QTest::qWait(50); // the sizes arrive after the names
            QStyleOptionViewItem option;
            option.initFrom(details);
            option.features = QStyleOptionViewItem::HasDisplay;
            // Column 0, the name, is left out. The 999999-byte bank gives the size column a long
            // text: 999999 / 1024 is 976.56.
            for (int row = 0; row < details->model()->rowCount(details->rootIndex()); ++row)
                for (int column = 1; column < details->header()->count(); ++column) {
                    const QModelIndex cell =
                        details->model()->index(row, column, details->rootIndex());
                    const int needed =
                        details->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
                    if (!details->header()->isSectionHidden(column) &&
                        details->header()->sectionSize(column) < needed)
                        cutShort << cell.data().toString();
                }
        }
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        // The whole path of a bank in the folder shown is taken, as a bare name is.
        name->clear();
        QTest::keyClicks(name, dir.filePath(QStringLiteral("B.D10")));
        QTest::keyClick(name, Qt::Key_Return);
    });
    program.button("BitBtn1")->click();

    QCOMPARE(chooserDirectory, QDir(dir.path()).canonicalPath());
    QCOMPARE(chooserFilters, QStringList{"Brindle bank files (*.d10 *.D10)"});
    QCOMPARE(typeShown, QStringLiteral("Brindle bank files")); // the label alone
    // The filter hides c.txt and takes both spellings of the extension, while the folder stays
    // listed.
    QCOMPARE(listed, QStringList({"a.d10", "B.D10", "sub"}));
    QVERIFY2(cutShort.isEmpty(), qPrintable(cutShort.join(QLatin1String(", "))));
    QCOMPARE(QFileInfo(program.Form1->bankPath()).fileName(), QStringLiteral("B.D10"));
    QVERIFY(program.Form1->isVisible());

    QString title, text;
    // Both real boxes show their text as text: a name with markup in it is never drawn as such.
    Qt::TextFormat format = Qt::AutoText;
    bool okIsDefault = false;
    QAccessible::Role role = QAccessible::NoRole;
    whenModalAppears([&](QWidget *modal) {
        title = modal->windowTitle();
        role = QAccessible::queryAccessibleInterface(modal)->role();
        const auto labels = modal->findChildren<QLabel *>();
        text = labels.isEmpty() ? QString() : labels.first()->text();
        // With no label found, AutoText makes the PlainText check fail.
        format = labels.isEmpty() ? Qt::AutoText : labels.first()->textFormat();
        const auto buttons = modal->findChildren<QPushButton *>();
        okIsDefault = buttons.size() == 1 && buttons.first()->isDefault() &&
                      buttons.first()->text() == QLatin1String("OK");
        QTest::keyClick(modal, Qt::Key_Escape); // Esc answers it like OK
    });
    program.button("btnSave")->click();
    QCOMPARE(title, QStringLiteral("Brindle Fixer"));
    QCOMPARE(text, QString::fromStdString(bank::noErrorsMessage("B.D10")));
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(okIsDefault);
    QCOMPARE(role, QAccessible::AlertMessage); // announced, as the error box is
    QVERIFY(!program.button("btnSave")->isEnabled());

    QFile::remove(program.Form1->bankPath());
    // The save without errors left the button disabled, and click() does nothing on a disabled
    // button, so no box would appear.
    program.button("btnSave")->setEnabled(true);
    // Starts as NoIcon, so the Critical check proves that the second box was read; title, format
    // and role still hold the first box's values.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    whenModalAppears([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        role = QAccessible::queryAccessibleInterface(modal)->role();
        if (box) {
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
        }
        QTest::keyClick(modal, Qt::Key_Return);
    });
    program.button("btnSave")->click();
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(role, QAccessible::AlertMessage);
    QCOMPARE(title, QStringLiteral("Brindle Fixer"));
    QCOMPARE(text, QStringLiteral("Cannot open file \"%1\". No such file or directory.")
                       .arg(QDir(dir.path()).canonicalPath() + QStringLiteral("/B.D10")));
    // Unlike the result without errors, a failed open leaves the button enabled.
    QVERIFY(program.button("btnSave")->isEnabled());
}

QTEST_MAIN(TestRealDialogs)
#include "tst_real_dialogs.moc"
