#include "support/FaultyFiles.h"
#include "support/RepairedBanks.h"
#include "support/SlicedSource.h"

#include <bank/bank_io.h>
#include <bank/failure.h>
#include <bank/repair_copy.h>
#include <bank/repair_session.h>
#include <bank/text_controls.h>
#include <files/bank_file.h>
#include <files/perform.h>

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <set>

using fixtures::Bytes;

namespace {

constexpr std::size_t Block = bank::SlotSize;

// What a repaired block must look like: the block's bytes without its error bytes, in order,
// with zero fillers standing at `fillers` (places in the output block).
Bytes expectedBlock(const Bytes &block, const std::set<int> &fillers)
{
    Bytes kept;
    for (auto byte : block)
        if (byte != bank::ErrorByte)
            kept.push_back(byte);
    Bytes out;
    auto next = kept.begin();
    for (int place = 0; place < static_cast<int>(block.size()); ++place)
        out.push_back(fillers.count(place) ? std::uint8_t{0} : *next++);
    return out;
}

// The repair's rules one byte at a time, with no shortcut: the yardstick for the copy's fast
// paths. Fillers follow the byte just handled: three pending drops after block byte 252, two
// after 253, one after 254, and whatever is pending after 255 and at the end of the bank.
Bytes byteByByte(const Bytes &bank)
{
    Bytes out;
    int drops = 0;
    auto fill = [&](int count) {
        out.insert(out.end(), static_cast<std::size_t>(count), 0);
        drops = 0;
    };
    for (std::size_t offset = 0; offset < bank.size(); ++offset) {
        if (bank[offset] == bank::ErrorByte)
            ++drops;
        else
            out.push_back(bank[offset]);
        const std::size_t blockByte = offset % Block;
        if (drops >= 1 && blockByte == 255)
            fill(drops);
        if (drops == 1 && blockByte == 254)
            fill(1);
        if (drops == 2 && blockByte == 253)
            fill(2);
        if (drops == 3 && blockByte == 252)
            fill(3);
    }
    fill(drops);
    return out;
}

Bytes slice(const Bytes &bytes, std::size_t from, std::size_t length)
{
    const std::size_t end = std::min(bytes.size(), from + length);
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
}

// Outputs kept in memory, each whole once committed.
class MemorySink : public bank::OutputSink
{
public:
    std::unique_ptr<bank::OutputFile> create(const bank::Output &) override
    {
        class File : public bank::OutputFile
        {
        public:
            explicit File(Bytes &committed) : m_committed(committed) {}
            void write(std::span<const bank::Piece> pieces) override
            {
                for (const bank::Piece &piece : pieces)
                    m_bytes.insert(m_bytes.end(), piece.data, piece.data + piece.size);
            }
            bank::Committed commit() override
            {
                m_committed = m_bytes;
                return {};
            }

        private:
            Bytes &m_committed;
            Bytes m_bytes;
        };
        return std::make_unique<File>(copy);
    }
    Bytes copy;
};

// What a command asked for, one letter a request: Begin, Read, checK, Create, Write, coMmit,
// Abort, Done; and how it ended.
struct Scripted
{
    QByteArray asked;
    bank::RepairResult result;
    Bytes committed;
};

// Steps `command` with `bank` in reads of `sliceSize` bytes, an output kept in memory; the
// requests numbered in `fails` (from 0) fail, and the user cancels just before `cancelAt` is
// answered.
Scripted stepped(bank::Command &command, const Bytes &bank, std::size_t sliceSize,
                 const QList<int> &fails, int cancelAt)
{
    Scripted script;
    std::size_t at = 0;
    Bytes written;
    while (true) {
        const bank::Request request = command.request();
        script.asked += "BRKCWMAD"[static_cast<int>(request.kind)];
        // Every request about an output names it: "!" where one does not.
        const bool aboutOutput = request.kind != bank::Request::Kind::Read &&
                                 request.kind != bank::Request::Kind::Begin &&
                                 request.kind != bank::Request::Kind::Done;
        if (aboutOutput && !request.output)
            script.asked += '!';
        if (command.finished())
            break;
        const int number = static_cast<int>(script.asked.size()) - 1;
        if (number == cancelAt)
            command.cancel();
        if (fails.contains(number)) {
            command.failed(std::make_exception_ptr(bank::FileFailure("refused", "out")));
            continue;
        }
        switch (request.kind) {
        case bank::Request::Kind::Read: {
            const std::size_t size = std::min(sliceSize, bank.size() - at);
            command.gave(std::span(bank).subspan(at, size), bank.size());
            at += size;
            break;
        }
        case bank::Request::Kind::Write:
            for (const bank::Piece &piece : request.pieces)
                written.insert(written.end(), piece.data, piece.data + piece.size);
            command.done();
            break;
        case bank::Request::Kind::Commit:
            script.committed = written;
            command.committed({});
            break;
        default:
            command.done();
        }
    }
    script.result = command.result();
    return script;
}

// A run's names as the page's folder of outputs takes them: beside each bank, one name one file.
class RunNames : public bank::RunFiles
{
public:
    std::string outputPath(const std::string &bankPath, const std::string &name) override
    {
        const std::string folder = bank::folderPart(bankPath);
        return folder.empty() ? name : folder + '/' + name;
    }
    bank::Outputs outputsOf(const std::string &bankPath) override
    {
        const std::string repaired = outputPath(bankPath, bank::repairedFileName(bankPath));
        const std::string errorList = outputPath(bankPath, bank::errorListFileName(bankPath));
        return {{repaired, repaired}, {errorList, errorList}};
    }
    // The run's command asks for its reads and writes; it never reaches for these.
    bank::BankSource &source(const std::string &) override { throw std::logic_error("source"); }
    bank::OutputSink &sink() override { throw std::logic_error("sink"); }
    bank::OutputSink &listSink() override { throw std::logic_error("list sink"); }
    std::string key(const std::string &outputPath) override { return outputPath; }
};

} // namespace

