// The Options menu's database maintenance in the running main window: Compact Database
// and Repair Database with their progress and messages, and Restore Backup….
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "AdminTestSupport.h"
#include "ClockModel.h"
#include "DatabaseCommands.h"
#include "DatabaseFileSupport.h"
#include "ProgramContext.h"
#include "Progress.h"
#include "ShellTestSupport.h"
#include "SimulatedPort.h"
#include "frmClubData.h"
#include "frmDataTrans.h"
#include "frmFlyerList.h"
#include "frmLiberations.h"
#include "frmMain.h"
#include "frmRestoreBackup.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << "{";
    for (const QString& s : l) *os << " \"" << s.toStdString() << "\"";
    *os << " }";
}
QT_END_NAMESPACE

namespace tarvel::test {
namespace {

const QString kAlreadyOpen =
    "Database already open!\r\nPlease close all data entry forms and try again.";

// The program with a clock whose module answers, so that start-up opens the database.
struct Program : ::testing::Test {
    ShellFolders f;
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port{model, clock};
    std::unique_ptr<ProgramContext> ctx;
    std::unique_ptr<frmMain> main;

    QString path() const { return f.dir.filePath("zevorizovu.mdb"); }
    QString inFolder(const QString& name) const { return f.dir.filePath(name); }
    void start() {
        ctx = std::make_unique<ProgramContext>(f.settings, port, f.prompts, clock, f.dir.path(),
                                               ProgramContext::HelpOpener{});
        main = std::make_unique<frmMain>(*ctx);
        main->show();
    }
    QStringList backupNames() const {
        QStringList names;
        for (const DatabaseBackup& b : listBackups(DatabaseFile(path())))
            names << QFileInfo(b.path).fileName();
        return names;
    }
    frmDataTrans* progress() const { return main->findChild<frmDataTrans*>(); }
    QStringList takePrompts() {
        const QStringList t = f.prompts.texts();
        f.prompts.clear();
        return t;
    }
    void closeAndDelete(QWidget* w) {
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(Program, CompactWithADataWindowOpenIsRefusedAndTheFileLeftAsItWas) {
    ASSERT_FALSE(createAdminDatabase(path()));
    fillDatabase(path(), 5, 20);
    start();
    ASSERT_TRUE(ctx->database.isOpen(ClubsSlot));  // the main window's own connection
    takePrompts();
    auto refused = [&](const char* window) {
        SCOPED_TRACE(window);
        const QByteArray bytes = bytesOf(path());
        const QStringList backups = backupNames();
        main->mnuCompactDatabase->trigger();
        ASSERT_EQ(f.prompts.prompts().size(), 1u);
        const Prompt p = f.prompts.prompts().front();
        EXPECT_EQ(p.text, kAlreadyOpen);
        EXPECT_EQ(p.title, "");
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        takePrompts();
        EXPECT_EQ(bytesOf(path()), bytes);
        EXPECT_EQ(backupNames(), backups);
        EXPECT_FALSE(QFile::exists(inFolder(kCompactWorkFile)));
        ASSERT_NE(progress(), nullptr);
        EXPECT_FALSE(progress()->isVisible());
    };

    // The liberation window holds a slot of its own beside the main window's connection.
    main->liberationdata->trigger();
    refused("liberation window");
    closeAndDelete(main->liberationWindow());

    // The main window's own connection steps aside for the compaction and comes back.
    const QByteArray before = bytesOf(path());
    main->mnuCompactDatabase->trigger();
    EXPECT_EQ(takePrompts(), QStringList());
    ASSERT_EQ(backupNames().size(), 1);
    EXPECT_EQ(bytesOf(listBackups(DatabaseFile(path())).first().path), before);
    EXPECT_FALSE(QFile::exists(inFolder(kCompactWorkFile)));
    EXPECT_FALSE(checkDatabaseFile(path()));
    EXPECT_EQ(progress()->lblDataTrans->text(), "Please wait...");
    EXPECT_EQ(progress()->lblBirdsTransferred->text(), "Compacting Database");
    EXPECT_FALSE(progress()->isVisible());
    EXPECT_TRUE(ctx->database.isOpen(ClubsSlot));
    EXPECT_EQ(ctx->database.workspaceName(ClubsSlot), "vbclubdata");

    main->clubdata->trigger();
    refused("club window");
    closeAndDelete(main->clubWindow());
    main->FlyerData->trigger();
    refused("flyer window");
    closeAndDelete(main->flyerWindow());
    main->BirdList->trigger();
    refused("bird window");
}

TEST_F(Program, AnotherProgramHoldingTheFileAlsoStopsTheCompaction) {
    ASSERT_FALSE(createAdminDatabase(path()));
    start();
    const QByteArray bytes = bytesOf(path());
    {
        AdminDatabase other(f.dir.path());
        ASSERT_FALSE(other.OpenAdminDatabase(BirdsSlot, "vbdemoworkspace"));
        main->mnuCompactDatabase->trigger();
        EXPECT_EQ(takePrompts(), QStringList{kAlreadyOpen});
        EXPECT_EQ(bytesOf(path()), bytes);
    }
    main->mnuCompactDatabase->trigger();
    EXPECT_EQ(takePrompts(), QStringList());
    EXPECT_TRUE(ctx->database.isOpen(ClubsSlot));
}

TEST_F(Program, RepairOfADamagedFileSaysWhatCameBackAndThenCompacts) {
    ASSERT_FALSE(createAdminDatabase(path()));
    fillDatabase(path(), 40, 100);
    const QList<Page> leaves = pagesOf(path(), "birds", "leaf");
    ASSERT_GE(leaves.size(), 20);
    overwritePage(path(), leaves.at(12).number);
    const QByteArray damaged = bytesOf(path());
    start();
    takePrompts();

    main->mnuRepairDatabase->trigger();
    const QList<DatabaseBackup> backups = listBackups(DatabaseFile(path()));
    ASSERT_EQ(backups.size(), 2);  // the damaged file, then the repaired one before compaction
    const QString damagedCopy = QFileInfo(backups.last().path).fileName();
    EXPECT_EQ(bytesOf(backups.last().path), damaged);
    const qint64 lost = leaves.at(12).cells;
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    const Prompt p = f.prompts.prompts().front();
    EXPECT_EQ(p.text, "The database was damaged and has been repaired.\r\n" +
                          QString::number(2 + 40 + 4000 + 2 - lost) + " rows recovered, " +
                          QString::number(lost) + " rows lost.\r\nThe damaged file is kept as " +
                          damagedCopy + ".");
    EXPECT_EQ(p.title, "Repair Database");
    // The bar ended at the rows read back of the rows the file's indexes listed.
    EXPECT_EQ(progress()->barProgress->maximum(), 2 + 40 + 4000 + 2);
    EXPECT_EQ(progress()->barProgress->value(), 2 + 40 + 4000 + 2 - lost);
    EXPECT_FALSE(checkDatabaseFile(path()));
    EXPECT_EQ(RawFile(path()).value("SELECT count(*) FROM birds").toLongLong(), 4000 - lost);
    EXPECT_EQ(progress()->lblBirdsTransferred->text(), "Compacting Database");
    EXPECT_TRUE(ctx->database.isOpen(ClubsSlot));
}

// Each call the progress window gets, in order.
class RecordingProgress final : public Progress {
  public:
    void show() override { calls << "show"; }
    void setDataText(const QString& t) override { calls << "data " + t; }
    void setCountText(const QString& t) override { calls << "count " + t; }
    void repaint() override { calls << "repaint"; }
    void hide() override { calls << "hide"; }
    QStringList calls;
};

TEST_F(Program, RepairShowsItsProgressThenTheCompactionsAndFailuresTheirReason) {
    ASSERT_FALSE(createAdminDatabase(path()));
    RecordingProgress progress;
    // A whole file goes straight on to the compaction.
    EXPECT_TRUE(RepairDatabase(DatabaseFile(path()), f.prompts, progress));
    EXPECT_EQ(progress.calls,
              (QStringList{"show", "data Please wait...", "count Repairing database", "repaint",
                           "hide", "show", "data Please wait...", "count Compacting Database",
                           "repaint", "hide"}));
    EXPECT_EQ(takePrompts(), QStringList());

    // A file whose header is gone: its reason, and no compaction.
    overwritePage(path(), 1);
    progress.calls.clear();
    EXPECT_FALSE(RepairDatabase(DatabaseFile(path()), f.prompts, progress));
    EXPECT_EQ(progress.calls, (QStringList{"show", "data Please wait...",
                                           "count Repairing database", "repaint", "hide"}));
    const QStringList shown = takePrompts();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().startsWith("'" + path() + "' cannot be read at all: "))
        << shown.first().toStdString();

    // A compaction that fails for another reason than an open file says why.
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath("zevorizovu.mdb");
    RawFile(foreign).exec("CREATE TABLE clubs (ClubID INTEGER PRIMARY KEY)");
    EXPECT_FALSE(CompactDatabase(DatabaseFile(foreign), f.prompts, progress));
    EXPECT_EQ(takePrompts(), QStringList{"'" + foreign +
                                         "' is not a Tarvel administration database.\r\n"
                                         "The database was left as it was."});
}

TEST_F(Program, RestoreBackupListsTheBackupsAndRestoresThePickedOneAfterAsking) {
    ASSERT_FALSE(createAdminDatabase(path()));
    auto addClub = [&](const char* name) {
        RawFile(path()).exec("INSERT INTO clubs (ClubName) VALUES (?)", {QString(name)});
    };
    addClub("First");
    ASSERT_FALSE(backupDatabase(DatabaseFile(path()), nullptr,
                                QDateTime(QDate(2025, 6, 1), QTime(9, 0, 0))));
    addClub("Second");
    ASSERT_FALSE(backupDatabase(DatabaseFile(path()), nullptr,
                                QDateTime(QDate(2025, 6, 2), QTime(10, 30, 15))));
    addClub("Third");
    start();

    main->mnuRestoreBackup->trigger();
    frmRestoreBackup* window = main->restoreWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Restore Backup");
    QStringList items;
    for (int i = 0; i < window->lstBackups->count(); ++i)
        items << window->lstBackups->item(i)->text();
    EXPECT_EQ(items, (QStringList{"2025-06-02 10:30:15  zevorizovu-2025-06-02-103015.mdb",
                                  "2025-06-01 09:00:00  zevorizovu-2025-06-01-090000.mdb"}));
    EXPECT_EQ(window->lstBackups->currentRow(), 0);

    // With a data window open the restore is refused like the compaction.
    main->clubdata->trigger();
    takePrompts();
    window->lstBackups->setCurrentRow(1);
    f.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(window->cmdRestore, Qt::LeftButton);
    EXPECT_EQ(takePrompts(), (QStringList{"Restore the database from the backup of 2025-06-01 "
                                          "09:00:00?\r\nThe database as it is now is kept as a "
                                          "backup first.",
                                          kAlreadyOpen}));
    closeAndDelete(main->clubWindow());
    const QByteArray current = bytesOf(path());

    // No leaves everything as it was.
    f.prompts.queueAnswer(PromptAnswer::No);
    QTest::mouseClick(window->cmdRestore, Qt::LeftButton);
    ASSERT_EQ(f.prompts.prompts().size(), 1u);
    const Prompt question = f.prompts.prompts().front();
    EXPECT_EQ(question.title, "Restore Backup");
    EXPECT_EQ(question.icon, PromptIcon::Question);
    EXPECT_EQ(question.buttons, PromptButtons::YesNo);
    EXPECT_EQ(question.defaultAnswer, PromptAnswer::No);
    takePrompts();
    EXPECT_EQ(bytesOf(path()), current);
    EXPECT_EQ(window->lstBackups->currentRow(), 1);

    f.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(window->cmdRestore, Qt::LeftButton);
    EXPECT_EQ(takePrompts(),
              (QStringList{"Restore the database from the backup of 2025-06-01 09:00:00?\r\nThe "
                           "database as it is now is kept as a backup first.",
                           "The database was restored from the backup of 2025-06-01 09:00:00."}));
    EXPECT_EQ(RawFile(path()).rows("SELECT ClubName FROM clubs ORDER BY ClubID"),
              QStringList{"First"});
    const QList<DatabaseBackup> backups = listBackups(DatabaseFile(path()));
    ASSERT_EQ(backups.size(), 3);
    EXPECT_EQ(bytesOf(backups.first().path), current);  // the database as it was, kept
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->restoreWindow(), nullptr);
}

TEST_F(Program, ABackupMakesADatabaseUsableThatWasMissingAtStartUp) {
    {
        QTemporaryDir made;
        const QString db = made.filePath("zevorizovu.mdb");
        ASSERT_FALSE(createAdminDatabase(db));
        ASSERT_TRUE(QFile::copy(db, inFolder("zevorizovu-2025-07-01-120000.mdb")));
    }
    start();
    ASSERT_EQ(takePrompts().size(), 1);  // the database diagnosis
    ASSERT_FALSE(main->databaseAvailable());
    EXPECT_FALSE(main->mnuAdmin->menuAction()->isEnabled());

    main->mnuRestoreBackup->trigger();
    f.prompts.queueAnswer(PromptAnswer::Yes);
    QTest::mouseClick(main->restoreWindow()->cmdRestore, Qt::LeftButton);
    EXPECT_EQ(takePrompts().size(), 2);
    EXPECT_FALSE(checkDatabaseFile(path()));
    EXPECT_TRUE(main->databaseAvailable());
    EXPECT_TRUE(main->mnuAdmin->menuAction()->isEnabled());
    EXPECT_TRUE(main->mnuCompactDatabase->isEnabled());
}

TEST_F(Program, WithoutBackupsTheListSaysSoAndNothingCanBeRestored) {
    ASSERT_FALSE(createAdminDatabase(path()));
    start();
    main->mnuRestoreBackup->trigger();
    frmRestoreBackup* window = main->restoreWindow();
    ASSERT_EQ(window->lstBackups->count(), 1);
    EXPECT_EQ(window->lstBackups->item(0)->text(), "No backups available");
    EXPECT_FALSE(window->lstBackups->isEnabled());
    EXPECT_FALSE(window->cmdRestore->isEnabled());
}

// Copy Database to Server… asks the server's address and copies the program's file into it;
// an answer that names no server copies nothing.
TEST_F(Program, CopyToServerCopiesTheFileIntoTheServerItIsGiven) {
    ServerTestDatabase server;
    if (!server.create()) {
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        GTEST_SKIP() << server.why().toStdString();
    }
    ASSERT_FALSE(createAdminDatabase(path()));
    fillDatabase(path(), 5, 20);  // 2 clubs, 5 flyers, 100 birds, 2 liberation points
    start();
    ASSERT_TRUE(main->mnuCopyToServer->isEnabled());
    f.prompts.queueInput(QStringLiteral("club.mdb"));
    main->mnuCopyToServer->trigger();
    const QString asked =
        "Every row of the club's database is copied into the empty database of a PostgreSQL "
        "server. The server's address (postgresql://host/database?user=NAME):";
    EXPECT_EQ(takePrompts(),
              QStringList({asked, "'club.mdb' is not a server's postgresql:// address."}));

    f.prompts.queueInput(server.uri());
    main->mnuCopyToServer->trigger();
    EXPECT_EQ(takePrompts(),
              QStringList({asked, QStringLiteral("The database, 109 rows, was copied to '%1'.\r\n"
                                                 "Every PC whose settings say Server=%1 in their "
                                                 "[Database] section uses it from its next start.")
                                      .arg(server.uri())}));
    const QStringList columns{"BirdFlyerID", "bnumber", "elecnumber"};
    EXPECT_EQ(storedRows(server.address(), "birds", columns),
              storedRows(DatabaseAddress::file(path()), "birds", columns));
    EXPECT_EQ(storedRows(server.address(), "birds", columns).size(), 100);
}

TEST_F(Program, OnTheServerCompactIsTheServersAndNothingIsCopiedRepairedOrRestored) {
    ServerTestDatabase server;
    if (!server.create()) {
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        GTEST_SKIP() << server.why().toStdString();
    }
    chooseDatabaseForProcess(server.uri());
    start();
    chooseDatabaseForProcess(QString());
    EXPECT_TRUE(main->databaseAvailable());
    EXPECT_FALSE(main->mnuCopyToServer->isEnabled());
    // Repair and restore are the server administrator's, and say so.
    for (QAction* a : {main->mnuRepairDatabase, main->mnuRestoreBackup}) {
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_EQ(a->toolTip(), "The database on the server '" + server.uri() +
                                    "' is repaired, backed up and restored by the server's "
                                    "administrator.");
    }
    // Compact is the server's own maintenance of our tables, and touches no file.
    // (The settings file there remembers where the progress window was.)
    const QStringList filesBefore = QDir(f.dir.path()).entryList({"*.mdb*"}, QDir::Files);
    ASSERT_TRUE(main->mnuCompactDatabase->isEnabled());
    main->mnuCompactDatabase->trigger();
    EXPECT_EQ(takePrompts(), QStringList());
    EXPECT_EQ(progress()->lblBirdsTransferred->text(), "Compacting Database");
    EXPECT_EQ(QDir(f.dir.path()).entryList({"*.mdb*"}, QDir::Files), filesBefore);
}

}  // namespace
}  // namespace tarvel::test
