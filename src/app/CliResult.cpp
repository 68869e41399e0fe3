#include "CliResult.h"

#include <QDir>
#include <cstdio>

#include "AdminDatabase.h"
#include "CliAdmin.h"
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

struct ResultCommand {
    int race = -1;
    QDate date;
    ResultOptions options;
    QString folder, pdf;
};

std::optional<ResultCommand> parse(const QStringList& args) {
    ResultCommand c;
    bool noCorrection = false, correctOver = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--race") && hasValue) {
            c.race = args[++i].toInt(&ok);
            ok = ok && c.race >= 0;
        } else if (a == QLatin1String("--date") && hasValue) {
            c.date = QDate::fromString(args[++i], QStringLiteral("MM/dd/yyyy"));
            ok = c.date.isValid();
        } else if (a == QLatin1String("--liberation") && hasValue) {
            // Read as date and time apart: a clock reading has no time zone, so no local
            // daylight-saving gap may make it invalid.
            const QStringList parts = args[++i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QDate day = parts.size() == 2
                                  ? QDate::fromString(parts[0], QStringLiteral("MM/dd/yyyy"))
                                  : QDate();
            const QTime time = parts.size() == 2
                                   ? QTime::fromString(parts[1], QStringLiteral("HH:mm:ss"))
                                   : QTime();
            c.options.liberation = QDateTime(day, time, Qt::UTC);
            ok = day.isValid() && time.isValid();
        } else if (a == QLatin1String("--dead-time") && hasValue) {
            c.options.deadTime = parseDeadTime(args[++i]);
            ok = c.options.deadTime.has_value();
        } else if (a == QLatin1String("--unit") && hasValue) {
            const QString unit = args[++i];
            ok = unit == QLatin1String("m") || unit == QLatin1String("yd");
            c.options.unit =
                unit == QLatin1String("yd") ? DistanceUnit::Yards : DistanceUnit::Metres;
        } else if (a == QLatin1String("--no-correction")) {
            noCorrection = true;
            c.options.correction = Correction::None;
        } else if (a == QLatin1String("--correct-over") && hasValue) {
            correctOver = true;
            c.options.correction = Correction::ProRataOver;
            c.options.correctOverSeconds = args[++i].toInt(&ok);
            ok = ok && c.options.correctOverSeconds >= 0;
        } else if (a == QLatin1String("--pdf") && hasValue) {
            c.pdf = args[++i];
        } else if (c.folder.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            c.folder = a;
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    if (c.race < 0 || !c.date.isValid() || !c.options.liberation.isValid() ||
        (noCorrection && correctOver))
        return std::nullopt;
    return c;
}

void printError(const QString& line) {
    const QByteArray text = line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
}

}  // namespace

int runResultCli(const QStringList& args, const QString& programFolder, Prompts& console) {
    if (args.isEmpty() || args[0] != QLatin1String("result")) return -1;
    const std::optional<ResultCommand> command = parse(args);
    if (!command) return 2;
    const QString folder = command->folder.isEmpty() ? raceDataFolder() : command->folder;
    if (!isLocalDirectory(folder)) {
        console.message(
            QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)),
            kTitle);
        return 1;
    }

    QStringList unreadable;
    const QList<RaceGroup> all = raceGroups(folder, &unreadable);
    for (const QString& name : unreadable)
        printError(QStringLiteral("Not read: the race file %1 could not be read.").arg(name));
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
    if (const DbError e = siteOfRace(db, race.key, site)) {
        console.message(failureText(e), kTitle);
        return 1;
    }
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
    std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout);
    std::fflush(stdout);
    printError(QStringLiteral("Clock audit:"));
    for (const LoftAudit& a : result.audit) printError(QStringLiteral("  ") + a.line());
    if (!result.notPlaced.isEmpty()) printError(QStringLiteral("Not placed:"));
    for (const NotPlacedBird& b : result.notPlaced)
        printError(
            QStringLiteral("  %1  %2  %3").arg(b.flyer, QString::fromLatin1(b.band), b.reason));

    // The page the result window prints and saves.
    if (!command->pdf.isEmpty()) {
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
