/*
 * Tests how a bank is chosen, from the start window and then from the main window, with the
 * chooser's answers scripted in advance. Each test queues an answer, or none for a cancel, clicks
 * the button that asks, then checks which window shows, the bank path, the labels, the list and
 * the process's current folder. That folder is shared state: a choice moves it to the bank's
 * folder, and the next chooser opens there. Tests that compare it with its earlier value therefore
 * read it before they choose.
 */
#include "support/BankFiles.h"
#include "support/Program.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestChoose : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so both rows of
    // chooseOtherBank() start from a new program with no bank chosen.
    void init();
    void cleanup() { m_program.reset(); }

    void cancelOnStartWindow();
    void choiceFromStartWindow();
    void chooserIsAskedWhatItShouldBe();
    void chooseOtherBank_data();
    void chooseOtherBank();
    void typedNameIsTakenAsTyped();
    void overlongPathCountsAsCancel();

private:
    // Rebuilt by init() for each run, while the two folders below last for the whole class and
    // keep what earlier tests wrote in them.
    std::unique_ptr<Program> m_program;
    QTemporaryDir m_first;
    QTemporaryDir m_second;
};

void TestChoose::init()
{
    m_program = std::make_unique<Program>();
    // Written again each time because chooseOtherBank() leaves a bank with an error under this
    // name.
    fixtures::writeFile(m_first.filePath(QStringLiteral("first.d10")), fixtures::cleanBank());
    fixtures::writeFile(m_second.filePath(QStringLiteral("Other Bank.D10")), fixtures::cleanBank());
}

void TestChoose::cancelOnStartWindow()
{
    const QString before = QDir::currentPath();
    m_program->answerChooser(std::nullopt);
    m_program->button("BitBtn1")->click();
    // Proves that the chooser was asked, so the unchanged state below comes from the cancel and
    // not from a dead button.
    QCOMPARE(m_program->requests.size(), 1);
    QVERIFY(m_program->Form2->isVisible());
    QVERIFY(!m_program->Form1->isVisible());
    QVERIFY(m_program->Form1->bankPath().isEmpty());
    QVERIFY(m_program->Memo1()->text().empty());
    QCOMPARE(m_program->Form2->startDir(), before);
    QCOMPARE(QDir::currentPath(), before);
}

void TestChoose::choiceFromStartWindow()
{
    const QString path = m_first.filePath(QStringLiteral("first.d10"));
    m_program->chooseBank(path);

    QCOMPARE(m_program->Form1->bankPath(), path);
    QCOMPARE(m_program->label("Label4")->text(), QStringLiteral("Bank name:"));
    QCOMPARE(m_program->label("Label6")->text(), QStringLiteral("first.d10"));
    QVERIFY(m_program->label("Label6")->width() > 5); // sized to its text
    QCOMPARE(m_program->listBytes(), fixtures::headerLines("first.d10"));
    QVERIFY(m_program->Memo1()->isHidden());
    QVERIFY(m_program->Form1->isVisible());
    QVERIFY(!m_program->Form2->isVisible());
    // The temporary folder's path may run through a symbolic link, while the current path comes
    // back resolved, so the canonical form is compared.
    QCOMPARE(QDir::currentPath(), QDir(m_first.path()).canonicalPath());
    QVERIFY(m_program->errors.isEmpty());
}

void TestChoose::chooserIsAskedWhatItShouldBe()
{
    // Read before the first choice, which changes the current folder.
    const QString started = QDir::currentPath();
    const QString path = m_first.filePath(QStringLiteral("first.d10"));
    m_program->chooseBank(path);
    m_program->answerChooser(std::nullopt);
    m_program->button("Button1")->click();

    QCOMPARE(m_program->requests.size(), 2);
    const platform::ChooserRequest first = m_program->requests.at(0);
    QCOMPARE(first.filterLabel, QStringLiteral("Brindle bank files"));
    QCOMPARE(first.filterPattern, QStringLiteral("*.d10"));
    QCOMPARE(first.initialDir, started);
    QVERIFY(first.fileName.isEmpty());
    const platform::ChooserRequest second = m_program->requests.at(1);
    QCOMPARE(second.initialDir, QDir(m_first.path()).canonicalPath());
    QCOMPARE(second.fileName, path); // the last choice stands in the name field
}

