// Every file the programs write is written whole or not at all, under a name that stays in
// its folder: the real executables under a file-size limit, on a disk that fills up, and
// against names and links planted in the race folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "AdminDatabase.h"
#include "CliProcess.h"
#include "DatabaseFileSupport.h"

namespace tarvel::test {
namespace {

const QByteArray kHeader =
    "041207120450012ABCD06142506300006152519051206142506451201 06/14 DOVER   00";
const QString kRaceName = QStringLiteral("04120712.045");
const QString kReportName = QStringLiteral("RBM2ABCD.045");  // serial 15-19, flyer 9-11

// One race with n clocked birds, as the module gives it.
QByteArray raceFile(int arrivals, const QByteArray& header = kHeader) {
    QByteArray out = header + "\r\n";
    for (int i = 0; i < arrivals; ++i)
        out += "AU24ABCD" + QByteArray::number(i).rightJustified(6, '0') + "114223106140\r\n";
    return out;
}

// Every entry, hidden ones and links that lead nowhere too.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System,
                                  QDir::Name);
}

// tarvel-cli on a disk of its own that holds `size` bytes: a tmpfs at mountPoint, mounted
// in a mount namespace of the run's own, so the mount ends with the run, whatever happens.
// seed's files are put on the disk first; what the disk holds afterwards is copied to
// after. nullopt where this system lets no test mount a disk.
std::optional<CliRun> runCliOnSmallDisk(const QString& mountPoint, qint64 size, const QString& seed,
                                        const QString& after, const QStringList& args,
                                        const QMap<QString, QString>& env) {
    const QString script = QStringLiteral(
        "size=$1 mnt=$2 seed=$3 after=$4; shift 4\n"
        "mount -t tmpfs -o size=\"$size\" tmpfs \"$mnt\" || exit 125\n"
        "cp -a \"$seed\"/. \"$mnt\"/ || exit 124\n"
        "\"$@\"; rc=$?\n"
        "cp -a \"$mnt\"/. \"$after\"/\n"
        "exit $rc\n");
    const QStringList probe{"--mount", "--propagation", "private", "sh", "-c",
                            "mount -t tmpfs -o size=4096 tmpfs \"$1\"", "sh", mountPoint};
    if (QProcess::execute(QStringLiteral("unshare"), probe) != 0) return std::nullopt;
    const CliRun run = runProgram(
        QStringLiteral("unshare"),
        QStringList{"--mount", "--propagation", "private", "sh", "-c", script, "sh",
                    QString::number(size), mountPoint, seed, after, QStringLiteral(TARVEL_CLI_PATH)} +
            args,
        env, {});
    if (run.exitCode == 125 || run.exitCode == 124) return std::nullopt;
    return run;
}

struct CliFiles : ::testing::Test {
    QTemporaryDir dir;
    QString home = dir.filePath("home");
    QString trv = dir.filePath("TRV");
    QString race = trv + "/" + kRaceName;
    QString report = trv + "/" + kReportName;

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(trv));
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(home)));
    }
    QMap<QString, QString> env() const { return {{"TARVEL_HOME", home}, {"TARVEL_TRV_DIR", trv}}; }
    CliRun cli(const QStringList& args, std::optional<rlim_t> fileSizeLimit = std::nullopt) {
        return runProgram(QStringLiteral(TARVEL_CLI_PATH), args, env(), {300000, fileSizeLimit});
    }
};

// A 1000-arrival report is 80 KB of text; a 10-arrival report's PDF some 15 KB.
struct WholeOrNothing {
    const char* what;
    int arrivals;
    QStringList extra;  // after "report RACEFILE"
    QString target;     // in the race folder
};

const WholeOrNothing kReportFiles[] = {
    {"report text", 1000, {}, kReportName},
    {"PDF", 10, {"--pdf", "@"}, "report.pdf"},
};

