// Saves the set-up window and each administration window, filled with sample data, as a PNG file in the
// folder given (default: the current folder). Run it under xvfb-run to see the
// fonts and metrics of a real display:
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bin/tarvel-screens shots/ [DOS-FOLDER [RACE-FILE]]
// A folder of DOS club files adds the import window with its first file chosen, and a
// race file after it the report window. The race result and lofts-and-sites windows show
// a race of three lofts made here. With --desktop FOLDER [PREFIX [SERVER]] it takes whole-screen
// shots instead (DesktopShots.h).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

#include "AdminContext.h"
#include "AdminDatabase.h"
#include "ColourTable.h"
#include "DatabaseBackups.h"
#include "DesktopShots.h"
#include "ScriptedPrompts.h"
#include "frmBirdInventory.h"
#include "frmClubData.h"
#include "frmFlyerList.h"
#include "frmImportFiles.h"
#include "frmLiberations.h"
#include "PositionStore.h"
#include "ResultPage.h"
#include "frmLoftsAndSites.h"
#include "frmRaceResults.h"
#include "frmRaceform.h"
#include "frmRacefiles.h"
#include "frmRestoreBackup.h"
#include "frmConfig.h"
#include "QtSerialPort.h"
#include "SettingsStore.h"

using namespace tarvel;

namespace {

bool fill(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(path);
    if (!db.open()) return false;
    QSqlQuery q(db);
    const QStringList steps = {
        "INSERT INTO clubs(ClubID, ClubName) VALUES (1,'Northside Racing Club'),(12,'O''Brien Lofts'),"
        "(1234,'Long Number Combine')",
        "INSERT INTO flyerlist(ClubID, Name, Address, CityStateZip, email, Phone) VALUES "
        "(1,'ANDERSEN K','12 Mill Road','Springfield IL 62701','ka@example.org','555-0101'),"
        "(12,'O''NEIL P & SON','4 Quay St','Portland OR 97201','','555-0199'),"
        "(1,'ØSTER LOFT','1 Fjord Way','Duluth MN 55802','','')",
        "INSERT INTO birds(BirdFlyerID, NatOrg, HatchYr, clubletters, bnumber, sex, elecnumber, color, type) VALUES "
        "(1,'AU','24','ARPU','000123','C','0000000000',' ','0'),"
        "(1,'AU','24','  NR','004567','H','1234567890','[','1'),"
        "(1,'IF','23',' ABC','012345','C','0987654321','A','1'),"
        "(1,'US','25','NSRC','999999','H','0000000000','B','0')",
        "INSERT INTO orte(racenum, racedate, racename, racetype) VALUES "
        "('01','0412','SPRINGFIELD','0'),('02','0419','CARBONDALE','0'),"
        "('00','0426','TRAINING TOSS','1'),('15','0503','MEMPHIS TN','0')",
    };
    bool ok = true;
    for (const QString& s : steps)
        if (!q.exec(s)) {
            QTextStream(stderr) << q.lastError().text() << "\n";
            ok = false;
        }
    db.close();
    return ok;
}

template <class Window>
bool save(AdminContext& context, const QString& file) {
    auto* w = new Window(context);
    if (!w->Form_Load()) return false;
    w->show();
    // A record shown, as after the user picked the first entry.
    if (auto* list = w->template findChild<QListWidget*>(); list && list->count() > 0)
        list->setCurrentRow(0);
    QApplication::processEvents();
    const bool ok = w->grab().save(file);
    w->close();
    QApplication::processEvents();
    return ok;
}

// The race file browser over a folder of race files: two races, a training toss and
// files it must not list.
// The set-up window as on first start: the default settings, port 1.
bool saveConfig(const QString& file) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("Tarvel.ini")));
    QtSerialPort port(settings);
    ScriptedPrompts prompts;
    frmConfig w(settings, port, prompts);
    w.LoadSettings();
    w.show();
    QApplication::processEvents();
    return w.grab().save(file);
}