class TestRepair : public QObject
{
    Q_OBJECT

private slots:
    void oneBlock_data();
    void oneBlock();
    void workedExamplesInFileOffsets();
    void endOfBankSettlesWhatIsPending();
    void blocksStayInPlaceOnGeneratedBanks();
    void fastPathsFollowTheRules();

    void repairCommandTakesTheBankInAnySlices_data();
    void repairCommandTakesTheBankInAnySlices();

    void commandAsksForEachStep_data();
    void commandAsksForEachStep();
    void runAsksForEachBank_data();
    void runAsksForEachBank();
    void copiesFileThroughSeveralBuffers();
    void copyFailures_data();
    void copyFailures();
    void neverOverwritesTheBank();
    void repairAgainAfterAFailedCopy_data();
    void repairAgainAfterAFailedCopy();

private:
    QTemporaryDir m_dir;
};

void TestRepair::oneBlock_data()
{
    QTest::addColumn<QList<int>>("errorsAt"); // block bytes of block 2 of a three-block bank
    QTest::addColumn<QList<int>>("fillersAt");

    QTest::newRow("none") << QList<int>{} << QList<int>{};
    QTest::newRow("one at 10") << QList<int>{10} << QList<int>{254};
    QTest::newRow("one at 0") << QList<int>{0} << QList<int>{254};
    QTest::newRow("one at 253") << QList<int>{253} << QList<int>{254};
    QTest::newRow("one at 254, replaced in place") << QList<int>{254} << QList<int>{254};
    QTest::newRow("one at 255, replaced in place") << QList<int>{255} << QList<int>{255};
    QTest::newRow("two at or below 253") << QList<int>{10, 100} << QList<int>{252, 253};
    QTest::newRow("two at 252 and 253") << QList<int>{252, 253} << QList<int>{252, 253};
    QTest::newRow("two, the second at 254: settled at the block's end")
        << QList<int>{10, 254} << QList<int>{254, 255};
    QTest::newRow("two, the second at 255") << QList<int>{10, 255} << QList<int>{254, 255};
    QTest::newRow("two at 254 and 255") << QList<int>{254, 255} << QList<int>{254, 255};
    QTest::newRow("three at or below 252") << QList<int>{10, 20, 30} << QList<int>{250, 251, 252};
    QTest::newRow("three, the third at 253: settled at the block's end")
        << QList<int>{10, 20, 253} << QList<int>{253, 254, 255};
    QTest::newRow("three, the third at 254")
        << QList<int>{10, 20, 254} << QList<int>{252, 253, 254};
    QTest::newRow("three, the third at 255")
        << QList<int>{10, 20, 255} << QList<int>{252, 253, 255};
    QTest::newRow("three: one early, then 254 and 255")
        << QList<int>{10, 254, 255} << QList<int>{253, 254, 255};
    QTest::newRow("four: settled at the block's end")
        << QList<int>{10, 20, 30, 40} << QList<int>{252, 253, 254, 255};
    QTest::newRow("a whole block of error bytes") <<
        [] {
            QList<int> all;
            for (int place = 0; place < 256; ++place)
                all << place;
            return all;
        }()
                                                  << [] {
                                                         QList<int> all;
                                                         for (int place = 0; place < 256; ++place)
                                                             all << place;
                                                         return all;
                                                     }();
}

