/*
 * Runs "result". parse checks the words into a ResultCommand, then the race files of the folder
 * are grouped by race key, and exactly one group must match the race number and date. The matching
 * site's stored position is read from the database, and computeRaceResult works out the result
 * using the database's loft owners. The CSV goes to standard output, and the clock audit and the
 * birds not placed go to standard error through printError. A PDF of the result page is written
 * last when --pdf asks for it.
 */
#include "CliResult.h"

#include <QDir>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliAdmin.h"
#include "CliSupport.h"
#include "FailureReport.h"
#include "LocalFiles.h"
#include "ProgramFolders.h"
#include "Prompts.h"
#include "RaceResult.h"
#include "ResultDatabase.h"
#include "ResultPage.h"

namespace tarvel {

namespace {

const QString kTitle = QStringLiteral("Tarvel Race Result");

// race -1, an invalid date and an unset liberation each mark a required option as not yet given.
// An empty folder means the race data folder.
struct ResultCommand {
    int race = -1;
    QDate date;
    ResultOptions options;
    QString folder, pdf;
};

// The command, or nothing when it is misused (said on standard error).
std::optional<ResultCommand> parse(const QStringList& args) {
    const QString command = args.first();
    ResultCommand c;
    // Both flags are tracked apart from options.correction, where the last one given would win, so
    // that giving both can be refused.
    bool noCorrection = false, correctOver = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // What a value of the option must be, for the message when it is not.
        QString wanted;
        bool ok = true;
        static const QStringList kTakeValues{
            QStringLiteral("--race"),      QStringLiteral("--date"), QStringLiteral("--liberation"),
            QStringLiteral("--dead-time"), QStringLiteral("--unit"), QStringLiteral("--correct-over"),
            QStringLiteral("--pdf")};
        // A value-taking option as the last word is reported here. missingValue's status is
        // dropped; runResultCli turns the nullopt into status 2.
        if (!hasValue && kTakeValues.contains(a)) {
            missingValue(command, a);
            return std::nullopt;
        }
        if (a == QLatin1String("--race") && hasValue) {
            wanted = QStringLiteral("a race number");
            c.race = args[++i].toInt(&ok);
            // Race 0 is accepted; negative numbers are refused, since -1 marks the option as
            // unset.
            ok = ok && c.race >= 0;
        } else if (a == QLatin1String("--date") && hasValue) {
            wanted = QStringLiteral("a date (MM/DD/YYYY)");
            c.date = QDate::fromString(args[++i], QStringLiteral("MM/dd/yyyy"));
            ok = c.date.isValid();
        } else if (a == QLatin1String("--liberation") && hasValue) {
            wanted = QStringLiteral("a date and time (\"MM/DD/YYYY HH:MM:SS\")");
            // Read as date and time apart: a clock reading has no time zone, so no local
            // daylight-saving gap may make it invalid.
            const QStringList parts = args[++i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QDate day = parts.size() == 2
                                  ? QDate::fromString(parts[0], QStringLiteral("MM/dd/yyyy"))
                                  : QDate();
            const QTime time = parts.size() == 2
                                   ? QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"))
                                   : QTime();
            // The value is stored even when invalid, but ok is then false, so parsing stops before
            // the missing-option check could see it.
            c.options.liberation = QDateTime(day, time, Qt::UTC);
            ok = day.isValid() && time.isValid();
        } else if (a == QLatin1String("--dead-time") && hasValue) {
            wanted = QStringLiteral("a span of hours (HH:MM-HH:MM)");
            c.options.deadTime = parseDeadTime(args[++i]);
            ok = c.options.deadTime.has_value();
        } else if (a == QLatin1String("--unit") && hasValue) {
            wanted = QStringLiteral("m or yd");
            const QString unit = args[++i];
            ok = unit == QLatin1String("m") || unit == QLatin1String("yd");
            // An unknown unit falls back to Metres here, but ok is already false, so it is never
            // used.
            c.options.unit =
                unit == QLatin1String("yd") ? DistanceUnit::Yards : DistanceUnit::Metres;
        } else if (a == QLatin1String("--no-correction")) {
            noCorrection = true;
            c.options.correction = Correction::None;
        } else if (a == QLatin1String("--correct-over") && hasValue) {
            correctOver = true;
            wanted = QStringLiteral("a number of seconds");
            c.options.correction = Correction::ProRataOver;
            c.options.correctOverSeconds = args[++i].toInt(&ok);
            // Negative seconds are refused, and so is a value that is not a number.
            ok = ok && c.options.correctOverSeconds >= 0;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            c.pdf = args[++i];
        } else if (c.folder.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            c.folder = a;
        } else {
            unexpectedWord(command, a);
            return std::nullopt;
        }
        if (!ok) {
            // i has already moved onto the value, so args[i] is what was typed. Example: "--race
            // x" prints "result: --race 'x' is not a race number".
            badValue(command, a, args[i], wanted);
            return std::nullopt;
        }
    }
    // Only the first missing option is named, checked in the order race, date, liberation.
    const char* missing = c.race < 0                         ? "--race N"
                          : !c.date.isValid()                ? "--date MM/DD/YYYY"
                          : !c.options.liberation.isValid()  ? "--liberation"
                                                             : nullptr;
    if (missing) {
        missingArgument(command, QString::fromLatin1(missing));
        return std::nullopt;
    }
    // Checked only after all required options are present, so a missing option is reported first.
    if (noCorrection && correctOver) {
        excludeEachOther(command, QStringLiteral("--no-correction"),
                         QStringLiteral("--correct-over"));
        return std::nullopt;
    }
    return c;
}

void printError(const QString& line) {
    // Unlike printNote, these lines carry no "tarvel-cli:" prefix; they are part of the result,
    // not notes about it.
    const QByteArray text = line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

}  // namespace

int runResultCli(const QStringList& args, const QString& programFolder, Prompts& console) {
    if (args.isEmpty() || args[0] != QLatin1String("result")) return -1;
    const std::optional<ResultCommand> command = parse(args);
    if (!command) return 2;
    const QString folder = command->folder.isEmpty() ? raceDataFolder() : command->folder;
    // Both the default folder and a given folder are checked.
    if (!isLocalDirectory(folder)) {
        console.message(
            QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)),
            kTitle);
        return 1;
    }

