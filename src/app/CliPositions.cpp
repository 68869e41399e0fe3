/*
 * Runs tarvel-cli's position commands: two store a coordinate pair for a flyer's loft or a named
 * release site, and two list the stored ones. The number of words is checked before the database
 * is opened, and the flyers slot is opened through openedForCli. PositionStore then does the
 * reading and writing. Coordinates are parsed by parsePosition, and every stored or listed
 * position is printed by positionLine in the same tab-separated shape.
 */
#include "CliPositions.h"

#include "AdminDatabase.h"
#include "CliAdmin.h"
#include "CliSupport.h"
#include "PositionStore.h"
#include "Prompts.h"

namespace tarvel {

namespace {

const QString kTitle = QStringLiteral("Lofts and Sites");

// One line of a listing, its fields apart by tabs: a tab typed inside a coordinate would
// move the columns, so it shows as a blank.
QString positionLine(const QString& name, const std::optional<GeoPosition>& p) {
    // A loft or site stored without a position still gets a line, so every entry of the listing
    // appears.
    if (!p) return name + QStringLiteral("\tno position");
    // The decimal degrees are fixed at six places; for example 52.5 prints as 52.500000.
    QStringList fields{name, p->latitudeText, p->longitudeText,
                       QString::number(p->latitude, 'f', 6), QString::number(p->longitude, 'f', 6)};
    for (QString& f : fields) f.replace(u'\t', u' ');
    return fields.join(u'\t');
}

}  // namespace

int runPositionsCommand(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty()) return -1;
    const QString& command = args.first();
    const bool setting =
        command == QLatin1String("set-loft") || command == QLatin1String("set-site");
    const bool listing = command == QLatin1String("lofts") || command == QLatin1String("sites");
    if (!setting && !listing) return -1;
    // A set command takes four words (command, NAME, LAT, LON), and a listing takes only the
    // command. Example: "set-site Home 51.2" has three words, so LON is reported missing; with
    // only two words, LAT is.
    const qsizetype words = setting ? 4 : 1;
    if (args.size() > words) return unexpectedWord(command, args.at(words));
    if (args.size() < words)
        return missingArgument(command, args.size() == 1 ? QStringLiteral("NAME")
                                        : args.size() == 2 ? QStringLiteral("LAT")
                                                           : QStringLiteral("LON"));

    AdminDatabase db(programFolder);
    if (!openedForCli(db, FlyersSlot, programFolder, prompts)) return 1;
    PositionStore store(db);
    if (listing) {
        QStringList lines;
        DbError e;
        if (command == QLatin1String("lofts")) {
            std::vector<LoftPosition> lofts;
            e = store.listLofts(lofts);
            for (const LoftPosition& l : lofts) lines << positionLine(l.flyerName, l.position);
        } else {
            std::vector<SitePosition> sites;
            e = store.listSites(sites);
            for (const SitePosition& s : sites) lines << positionLine(s.siteName, s.position);
        }
        // A failed listing prints nothing, not even the lines gathered before the failure.
        if (reportedFailure(e, prompts)) return 1;
        printLines(lines);
        return 0;
    }

    const QString& name = args.at(1);
    QString error;
    const std::optional<GeoPosition> position = parsePosition(args.at(2), args.at(3), &error);
    if (!position) {
        prompts.message(error, kTitle, PromptIcon::Warning);
        return 1;
    }
    if (command == QLatin1String("set-loft")) {
        // flyerForCli reports its own failure when no flyer matches. The line printed carries the
        // flyer's stored Name, not the name as typed.
        const std::optional<Flyer> flyer = flyerForCli(db, name, prompts);
        if (!flyer || reportedFailure(store.setLoft(flyer->FlyerID, *position), prompts)) return 1;
        printLine(positionLine(flyer->Name, position));
        return 0;
    }
    // The site is stored and printed as withoutTrailingBlanks returns it. A name that trims to
    // nothing is refused before the store is touched.
    const QString site = withoutTrailingBlanks(name);
    if (site.trimmed().isEmpty()) {
        prompts.message(QStringLiteral("A release site needs a name."), kTitle,
                        PromptIcon::Warning);
        return 1;
    }
    if (reportedFailure(store.setSite(site, *position), prompts)) return 1;
    printLine(positionLine(site, position));
    return 0;
}

}  // namespace tarvel