void TestRepair::oneBlock()
{
    QFETCH(QList<int>, errorsAt);
    QFETCH(QList<int>, fillersAt);

    Bytes bank = fixtures::cleanBank(3 * Block);
    for (int place : errorsAt)
        bank[Block + place] = bank::ErrorByte;
    const Bytes repaired = bank::repairBytes(bank);

    QCOMPARE(repaired.size(), bank.size());
    QCOMPARE(slice(repaired, 0, Block), slice(bank, 0, Block));
    QCOMPARE(slice(repaired, Block, Block),
             expectedBlock(slice(bank, Block, Block),
                           std::set<int>(fillersAt.begin(), fillersAt.end())));
    QCOMPARE(slice(repaired, 2 * Block, Block), slice(bank, 2 * Block, Block));
}

void TestRepair::workedExamplesInFileOffsets()
{
    const Bytes bank = fixtures::cleanBank(4 * Block);

    // One error byte at offset 266: 267..510 move down one, a filler at 510, 511 on unchanged.
    Bytes one = bank::repairBytes(fixtures::withErrorsAt(bank, {266}));
    QCOMPARE(slice(one, 0, 266), slice(bank, 0, 266));
    QCOMPARE(slice(one, 266, 244), slice(bank, 267, 244));
    QCOMPARE(one[510], 0);
    QCOMPARE(slice(one, 511, bank.size()), slice(bank, 511, bank.size()));

    // Error bytes at 266 and 510: both are made up at the end of their own block.
    Bytes two = bank::repairBytes(fixtures::withErrorsAt(bank, {266, 510}));
    QCOMPARE(slice(two, 266, 243), slice(bank, 267, 243));
    QCOMPARE(two[509], bank[511]);
    QCOMPARE(two[510], 0);
    QCOMPARE(two[511], 0);
    QCOMPARE(slice(two, 512, bank.size()), slice(bank, 512, bank.size()));

    // Four error bytes early in a block: four fillers close the block, the next one is whole.
    Bytes four = bank::repairBytes(fixtures::withErrorsAt(bank, {266, 276, 286, 296}));
    QCOMPARE(four.size(), bank.size());
    QCOMPARE(slice(four, 508, 4), Bytes(4, 0));
    QCOMPARE(slice(four, 512, bank.size()), slice(bank, 512, bank.size()));
}

void TestRepair::endOfBankSettlesWhatIsPending()
{
    // A last block of a single error byte, and a short last block with two error bytes.
    const Bytes single = fixtures::withErrorsAt(fixtures::cleanBank(Block + 1), {Block});
    Bytes expected = single;
    expected[Block] = 0;
    QCOMPARE(bank::repairBytes(single), expected);

    const Bytes shortEnd =
        fixtures::withErrorsAt(fixtures::cleanBank(Block + 40), {Block + 3, Block + 30});
    const Bytes repaired = bank::repairBytes(shortEnd);
    QCOMPARE(repaired.size(), shortEnd.size());
    QCOMPARE(slice(repaired, Block, 40), expectedBlock(slice(shortEnd, Block, 40), {38, 39}));

    QCOMPARE(bank::repairBytes(Bytes{}), Bytes{});
}

