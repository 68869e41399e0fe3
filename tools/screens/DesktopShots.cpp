/*
 * Runs the program's real main window over a SimulatedPort on a ManualClock, with a new
 * administration database in a temporary folder. It saves whole-screen PNGs named prefix-name.png
 * into out. Each window is shown, given time to settle, grabbed, then hidden or closed before the
 * next one. Any failed save clears ok, which becomes the return code, but the remaining shots are
 * still taken.
 */
#include "DesktopShots.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include "AdminDatabase.h"
#include "DatabaseAddress.h"
#include "ClockModel.h"
#include "ProgramContext.h"
#include "QtPrompts.h"
#include "ReportPreview.h"
#include "SettingsStore.h"
#include "SimulatedPort.h"
#include "frmBirdInventory.h"
#include "frmConfig.h"
#include "frmDataTrans.h"
#include "frmMain.h"

using namespace tarvel;

namespace {

// The window manager maps, places and decorates in its own time.
void settle() {
    // A local event loop keeps handling events for a fixed pause, which one processEvents call
    // would not do.
    QEventLoop loop;
    QTimer::singleShot(700, &loop, &QEventLoop::quit);
    loop.exec();
}

bool grabScreen(const QString& file) {
    // Window 0 grabs the whole primary screen, decorations and all.
    return QGuiApplication::primaryScreen()->grabWindow(0).save(file);
}

ReportView sampleReport() {
    ReportView v;
    v.race = QStringLiteral("01");
    v.lblRaceNum = QStringLiteral("Race");
    v.txtRaceDate = QStringLiteral("04/12");
    v.txtLiberationPoint = QStringLiteral("SPRINGFIELD");
    v.txtConcourse = QStringLiteral("0000");
    v.txtCombine = QStringLiteral("00");
    v.txtClubNo = QStringLiteral("1");
    v.txtFlyerNo = QStringLiteral("1");
    v.txtRBMSN = QStringLiteral("1223629");
    for (int i = 0; i < 8; ++i)
        v.arrivals << ReportArrival{i + 1, QStringLiteral("ANDERSEN K"),
                                    QStringLiteral("AU24ARPU%1").arg(123 + i, 6, 10, QLatin1Char('0')),
                                    QStringLiteral("07:%1:02").arg(15 + i), QStringLiteral("04/12")};
    return v;
}

}  // namespace

int desktopShots(const QDir& out, const QString& prefix, const QString& server) {
    // The dialogs' titles, as in the program.
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QTemporaryDir folder;
    // A true result from createAdminDatabase is taken as failure, and no shots are made.
    if (createAdminDatabase(DatabasePathFor(folder.path()))) return 1;
    chooseDatabaseForProcess(server);
    SettingsStore settings(folder.filePath(QStringLiteral("Tarvel.ini")));
    ManualClock clock;
    sim::ClockModel model;
    sim::SimulatedPort port(model, clock);
    QtPrompts prompts;
    ProgramContext context(settings, port, prompts, clock, folder.path(),
                           [](const QString&) { return false; });
    frmMain main(context);
    prompts.setParent(&main);
    main.show();
    settle();
    bool ok = true;
    const auto shot = [&](const char* name) {
        // The grab comes before && ok, so shots after a failed one are still taken.
        ok = grabScreen(out.filePath(prefix + QStringLiteral("-") + QLatin1String(name) +
                                     QStringLiteral(".png"))) &&
             ok;
    };

    main.BirdList->trigger();
    settle();
    // message() blocks in its modal box, so this timer is set beforehand. It takes the shot while
    // the box is up, then accepts the box so that message() returns.
    QTimer::singleShot(1000, [&] {
        shot("message");
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    prompts.message(QStringLiteral("No birds selected, please make a selection."));

    // As a send shows it: the bird window's own progress window, 5 of 12 birds sent.
    auto* progress = new frmDataTrans(main.birdWindow());
    progress->show();
    progress->setCountText(QStringLiteral("5 Birds Transferred"));
    progress->setProgress(5, 12);
    settle();
    shot("progress");
    progress->hide();

    frmPreview preview;
    preview.showText(previewText(sampleReport()));
    settle();
    shot("preview");
    preview.close();

    // The set-up window names the database in use: the file, or the club's server.
    main.config().show();
    settle();
    shot("setup");
    // 1 if any screenshot could not be saved.
    return ok ? 0 : 1;
}