bool saveRaceFiles(const QString& file) {
    QTemporaryDir trv;
    const QByteArray race = "1234567801200000000012312400630000000000000000000000000000000000000000\r\n";
    QByteArray training = race;
    training[44] = '*';
    const QList<std::pair<QString, QByteArray>> files = {
        {"12345678.012", race}, {"04132401.012", race}, {"12345678.015", training},
        {"RBM00001.012", race}, {"notes.txt", "x"}, {"Z1234567.001", race}};
    for (const auto& [name, text] : files) {
        QFile f(trv.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    }
    QString chosen;
    auto* w = new frmRacefiles(chosen, trv.path() + QLatin1Char('/'));
    w->Form_Load();
    w->show();
    QApplication::processEvents();
    const bool ok = w->grab().save(file);
    w->close();
    delete w;
    return ok;
}

// Race 3 from MIDDLETN to the three sample lofts, one clock 46 s fast at the knock-off
// and one never knocked off; the result window computed, the positions window beside it,
// and the printed result as a PDF.
bool saveRaceResult(AdminDatabase& db, const QString& programFolder, const QDir& out) {
    PositionStore positions(db);
    std::vector<LoftPosition> lofts;
    if (db.OpenAdminDatabase(FlyersSlot, QStringLiteral("screens")) || positions.listLofts(lofts) ||
        lofts.size() < 3)
        return false;
    const QList<std::pair<const char*, const char*>> where = {
        {"51:13:09.8N", "4 24 09.0 E"}, {"50.95", "4.1"}, {"51:30:00.0N", "3 55 00.0 E"}};
    for (size_t i = 0; i < 3; ++i)
        if (positions.setLoft(lofts[i].FlyerID, *parsePosition(where[int(i)].first, where[int(i)].second, nullptr)))
            return false;
    if (positions.setSite(QStringLiteral("MIDDLETN"), *parsePosition("49:50:00.0N", "4 12 30.0 E", nullptr)))
        return false;
    QTemporaryDir trv;
    auto header = [](const char* club, const char* flyer, const char* clock) {
        return QByteArray("1234") + "05" + club + flyer + "00012345" + "051425050000" + "051425200000" + clock +
               "03 05/14 MIDDLETN00";
    };
    const QList<std::pair<QString, QList<QByteArray>>> files = {
        {"00000001.003", {header("01", "001", "051425200000"), "AU25ARPU00012300902170514",
                          "AU25ARPU00012400913450514", "AU25ARPU00012500000000000"}},
        {"00000002.003", {header("12", "002", "051425200046"), "AU25NR  00456700855020514",
                          "AU24NR  00456800923310514"}},
        {"00000003.003", {header("01", "003", "000000000000") .replace(31, 24, QByteArray(24, '0')),
                          "AU25ABC 01234501012040514", "AU25ABC 01234600649590514"}}};
    for (const auto& [name, lines] : files) {
        QFile f(trv.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) return false;
        for (const QByteArray& l : lines) f.write(l + "\r\n");
    }
    ScriptedPrompts prompts;
    auto* w = new frmRaceResults(programFolder, trv.path(), prompts);
    if (!w->Form_Load()) return false;
    w->show();
    w->cmdCompute_Click();
    QApplication::processEvents();
    bool ok = w->result() && w->grab().save(out.filePath("raceresults.png"));
    ok = ok && writeResultPdf(out.filePath("raceresult.pdf"), *w->result()).isEmpty();
    w->cmdLofts_Click();
    if (frmLoftsAndSites* lofts = w->loftsWindow()) {
        QApplication::processEvents();
        ok = lofts->grab().save(out.filePath("loftsandsites.png")) && ok;
    } else {
        ok = false;
    }
    w->close();
    delete w;
    db.closeSlot(FlyersSlot);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 2 && QByteArray(argv[1]) == "--desktop") {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        return desktopShots(QDir(QString::fromLocal8Bit(argv[2])),
                            argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("desktop"),
                            argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString());
    }
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QDir().mkpath(out.path());
    QTemporaryDir folder;
    const QString path = DatabasePathFor(folder.path());
    if (createAdminDatabase(path) || !fill(path)) {
        std::fputs("cannot make the sample database\n", stderr);
        return 1;
    }
    AdminDatabase db(folder.path());
    ScriptedPrompts prompts;
    PigeonColourTable colours;
    AdminContext context{db, prompts, colours, [] { return QStringLiteral("AU"); }};
    bool ok = save<frmClubData>(context, out.filePath("club.png"));
    ok = save<frmFlyerList>(context, out.filePath("flyers.png")) && ok;
    ok = save<frmBirdInventory>(context, out.filePath("birds.png")) && ok;
    ok = save<frmLiberations>(context, out.filePath("liberations.png")) && ok;
    ok = saveRaceFiles(out.filePath("racefiles.png")) && ok;
    ok = saveConfig(out.filePath("config.png")) && ok;
    ok = saveRaceResult(db, folder.path(), out) && ok;
    {
        // Two backups, as after an import and a compaction on the same day.
        const QDateTime morning(QDate(2025, 4, 12), QTime(9, 15, 2));
        ok = !backupDatabase(DatabaseFile(path), nullptr, morning) && ok;
        ok = !backupDatabase(DatabaseFile(path), nullptr, morning.addSecs(3 * 3600 + 40)) && ok;
        auto* w =
            new frmRestoreBackup(DatabaseFile(path), [](const DatabaseBackup&) { return false; });
        w->Form_Load();
        w->show();
        QApplication::processEvents();
        ok = w->grab().save(out.filePath("restore.png")) && ok;
        w->close();
    }
    if (argc > 3) {
        // A race file: the report window over its first race.
        auto* w = new frmRaceform(QString::fromLocal8Bit(argv[3]), folder.path(), prompts);
        if (w->Form_Load()) {
            w->show();
            QApplication::processEvents();
            ok = w->grab().save(out.filePath("report.png")) && ok;
        }
        w->close();
    }
    if (argc > 2) {
        // A folder of DOS club files: the import window with the first file chosen.
        auto* w = new frmImportFiles(context);
        w->startFolder = QString::fromLocal8Bit(argv[2]);
        if (w->Form_Load()) {
            w->show();
            if (w->lstAdminFiles->count() > 0) {
                w->lstAdminFiles->setCurrentRow(0);
                emit w->lstAdminFiles->itemClicked(w->lstAdminFiles->item(0));
            }
            QApplication::processEvents();
            ok = w->grab().save(out.filePath("import.png")) && ok;
        }
        w->close();
    }
    return ok ? 0 : 1;
}