// Over many generated banks: the copy keeps the bank's length, every block of the copy comes
// from the same block of the bank alone, and feeding the bank in pieces changes nothing.
void TestRepair::blocksStayInPlaceOnGeneratedBanks()
{
    QRandomGenerator random(20261215);
    for (int round = 0; round < 400; ++round) {
        const std::size_t size = random.bounded(6 * 256 + 1u);
        Bytes bank = fixtures::cleanBank(size);
        const int density = random.bounded(5); // none, sparse, ..., error bytes everywhere
        for (auto &byte : bank)
            if (density && random.bounded(40 / density + 1) == 0)
                byte = bank::ErrorByte;
        // Clusters of up to five error bytes that end a block or the bank, where fillers go.
        for (std::size_t end = Block; end <= size + Block - 1; end += Block) {
            const std::size_t clusterEnd = std::min(end, size);
            if (random.bounded(3) != 0)
                continue;
            const std::size_t length = std::min<std::size_t>(clusterEnd, 1 + random.bounded(5));
            for (std::size_t offset = clusterEnd - length; offset < clusterEnd; ++offset)
                bank[offset] = bank::ErrorByte;
        }

        const Bytes repaired = bank::repairBytes(bank);
        QCOMPARE(repaired.size(), bank.size());
        for (std::size_t start = 0; start < size; start += Block) {
            const Bytes block = slice(bank, start, Block);
            const Bytes alone = bank::repairBytes(block);
            QCOMPARE(slice(repaired, start, Block), alone);
            QVERIFY(std::find(alone.begin(), alone.end(), bank::ErrorByte) == alone.end());
        }

        bank::RepairCopy pieces;
        Bytes fed;
        for (std::size_t start = 0; start < size;) {
            const std::size_t length =
                std::min<std::size_t>(size - start, 1 + random.bounded(300u));
            pieces.feed(std::span(bank).subspan(start, length), fed);
            start += length;
        }
        pieces.finish(fed);
        QCOMPARE(fed, repaired);
    }
}

// Banks whose error bytes crowd the ends of blocks, where fillers go, fed in pieces of every
// size: the copy is the same as the rules applied one byte at a time.
void TestRepair::fastPathsFollowTheRules()
{
    QRandomGenerator random(1215);
    for (int round = 0; round < 300; ++round) {
        Bytes bank = fixtures::cleanBank(random.bounded(8 * 256 + 1u));
        const int errors = random.bounded(60);
        for (int error = 0; error < errors && !bank.empty(); ++error) {
            const std::size_t block = random.bounded(static_cast<quint32>(bank.size() / Block + 1));
            const std::size_t place = block * Block + (random.bounded(2) ? 240 + random.bounded(16)
                                                                         : random.bounded(256));
            if (place < bank.size())
                bank[place] = bank::ErrorByte;
        }
        const Bytes expected = byteByByte(bank);
        QCOMPARE(bank::repairBytes(bank), expected);

        bank::RepairCopy pieces;
        Bytes fed;
        for (std::size_t start = 0; start < bank.size();) {
            const std::size_t length =
                std::min<std::size_t>(bank.size() - start, 1 + random.bounded(600u));
            pieces.feed(std::span(bank).subspan(start, length), fed);
            start += length;
        }
        pieces.finish(fed);
        QCOMPARE(fed, expected);
    }
}

// The repair command scans the bank's first bytes and copies the whole from the very views its
// source hands over, whatever their size: those the scan gathers are copied too, none twice.
void TestRepair::repairCommandTakesTheBankInAnySlices_data()
{
    QTest::addColumn<std::size_t>("bankSize");
    QTest::addColumn<std::size_t>("sliceSize");
    const std::size_t whole = bank::ImageSize;
    for (const std::size_t bankSize : {whole, whole + 5000, std::size_t{10000}})
        for (const std::size_t sliceSize :
             {std::size_t{1}, std::size_t{7}, std::size_t{255}, std::size_t{256}, std::size_t{4093},
              whole - 1, whole, whole + 1, std::size_t{1} << 20})
            QTest::addRow("%zu bytes in %zu", bankSize, sliceSize) << bankSize << sliceSize;
}