void TestChoose::chooseOtherBank_data()
{
    QTest::addColumn<bool>("chooses");
    QTest::newRow("another bank in another folder") << true;
    QTest::newRow("cancelled") << false;
}

void TestChoose::chooseOtherBank()
{
    QFETCH(bool, chooses);
    const QString first = m_first.filePath(QStringLiteral("first.d10"));
    const QString other = m_second.filePath(QStringLiteral("Other Bank.D10"));
    // A repaired bank: its list shown, its count kept, the repair button resting.
    fixtures::writeFile(first, fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    m_program->chooseBank(first);
    m_program->button("btnSave")->click();
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::optional<int>(1));
    QVERIFY(m_program->Memo1()->isVisible() && !m_program->button("btnSave")->isEnabled());

    // Both branches need one type, so the path is wrapped in an optional to match the empty
    // answer.
    m_program->answerChooser(chooses ? std::optional<QString>(other) : std::nullopt);
    // Pressed from the keyboard, so the focus is on it.
    m_program->button("Button1")->setFocus(Qt::TabFocusReason);
    m_program->button("Button1")->click();
    // A choice lands on the repair, as the first one does, so that the key that chose the bank
    // does not open the chooser again; a cancel leaves the focus where it was.
    QCOMPARE(m_program->Form1->focusWidget(), m_program->button(chooses ? "btnSave" : "Button1"));

    // On a cancel the first bank stays chosen, yet its repair results go all the same: the list is
    // back to its header lines and hidden, and the repair button is enabled again.
    const QString expectedPath = chooses ? other : first;
    QCOMPARE(m_program->Form1->bankPath(), expectedPath);
    QCOMPARE(m_program->label("Label6")->text(), QFileInfo(expectedPath).fileName());
    QCOMPARE(m_program->listBytes(),
             fixtures::headerLines(QFileInfo(expectedPath).fileName().toLatin1()));
    QVERIFY(m_program->Memo1()->isHidden());
    QVERIFY(m_program->button("btnSave")->isEnabled());
    // The count goes with the list it describes.
    QCOMPARE(m_program->Form1->checkedErrorCount(), std::nullopt);
    QCOMPARE(QDir::currentPath(), QFileInfo(expectedPath).canonicalPath());
    QVERIFY(m_program->Form1->isVisible());
    QVERIFY(!m_program->Form2->isVisible());
}

void TestChoose::typedNameIsTakenAsTyped()
{
    // No file of this name is written: a choice is accepted without the bank having to exist, and
    // no extension is added to it.
    const QString typed = m_first.filePath(QStringLiteral("no such bank"));
    m_program->chooseBank(typed);
    QCOMPARE(m_program->Form1->bankPath(), typed);
    QCOMPARE(m_program->label("Label6")->text(), QStringLiteral("no such bank"));
    QVERIFY(m_program->Form1->isVisible());
}

void TestChoose::overlongPathCountsAsCancel()
{
    // The slash and 258 letters make 259 characters, the longest path accepted; one more letter
    // makes 260, which leaves the start window up with no bank chosen.
    const QString longest = QLatin1Char('/') + QString(258, QLatin1Char('a'));
    m_program->chooseBank(longest + QLatin1Char('b'));
    QVERIFY(m_program->Form1->bankPath().isEmpty());
    QVERIFY(m_program->Form2->isVisible());

    m_program->chooseBank(longest);
    QCOMPARE(m_program->Form1->bankPath(), longest);
}

QTEST_MAIN(TestChoose)
#include "tst_choose.moc"