QStringList reportArgs(const WholeOrNothing& c, const QString& folder) {
    QStringList args{"report", folder + "/" + kRaceName};
    for (const QString& a : c.extra) args << (a == "@" ? folder + "/" + c.target : a);
    return args;
}

TEST_F(CliFiles, AReportOverAFileSizeLimitIsRefusedWholeAndTheOldFileStays) {
    for (const WholeOrNothing& c : kReportFiles) {
        SCOPED_TRACE(c.what);
        writeBytes(race, raceFile(c.arrivals));
        const QString target = trv + "/" + c.target;
        writeBytes(report, "the old report\r\n");  // replaced whole where the PDF fails
        writeBytes(target, "the old file\r\n");
        const QStringList before = entriesOf(trv);

        const CliRun run = cli(reportArgs(c, trv), 8192);
        EXPECT_FALSE(run.crashed) << "ended by a signal";
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(target)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("File too large")) << run.err.toStdString();
        EXPECT_EQ(bytesOf(target), "the old file\r\n");
        EXPECT_EQ(entriesOf(trv), before);
        QFile::remove(target);
        QFile::remove(report);
    }
}

TEST_F(CliFiles, AReportOnAFullDiskIsRefusedWholeAndTheOldFileStays) {
    for (const WholeOrNothing& c : kReportFiles) {
        SCOPED_TRACE(c.what);
        QTemporaryDir run;
        const QString seed = run.filePath("seed"), disk = run.filePath("disk"),
                      after = run.filePath("after");
        for (const QString& f : {seed, disk, after}) ASSERT_TRUE(QDir().mkpath(f));
        writeBytes(seed + "/" + kRaceName, raceFile(c.arrivals));
        writeBytes(seed + "/" + c.target, "the old file\r\n");
        // The 1000-arrival race file takes 28 KB of the 64: the report does not fit; the
        // small one leaves more than a text report needs, and less than its PDF.
        const qint64 size = c.arrivals == 1000 ? 64 * 1024 : 16 * 1024;
        const std::optional<CliRun> ran =
            runCliOnSmallDisk(disk, size, seed, after, reportArgs(c, disk), env());
        if (!ran) GTEST_SKIP() << "no disk of its own can be mounted here";
        EXPECT_FALSE(ran->crashed);
        EXPECT_EQ(ran->exitCode, 1) << ran->err.toStdString();
        EXPECT_TRUE(ran->err.contains(disk + "/" + c.target)) << ran->err.toStdString();
        EXPECT_TRUE(ran->err.contains("No space left on device")) << ran->err.toStdString();
        EXPECT_EQ(bytesOf(after + "/" + c.target), "the old file\r\n");
        QStringList left = entriesOf(after);
        left.removeAll(kReportName);  // the PDF's report text file fits
        left.removeAll(c.target);
        EXPECT_EQ(left, QStringList{kRaceName});
    }
}

TEST_F(CliFiles, ABackupOnAFullDiskNamesTheSystemsReason) {
    fillDatabase(DatabasePathFor(home), 40, 100);
    const QByteArray database = bytesOf(DatabasePathFor(home));
    ASSERT_GT(database.size(), 64 * 1024);
    const QString disk = dir.filePath("disk"), after = dir.filePath("after");
    for (const QString& f : {disk, after}) ASSERT_TRUE(QDir().mkpath(f));

    // The backup before the compaction is the first thing written; half a copy fits.
    const std::optional<CliRun> full = runCliOnSmallDisk(
        disk, database.size() * 3 / 2, home, after, {"compact"}, {{"TARVEL_HOME", disk}});
    if (!full) GTEST_SKIP() << "no disk of its own can be mounted here";
    EXPECT_EQ(full->exitCode, 1) << full->err.toStdString();
    EXPECT_TRUE(full->err.contains("No space left on device")) << full->err.toStdString();
    EXPECT_FALSE(full->err.contains("Unknown error")) << full->err.toStdString();
    EXPECT_TRUE(full->err.contains("The database was left as it was.")) << full->err.toStdString();
    EXPECT_EQ(bytesOf(after + "/zevorizovu.mdb"), database);
    QStringList left = entriesOf(after);
    left.removeAll("zevorizovu.mdb.lock");
    EXPECT_EQ(left, QStringList{"zevorizovu.mdb"});
}