void TestRepair::repairCommandTakesTheBankInAnySlices()
{
    QFETCH(std::size_t, bankSize);
    QFETCH(std::size_t, sliceSize);
    // Error bytes in the scanned range, at its end and past it, where the bank reaches.
    Bytes bank = fixtures::cleanBank(bankSize);
    for (const std::size_t offset : {std::size_t{300}, std::size_t{301}, std::size_t{9999},
                                     bank::ImageSize - 1, bank::ImageSize, bankSize - 1})
        if (offset < bankSize)
            bank[offset] = bank::ErrorByte;
    SlicedSource source(bank, sliceSize);
    MemorySink sink;
    bank::RepairSession session("b.d10", bank::visibleText);
    const bank::RepairResult repaired = bank::perform(
        *session.repair(session.newList(), bank::outputsFor("b.d10").repaired), source, sink);
    QVERIFY(!repaired.failure);
    QCOMPARE(repaired.errorCount,
             std::optional<int>(bank::scanImage(fixtures::imageOf(bank)).errorCount()));
    QCOMPARE(sink.copy, bank::repairBytes(bank));
}

void TestRepair::commandAsksForEachStep_data()
{
    QTest::addColumn<std::size_t>("bankSize");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QList<int>>("fails");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QString>("ended");
    // Reads of half a scan and a byte: the scan gathers two, the copy starts from both.
    const std::size_t whole = bank::ImageSize + 1000;
    QTest::newRow("clean") << whole << false << QList<int>{} << -1 << QByteArray("RRD") << "";
    QTest::newRow("damaged") << whole << true << QList<int>{} << -1 << QByteArray("RRCWRWRWMD")
                             << "";
    QTest::newRow("shorter than a scan")
        << std::size_t{1000} << true << QList<int>{} << -1 << QByteArray("RRCWRWMD") << "";
    QTest::newRow("empty") << std::size_t{0} << false << QList<int>{} << -1 << QByteArray("RD")
                           << "";
    QTest::newRow("first read fails")
        << whole << true << QList<int>{0} << -1 << QByteArray("RD") << "failed";
    QTest::newRow("create fails") << whole << true << QList<int>{2} << -1 << QByteArray("RRCD")
                                  << "failed";
    QTest::newRow("a write fails")
        << whole << true << QList<int>{5} << -1 << QByteArray("RRCWRWAD") << "failed";
    QTest::newRow("commit fails") << whole << true << QList<int>{8} << -1
                                  << QByteArray("RRCWRWRWMAD") << "failed";
    QTest::newRow("abort fails too")
        << whole << true << QList<int>{3, 4} << -1 << QByteArray("RRCWAD") << "failed";
    QTest::newRow("cancel between two writes")
        << whole << true << QList<int>{} << 3 << QByteArray("RRCWRAD") << "cancelled";
    QTest::newRow("cancel before the copy")
        << whole << true << QList<int>{} << 1 << QByteArray("RRD") << "cancelled";
    QTest::newRow("cancel of a clean bank")
        << whole << false << QList<int>{} << 1 << QByteArray("RRD") << "";
}

void TestRepair::commandAsksForEachStep()
{
    QFETCH(std::size_t, bankSize);
    QFETCH(bool, damaged);
    QFETCH(QList<int>, fails);
    QFETCH(int, cancelAt);
    QFETCH(QByteArray, asked);
    QFETCH(QString, ended);
    Bytes bank = fixtures::cleanBank(bankSize);
    if (damaged)
        bank[300] = bank[bankSize - 1] = bank::ErrorByte;
    bank::RepairSession session("b.d10", bank::visibleText);
    const bank::Output repaired = bank::outputsFor("b.d10").repaired;
    const std::unique_ptr<bank::Command> command = session.repair(session.newList(), repaired);
    const Scripted script = stepped(*command, bank, bank::ImageSize / 2 + 1, fails, cancelAt);
    QCOMPARE(script.asked, asked);
    const bank::RepairResult &result = script.result;
    QCOMPARE(result.failure.has_value(), ended == QLatin1String("failed"));
    QCOMPARE(result.cancelled, ended == QLatin1String("cancelled"));
    if (result.failure)
        QCOMPARE(result.failure->text, std::string("refused"));
    // The scan's count stands once it completed, whatever ended the copy.
    QCOMPARE(result.errorCount.has_value(), !fails.contains(0));
    const bool saved = ended.isEmpty() && damaged;
    QCOMPARE(result.written.size(), std::size_t{saved});
    QCOMPARE(script.committed, saved ? bank::repairBytes(bank) : Bytes{});
}

