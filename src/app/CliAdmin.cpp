#include "CliAdmin.h"

#include <cstdio>

#include "CliSupport.h"
#include "AdminDatabase.h"
#include "AdminLists.h"
#include "ColourTable.h"
#include "LiberationStore.h"
#include "Prompts.h"

namespace tarvel {

namespace {

bool opened(AdminDatabase& db, Slot slot, const QString& folder, Prompts& prompts) {
    return openedForCli(db, slot, folder, prompts);
}

bool reported(const DbError& e, Prompts& prompts) {
    if (e) prompts.message(e.description + QStringLiteral(" #:") + QString::number(e.number));
    return bool(e);
}

}  // namespace

// The program's own diagnosis when the file cannot be used at all.
bool openedForCli(AdminDatabase& db, Slot slot, const QString& folder, Prompts& prompts) {
    const DbError e = db.OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"));
    if (!e) return true;
    if (e.number == kFileNotFound || e.number == kWrongPassword || e.number == kCannotWrite)
        ReportDatabaseUnavailable(prompts, e.number, folder);
    else
        prompts.message(e.description + QStringLiteral(" #:") + QString::number(e.number));
    return false;
}

int runAdminListing(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty()) return -1;
    const QString& command = args.first();
    const bool known = (command == QLatin1String("clubs") && args.size() == 1) ||
                       (command == QLatin1String("flyers") && args.size() <= 2) ||
                       (command == QLatin1String("birds") && args.size() == 2) ||
                       (command == QLatin1String("liberations") && args.size() == 1);
    if (!known) return -1;

    AdminDatabase db(programFolder);
    if (command == QLatin1String("clubs")) {
        if (!opened(db, ClubsSlot, programFolder, prompts) || reported(selectClubs(db, {}), prompts))
            return 1;
        printLines(clubLines(db.recordSet(ClubsSlot)));
    } else if (command == QLatin1String("flyers")) {
        const QString search = args.value(1);
        if (!opened(db, FlyersSlot, programFolder, prompts) ||
            reported(selectFlyers(db, search), prompts))
            return 1;
        printLines(flyerLines(db.recordSet(FlyersSlot)));
    } else if (command == QLatin1String("birds")) {
        const QString name = args.at(1);
        if (!opened(db, FlyersSlot, programFolder, prompts) ||
            !opened(db, BirdsSlot, programFolder, prompts))
            return 1;
        RecordSet& flyers = db.recordSet(FlyersSlot);
        if (reported(flyers.open(QStringLiteral("flyerlist"),
                                 Condition::nameEquals(QStringLiteral("Name"), name)),
                     prompts))
            return 1;
        if (flyers.count() == 0) {
            prompts.message(QStringLiteral("No flyer is named \"%1\".").arg(name));
            return 1;
        }
        flyers.moveFirst();
        if (reported(selectBirdsOf(db, flyers.value("FlyerID").toLongLong()), prompts)) return 1;
        const PigeonColourTable colours;
        printLines(birdLines(db.recordSet(BirdsSlot), colours));
    } else {
        std::vector<LiberationPoint> points;
        if (!opened(db, OrteSlot, programFolder, prompts) ||
            reported(LiberationStore(db).list(points), prompts))
            return 1;
        printLines(orteLines(points));
    }
    return 0;
}

}  // namespace tarvel