    QStringList unreadable;
    // Unreadable race files are listed on standard error but do not stop the result.
    const QList<RaceGroup> all = raceGroups(folder, &unreadable);
    for (const QString& name : unreadable)
        printError(QStringLiteral("Not read: the race file %1 could not be read.").arg(name));
    // Only the month and day, zero-padded as MM/dd, are compared with the key's raceDate bytes.
    // The year given with --date plays no part in the match.
    const QByteArray raceDate = command->date.toString(QStringLiteral("MM/dd")).toLatin1();
    QList<RaceGroup> matching;
    for (const RaceGroup& g : all)
        if (g.key.raceNumber == command->race && g.key.raceDate == raceDate) matching << g;
    if (matching.isEmpty()) {
        console.message(QStringLiteral("No race file of %1 holds race %2 of %3.")
                            .arg(QDir::toNativeSeparators(folder))
                            .arg(command->race)
                            .arg(QString::fromLatin1(raceDate)),
                        kTitle);
        return 1;
    }
    // Lofts that name the liberation point differently flew, for all the files say, two
    // races: neither is silently merged into the other.
    if (matching.size() > 1) {
        QStringList lines;
        for (const RaceGroup& g : matching) lines << g.choiceLine();
        console.message(
            QStringLiteral(
                "Race %1 of %2 has more than one liberation point in the race files:\n%3")
                .arg(command->race)
                .arg(QString::fromLatin1(raceDate), lines.join(QLatin1Char('\n'))),
            kTitle);
        return 1;
    }
    const RaceGroup& race = matching.first();

    AdminDatabase db(programFolder);
    if (!openedForCli(db, FlyersSlot, programFolder, console)) return 1;
    std::optional<GeoPosition> site;
    // A database error while looking up the site is shown through failureText and stops the
    // command.
    if (const DbError e = siteOfRace(db, race.key, site)) {
        console.message(failureText(e), kTitle);
        return 1;
    }
    // A site known to the database but with no stored position cannot give distances. The message
    // points to set-site, which stores one.
    if (!site) {
        console.message(
            QStringLiteral("The liberation point %1 has no position: store it with set-site.")
                .arg(QString::fromLatin1(race.key.site)),
            kTitle);
        return 1;
    }

    const RaceResult result =
        computeRaceResult(race, *site, command->options, databaseLoftOwners(db));
    const QByteArray csv = resultCsv(result);
    // The CSV is written and flushed before the audit lines go to standard error.
    std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
    std::fflush(stdout);
    printError(QStringLiteral("Clock audit:"));
    for (const LoftAudit& a : result.audit) printError(QStringLiteral("  ") + a.line());
    // The heading appears only when some bird was not placed.
    if (!result.notPlaced.isEmpty()) printError(QStringLiteral("Not placed:"));
    for (const NotPlacedBird& b : result.notPlaced)
        printError(
            QStringLiteral("  %1  %2  %3").arg(b.flyer, QString::fromLatin1(b.band), b.reason));

    // The page the result window prints and saves.
    if (!command->pdf.isEmpty()) {
        // The CSV has already been printed, so a PDF failure still returns 1 after the result was
        // given.
        if (const QString failure = writeResultPdf(command->pdf, result); !failure.isEmpty()) {
            console.message(QStringLiteral("The PDF file %1 could not be written: %2")
                                .arg(QDir::toNativeSeparators(command->pdf), failure),
                            kTitle);
            return 1;
        }
    }
    return 0;
}

}  // namespace tarvel