void TestRepair::runAsksForEachBank_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("inArchive");
    QTest::addColumn<int>("cancelAt");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("where");
    const auto text = [](const std::string &text) {
        return QString::fromStdString(text);
    };
    // Every bank is damaged but "clean.d10"; each is read whole at once, then its end. The run's
    // own output (lower case) holds the others from the first bank to the end.
    QTest::newRow("banks and a file that is none, in the run's order")
        << QStringList{"notes.txt", "clean.d10", "b.d10"} << false << -1
        << QByteArray("cBRKCWRWMCWMBRmD")
        << QStringList{"written", "clean", "skipped: not a .d10 bank file"}
        << text(bank::writtenInPlaceText());
    QTest::newRow("into an archive")
        << QStringList{"b.d10", "clean.d10"} << true << -1 << QByteArray("cBRKCWRWMCWMBRmD")
        << QStringList{"written", "clean"}
        << text(bank::archiveSavedAsText("brindle-fixer-outputs.zip"));
    QTest::newRow("an archive of nothing")
        << QStringList{"clean.d10"} << true << -1 << QByteArray("cBRaD") << QStringList{"clean"}
        << text(bank::nothingToArchiveText());
    QTest::newRow("nothing into a folder")
        << QStringList{"clean.d10"} << false << -1 << QByteArray("cBRmD") << QStringList{"clean"}
        << text(bank::nothingInPlaceText());
    QTest::newRow("cancelled as a bank begins")
        << QStringList{"b.d10", "c.d10", "d.d10"} << true << 12 << QByteArray("cBRKCWRWMCWMBaD")
        << QStringList{"not written: cancelled, so no archive was made", "not started: cancelled",
                       "not started: cancelled"}
        << text(bank::runCancelledText(true));
    QTest::newRow("cancelled between two writes")
        << QStringList{"b.d10", "c.d10"} << false << 5 << QByteArray("cBRKCWRAaD")
        << QStringList{"not written: cancelled", "not started: cancelled"}
        << text(bank::runCancelledText(false));
    // No output lands on a bank or a folder of the run: refused before anything is written.
    QTest::newRow("a copy's name is a bank's")
        << QStringList{"b.d10", "corr-b.d10"} << false << -1 << QByteArray("cBRBRKCWRWMCWMmD")
        << QStringList{"failed", "written"} << text(bank::writtenInPlaceText());
    QTest::newRow("a list's name is a folder's")
        << QStringList{"b.d10", "err-b.txt/c.d10"} << false << -1 << QByteArray("cBRBRKCWRWMCWMmD")
        << QStringList{"failed", "written"} << text(bank::writtenInPlaceText());
    QTest::newRow("unreadable") << QStringList{"?b.d10"} << false << -1 << QByteArray("D")
                                << QStringList{"failed"} << text(bank::noBankText(1));
    QTest::newRow("no files") << QStringList{} << true << -1 << QByteArray("D") << QStringList{}
                              << text(bank::noFilesText());
}

