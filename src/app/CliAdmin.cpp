/*
 * Lists the clubs, the flyers, one flyer's birds or the liberation points from the program
 * folder's database as console lines. runAdminListing first checks the command word and how many
 * words follow it. It returns -1 for a word it does not know, so another command can be tried.
 * Each branch then opens only the slots it reads and asks the matching store for its records. Any
 * failure is reported through reportedFailure and ends with status 1; success prints the lines and
 * returns 0.
 */
#include "CliAdmin.h"

#include <cstdio>

#include "CliSupport.h"
#include "AdminDatabase.h"
#include "AdminLists.h"
#include "ClubStore.h"
#include "BirdStore.h"
#include "ColourTable.h"
#include "FailureReport.h"
#include "FlyerStore.h"
#include "LiberationStore.h"
#include "Prompts.h"

namespace tarvel {

namespace {

bool opened(AdminDatabase& db, Slot slot, const QString& folder, Prompts& prompts) {
    return openedForCli(db, slot, folder, prompts);
}

}  // namespace

// A DbError tests true only when it holds a failure, so its text is shown only then, and the same
// truth is returned for callers' early returns.
bool reportedFailure(const DbError& e, Prompts& prompts) {
    if (e) prompts.message(failureText(e));
    return bool(e);
}

// The program's own diagnosis when the file cannot be used at all.
bool openedForCli(AdminDatabase& db, Slot slot, const QString& folder, Prompts& prompts) {
    const DbError e = db.OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"));
    if (!e) return true;
    // Errors that getsDatabaseDiagnosis picks for the open case get the full report naming the
    // folder; any other error gets only its text. Both paths return false.
    if (getsDatabaseDiagnosis(e, Diagnosed::OnOpen))
        ReportDatabaseUnavailable(prompts, e.number, folder);
    else
        prompts.message(failureText(e));
    return false;
}

std::optional<Flyer> flyerForCli(AdminDatabase& db, const QString& name, Prompts& prompts) {
    std::optional<Flyer> flyer;
    // A failed look-up has already been reported, so it returns nullopt silently; a successful
    // look-up with no match leaves flyer empty and is said here.
    if (reportedFailure(FlyerStore(db).findByName(name, flyer), prompts)) return std::nullopt;
    if (!flyer) prompts.message(QStringLiteral("No flyer is named \"%1\".").arg(name));
    return flyer;
}

int runAdminListing(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty()) return -1;
    const QString& command = args.first();
    const bool birdsOf = command == QLatin1String("birds");
    const bool known = birdsOf || command == QLatin1String("clubs") ||
                       command == QLatin1String("flyers") ||
                       command == QLatin1String("liberations");
    if (!known) return -1;
    // most counts the command itself: flyers and birds allow one more word, clubs and liberations
    // none. With "flyers Smith x" the size is 3, above 2, so "x" is reported as unexpected.
    const qsizetype most = birdsOf || command == QLatin1String("flyers") ? 2 : 1;
    // Only birds needs its second word; for flyers an absent search comes through args.value(1) as
    // an empty string.
    if (birdsOf && args.size() < 2) return missingArgument(command, QStringLiteral("FLYER NAME"));
    if (args.size() > most) return unexpectedWord(command, args.at(most));

    AdminDatabase db(programFolder);
    if (command == QLatin1String("clubs")) {
        std::vector<Club> clubs;
        if (!opened(db, ClubsSlot, programFolder, prompts) ||
            reportedFailure(ClubStore(db).listAll(clubs), prompts))
            return 1;
        printLines(clubLines(clubs));
    } else if (command == QLatin1String("flyers")) {
        std::vector<FlyerListEntry> flyers;
        if (!opened(db, FlyersSlot, programFolder, prompts) ||
            reportedFailure(FlyerStore(db).list(args.value(1), flyers), prompts))
            return 1;
        printLines(flyerLines(flyers));
    } else if (command == QLatin1String("birds")) {
        const QString name = args.at(1);
        // The birds branch needs both slots: flyers to find the name, birds to list that flyer's
        // birds.
        if (!opened(db, FlyersSlot, programFolder, prompts) ||
            !opened(db, BirdsSlot, programFolder, prompts))
            return 1;
        const std::optional<Flyer> flyer = flyerForCli(db, name, prompts);
        if (!flyer) return 1;
        std::vector<Bird> birds;
        if (reportedFailure(BirdStore(db).birdsOf(flyer->FlyerID, birds), prompts)) return 1;
        const PigeonColourTable colours;
        printLines(birdLines(birds, colours));
    } else {
        std::vector<LiberationPoint> points;
        if (!opened(db, OrteSlot, programFolder, prompts) ||
            reportedFailure(LiberationStore(db).list(points), prompts))
            return 1;
        printLines(orteLines(points));
    }
    return 0;
}

}  // namespace tarvel