TEST_F(CliFiles, ABackupOverAFileSizeLimitIsReportedAndLeavesNothingBehind) {
    fillDatabase(DatabasePathFor(home), 40, 100);
    const QByteArray database = bytesOf(DatabasePathFor(home));
    const CliRun run = cli({"compact"}, database.size() / 2);
    EXPECT_FALSE(run.crashed) << "ended by a signal";
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("File too large")) << run.err.toStdString();
    EXPECT_EQ(bytesOf(DatabasePathFor(home)), database);
    QStringList left = entriesOf(home);
    left.removeAll("zevorizovu.mdb.lock");
    EXPECT_EQ(left, QStringList{"zevorizovu.mdb"});
}

// The report file's name comes from the header: a name that leaves the folder is refused
// as the race file's is, and a link in the report's place is not written through.
TEST_F(CliFiles, TheReportFileStaysInItsFolderAndNoLinkIsFollowed) {
    const QString outside = dir.filePath("precious.txt");
    writeBytes(outside, "precious\r\n");

    // "/ev" as the flyer number, "/../." as serial characters 4-8.
    const QByteArray climbing = kHeader.left(8) + "/ev" + "001" + "/../." + kHeader.mid(19);
    writeBytes(race, raceFile(3, climbing));
    // With a folder "RBM" in the race folder, "RBM/../../ev" names a file beside it.
    ASSERT_TRUE(QDir().mkpath(trv + "/RBM"));
    QStringList before = entriesOf(trv), beforeOutside = entriesOf(dir.path());
    const CliRun refused = cli({"report", race});
    EXPECT_EQ(refused.exitCode, 1) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("Invalid file name - " + trv + "/RBM/../../ev"))
        << refused.err.toStdString();
    EXPECT_EQ(entriesOf(trv), before);
    EXPECT_EQ(entriesOf(dir.path()), beforeOutside);

    // A link planted where the report text file and the PDF go.
    ASSERT_TRUE(QDir(trv).rmdir("RBM"));
    writeBytes(race, raceFile(3));
    const QString pdf = trv + "/report.pdf";
    for (const QStringList& args :
         {QStringList{"report", race}, QStringList{"report", race, "--pdf", pdf}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QString link = args.contains("--pdf") ? pdf : report;
        QFile::remove(report);
        if (link == pdf) writeBytes(report, "the old report\r\n");
        ASSERT_TRUE(QFile::link(outside, link));
        before = entriesOf(trv);
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(link + " could not be written: it is a symbolic link"))
            << run.err.toStdString();
        EXPECT_EQ(bytesOf(outside), "precious\r\n");
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside);
        EXPECT_EQ(entriesOf(trv), before);
        QFile::remove(link);
    }
}

// The program itself: whatever file it writes, a file-size limit must not end it by a
// signal. Its disposition is read from the running process once Qt has begun loading its
// plugins, which the program's main does only after its first line.
TEST(TarvelProgram, IgnoresTheFileSizeSignal) {
    QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_DEBUG_PLUGINS", "1");
    env.insert("TARVEL_HOME", dir.path());
    env.insert("TARVEL_TRV_DIR", dir.filePath("TRV"));
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(TARVEL_GUI_PATH), {});
    ASSERT_TRUE(program.waitForStarted());
    program.setReadChannel(QProcess::StandardError);
    ASSERT_TRUE(program.waitForReadyRead(60000)) << "the program printed nothing";

    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    quint64 ignored = 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:")) ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(ignored & (quint64(1) << (SIGXFSZ - 1))) << std::hex << ignored;
}

}  // namespace
}  // namespace tarvel::test