void TestRepair::runAsksForEachBank()
{
    QFETCH(QStringList, files);
    QFETCH(bool, inArchive);
    QFETCH(int, cancelAt);
    QFETCH(QByteArray, asked);
    QFETCH(QStringList, rows);
    QFETCH(QString, where);
    const Bytes damaged = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    const Bytes clean = fixtures::cleanBank();
    std::vector<bank::RunFile> runFiles;
    for (const QString &file : files) {
        bank::RunFile &runFile = runFiles.emplace_back();
        runFile.path = file.toStdString();
        if (runFile.path.starts_with('?')) {
            runFile.path.erase(0, 1);
            runFile.unreadable = "Not readable";
        }
    }
    RunNames names;
    bank::Batch batch(names, true, bank::visibleText);
    bank::RunCommand run(batch, names, runFiles, inArchive);
    QCOMPARE(run.bankCount(), int(std::count_if(files.begin(), files.end(), [](const QString &f) {
                 return f.endsWith(".d10") && !f.startsWith('?');
             })));
    QByteArray seen;
    std::size_t at = 0;
    std::string bankPath;
    while (!run.finished()) {
        const bank::Request request = run.request();
        const char letter = "BRKCWMAD"[static_cast<int>(request.kind)];
        seen += request.isRun ? char(letter - 'A' + 'a') : letter;
        if (static_cast<int>(seen.size()) - 1 == cancelAt)
            run.cancel();
        switch (request.kind) {
        case bank::Request::Kind::Begin:
            bankPath = request.bank;
            at = 0;
            run.done();
            break;
        case bank::Request::Kind::Read: {
            QCOMPARE(request.bank, bankPath);
            const Bytes &bytes = bankPath == "clean.d10" ? clean : damaged;
            run.gave(std::span(bytes).subspan(at), bytes.size());
            at = bytes.size();
            break;
        }
        case bank::Request::Kind::Commit:
            run.committed({});
            break;
        default:
            run.done();
        }
    }
    seen += 'D';
    QCOMPARE(seen, asked);
    QStringList outcomes;
    for (const bank::BatchRow &row : batch.rows()) {
        const std::string text = batch.rowText(row, false);
        outcomes << (row.result == bank::BatchRow::Result::Written  ? QString("written")
                     : row.result == bank::BatchRow::Result::Clean  ? QString("clean")
                     : row.result == bank::BatchRow::Result::Failed ? QString("failed")
                                                                    : QString::fromStdString(text));
    }
    QCOMPARE(outcomes, rows);
    QCOMPARE(QString::fromStdString(run.result().message), where);
    QCOMPARE(run.banksDone(), int(std::count_if(rows.begin(), rows.end(),
                                                [](const QString &r) {
                                                    return r != "not started: cancelled" &&
                                                           !r.startsWith("skipped");
                                                })) -
                                  int(files.filter(QRegularExpression("^\\?")).size()));
    // A refused output is refused before anything of it is written, naming it.
    for (const bank::BatchRow &row : batch.rows())
        if (row.failure && !row.failure->outputPath.empty())
            QVERIFY(row.failure->outputPath == "corr-b.d10" ||
                    row.failure->outputPath == "err-b.txt");
}

void TestRepair::copiesFileThroughSeveralBuffers()
{
    // Over 2 MiB, so the file passes through several read buffers with errors on their seams.
    Bytes bank = fixtures::cleanBank(3 * 1024 * 1024 + 77);
    for (std::size_t offset = 5; offset < bank.size(); offset += 4093)
        bank[offset] = bank::ErrorByte;
    for (std::size_t seam : {std::size_t{1} << 20, std::size_t{2} << 20})
        bank[seam - 1] = bank[seam] = bank::ErrorByte;
    const QString path = m_dir.filePath(QStringLiteral("big.d10"));
    const QString output = m_dir.filePath(QStringLiteral("corr-big.d10"));
    fixtures::writeFile(path, bank);
    fixtures::writeFile(output, Bytes(5 * 1024 * 1024, 7)); // an older, longer copy

    fixtures::repairBank(path);
    QCOMPARE(fixtures::readFile(output), fixtures::asByteArray(bank::repairBytes(bank)));
    QCOMPARE(fixtures::readFile(path), fixtures::asByteArray(bank));
}

void TestRepair::copyFailures_data()
{
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("outputFolder"); // empty: beside the bank
    QTest::addColumn<QString>("inTheWay");     // what stands as corr-bank.d10 beside the bank
    QTest::addColumn<int>("failingCall");      // of write, made to fail with `error`; -1: none
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("code"); // of the input/output error; 0: a stream-style failure
    QTest::addColumn<QString>("text");

    // The bank is read once, by the scan, which names it in its failures.
    QTest::newRow("bank missing")
        << "missing.d10"
        << ""
        << "" << -1 << 0 << 0 << "Cannot open file \"%1/missing.d10\". No such file or directory";
    QTest::newRow("bank's folder missing")
        << "nowhere/b.d10"
        << ""
        << "" << -1 << 0 << 0 << "Cannot open file \"%1/nowhere/b.d10\". No such file or directory";
    QTest::newRow("a file where a folder should be")
        << "bank.d10/x.d10"
        << ""
        << "" << -1 << 0 << 0 << "Cannot open file \"%1/bank.d10/x.d10\". Not a directory";
    QTest::newRow("a folder in the output's way")
        << "bank.d10"
        << ""
        << "folder" << -1 << 0 << 5 << "File access denied";
    QTest::newRow("a FIFO in the output's place") << "bank.d10"
                                                  << ""
                                                  << "fifo" << -1 << 0 << 5 << "File access denied";
    QTest::newRow("output folder missing") << "bank.d10"
                                           << "nowhere"
                                           << "" << -1 << 0 << 2 << "File not found";
    QTest::newRow("disk full") << "bank.d10"
                               << ""
                               << "" << 0 << ENOSPC << 101 << "Disk full";
    QTest::newRow("an error the table does not know")
        << "bank.d10"
        << ""
        << "" << 0 << EIO << EIO << "Input/output error";
}

// Through the repair command's own scan and copy, as the window and the command line run them.
void TestRepair::copyFailures()
{
    QFETCH(QString, bankName);
    QFETCH(QString, outputFolder);
    QFETCH(QString, inTheWay);
    QFETCH(int, failingCall);
    QFETCH(int, error);
    QFETCH(int, code);
    QFETCH(QString, text);
    QTemporaryDir dir;
    fixtures::writeFile(dir.filePath(QStringLiteral("bank.d10")),
                        fixtures::withErrorsAt(fixtures::cleanBank(), {300}));
    const QString output = dir.filePath(QStringLiteral("corr-bank.d10"));
    if (inTheWay == QLatin1String("folder"))
        QDir(dir.path()).mkdir(QStringLiteral("corr-bank.d10"));
    else if (inTheWay == QLatin1String("fifo"))
        QVERIFY(::mkfifo(fixtures::native(output).c_str(), 0600) == 0);
    FaultyFiles faults;
    if (failingCall >= 0)
        faults.failAt(FaultyFiles::Write, failingCall, error);
    try {
        fixtures::repairBank(dir.filePath(bankName),
                             outputFolder.isEmpty() ? QString() : dir.filePath(outputFolder));
        QFAIL("the repair did not fail");
    } catch (const bank::FileFailure &failure) {
        const auto *inOut = dynamic_cast<const bank::InOutError *>(&failure);
        QCOMPARE(inOut ? inOut->code() : 0, code);
        QCOMPARE(QString::fromUtf8(failure.what()), text.arg(dir.path()));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"bank.d10"});
}

void TestRepair::neverOverwritesTheBank()
{
    const QString path = m_dir.filePath(QStringLiteral("linked.d10"));
    const Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(), {300});
    fixtures::writeFile(path, bank);
    const QString output = m_dir.filePath(QStringLiteral("corr-linked.d10"));
    QVERIFY(
        QFile::link(path, output)); // a link in the output's place is replaced, but not this one
    try {
        fixtures::repairBank(path);
        QFAIL("the copy wrote over the bank");
    } catch (const bank::InOutError &failure) {
        QCOMPARE(failure.code(), 5);
    }
    QCOMPARE(fixtures::readFile(path), fixtures::asByteArray(bank));
}

// A copy that failed once the whole bank had been fed (its last write or its name refused)
// leaves nothing of its state to the next repair of the same bank: the second copy is the
// repair of the bank, every filler in its place.
void TestRepair::repairAgainAfterAFailedCopy_data()
{
    QTest::addColumn<int>("failing"); // the operation refused once
    QTest::newRow("the last write") << int(FaultyFiles::Write);
    QTest::newRow("the new name") << int(FaultyFiles::Linkat);
}

void TestRepair::repairAgainAfterAFailedCopy()
{
    QFETCH(int, failing);
    QTemporaryDir dir;
    // Its last block is short and ends with a drop pending, which the end of the copy settles.
    const Bytes bank = fixtures::withErrorsAt(fixtures::cleanBank(30000), {300, 509, 29999});
    const QString path = dir.filePath(QStringLiteral("bank.d10"));
    fixtures::writeFile(path, bank);
    bank::BankFile repair;
    bank::RepairSession session("bank.d10", bank::visibleText);
    const bank::Outputs outputs = bank::outputsFor(fixtures::native(path));
    {
        FaultyFiles faults;
        faults.failAt(static_cast<FaultyFiles::Operation>(failing), 0, EIO);
        QVERIFY(repair.repair(fixtures::native(path), session, {}, outputs.repaired).failure);
        QVERIFY(faults.fired());
    }
    QVERIFY(!repair.repair(fixtures::native(path), session, {}, outputs.repaired).failure);
    QCOMPARE(fixtures::readFile(dir.filePath(QStringLiteral("corr-bank.d10"))),
             fixtures::asByteArray(bank::repairBytes(bank)));
}

QTEST_GUILESS_MAIN(TestRepair)

#include "tst_repair.moc"
