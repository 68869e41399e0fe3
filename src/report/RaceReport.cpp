/*
 * Builds the report of one race or training toss from parsed race lists. buildRaceReport reads the
 * chosen header into the window's texts and works out the clock deviation. It then walks the
 * arrivals of that race, numbering them, naming each flyer through the lookup and adding day
 * lines. The window's list entries and the report file's lines come from the same loop, so both
 * show the same arrivals. databaseFlyerLookup supplies the lookup from the database.
 * writeReportTextFile checks the header-derived name before writing fileBytes.
 */
#include "RaceReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include "AdminDatabase.h"
#include "BirdStore.h"
#include "ClockFileName.h"
#include "FlyerStore.h"
#include "LocalFiles.h"
#include "TextConversions.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }

QByteArray padded(const QString& text, int width) {
    return PadText(text, width, QStringLiteral(" "), true).toLatin1();
}

// "mm/dd/yy hh:mm:ss" from the six two-digit fields starting at position from.
QString dateTimeText(const QByteArray& header, int from, QChar timeSeparator) {
    return latin1(field(header, from, 2)) + QLatin1Char('/') + latin1(field(header, from + 2, 2)) +
           QLatin1Char('/') + latin1(field(header, from + 4, 2)) + QLatin1Char(' ') +
           latin1(field(header, from + 6, 2)) + timeSeparator + latin1(field(header, from + 8, 2)) +
           timeSeparator + latin1(field(header, from + 10, 2));
}

// Arrivals carry month and day only; they belong to the year the clock was set.
std::optional<QDate> arrivalDate(const ArrivalRecord& a, int year) {
    if (!allDigits(a.month()) || !allDigits(a.day())) return std::nullopt;
    const QDate d(year, a.month().toInt(), a.day().toInt());
    if (!d.isValid()) return std::nullopt;
    return d;
}

}  // namespace

FlyerNameLookup databaseFlyerLookup(AdminDatabase& db) {
    // The lambda keeps a reference to db, so the database must outlive the returned look-up.
    return [&db](const ArrivalRecord& a) {
        FlyerLookup result;
        // With either table closed every bird stays UnknownBird and is listed as "Unknown flyer".
        if (!db.isOpen(BirdsSlot) || !db.isOpen(FlyersSlot)) return result;
        qint64 flyerId = 0;
        // A true result from flyerOfBand leaves the bird unknown. A true result from nameOf marks
        // the flyer as gone, and buildRaceReport then leaves that clocking out.
        if (BirdStore(db).flyerOfBand(latin1(a.band()), flyerId)) return result;
        if (FlyerStore(db).nameOf(flyerId, result.name)) {
            result.kind = FlyerLookup::FlyerGone;
            return result;
        }
        result.kind = FlyerLookup::Named;
        return result;
    };
}

QByteArray dashedLine(const QByteArray& start) {
    // A start longer than the report width is kept whole with no dashes added. "------Day 2 birds"
    // (17 characters) gets 63 dashes to reach 80.
    return start + QByteArray(std::max<qsizetype>(0, kReportWidth - start.size()), '-');
}

QString ReportArrival::listLine() const {
    // A position is never cut: the list has room for 1000 arrivals.
    return QString::number(position).leftJustified(3) + PadText(name, 20, QStringLiteral(" "), true) +
           QLatin1Char(' ') + band + QLatin1Char(' ') + time + QLatin1Char(' ') + date;
}

QStringList RaceReport::listLines() const {
    QStringList out;
    for (const ReportArrival& a : arrivals) out << a.listLine();
    return out;
}

QByteArray RaceReport::fileBytes() const {
    QByteArray out;
    for (const QByteArray& line : fileLines) out += line + "\r\n";
    return out;
}

RaceReport buildRaceReport(const RaceLists& lists, int race, const FlyerNameLookup& lookup) {
    RaceReport r;
    const QByteArray header = lists.RaceHeaders.value(race);
    r.training = blockKind(header) == BlockKind::TrainingHeader;
    const RaceHeader h{header};

    r.txtConcourse = latin1(h.concourse());
    r.txtCombine = latin1(h.combine());
    r.txtClubNo = latin1(h.clubNumber());
    r.txtFlyerNo = latin1(h.flyerNumber());
    r.txtRBMSN = QString::number(fieldNumber(h.moduleSerial()));
    r.reportFileName = QStringLiteral("RBM") + latin1(field(header, 15, 5)) + QLatin1Char('.') +
                       latin1(h.flyerNumber());

    if (r.training) {
        r.lblRaceNum = QStringLiteral("Training");
        r.txtRaceDate = r.txtLiberationPoint = QStringLiteral("N/A");
        // A training toss shows only the raw clock set time, with "-" between the time fields.
        r.txtClockStart = dateTimeText(header, 20, QLatin1Char('-'));
        r.txtClockStop = r.txtKnockOff = r.txtDevAmount = QStringLiteral("N/A");
    } else {
        r.lblRaceNum = latin1(h.raceNumber());
        r.txtRaceDate = latin1(h.raceDate());
        r.txtLiberationPoint = latin1(h.raceName());
        const QString format = QStringLiteral("MM/dd/yy hh:mm:ss");
        const std::optional<QDateTime> start = headerDateTime(header, 20);
        // A start that headerDateTime cannot read is shown as its raw header digits, not dropped.
        r.txtClockStart = start ? start->toString(format) : dateTimeText(header, 20, QLatin1Char(':'));
        if (!h.hasKnockOff()) {
            r.noKnockOff = true;
            r.txtClockStop = r.txtKnockOff = QStringLiteral("NO Knock Off");
            r.txtDevAmount = QStringLiteral("0");
            r.txtDevLabel = QStringLiteral("second(s)");
        } else {
            r.txtKnockOff = dateTimeText(header, 44, QLatin1Char(':'));
            const std::optional<QDateTime> knockOff = headerDateTime(header, 44);
            const std::optional<QDateTime> stop = headerDateTime(header, 32);
            r.txtClockStop = stop ? stop->toString(format) : dateTimeText(header, 32, QLatin1Char(':'));
            if (stop && knockOff) {
                // A positive value means the knock-off time lies after the verified stop time.
                // Stop 12:00:00 and knock-off 12:00:12 give 12, which is past 10 and is flagged.
                // Exactly ±10 still reads "second(s)".
                const qint64 deviation = stop->secsTo(*knockOff);
                r.txtDevAmount = QString::number(deviation);
                r.txtDevLabel = (deviation > 10 || deviation < -10)
                                    ? QStringLiteral("Possible clock ERROR!!")
                                    : QStringLiteral("second(s)");
            } else {
                // A time that is no time gives no deviation, rather than a made-up one.
                r.txtDevAmount = QStringLiteral("N/A");
            }
        }
    }

    r.fileLines << padded(QStringLiteral("Pos"), 10) + padded(QStringLiteral("Owner Name"), 25) +
                       padded(QStringLiteral("Band Number"), 20) + padded(QStringLiteral("Time"), 15) +
                       padded(QStringLiteral("Date"), 10);
    r.fileLines << (r.training ? dashedLine("-----TRAINING RACE") : dashedLine(""));

    // The header holds a two-digit year, so "24" gives 2024. A non-numeric year falls back to 2000
    // so that arrival dates can still be built.
    const int year = allDigits(h.setYear()) ? 2000 + h.setYear().toInt() : 2000;
    std::optional<QDate> previous;  // the first dated arrival of this race starts day 1
    int dayNumber = 1;
    int position = 0;
    for (int i = 0; i < lists.ArrivalCount(); ++i) {
        // ArrivalRace numbers races from 1, while race is a 0-based header index.
        if (lists.ArrivalRace.value(i) - 1 != race) continue;
        // The position is counted before the FlyerGone skip, so a dropped clocking leaves a gap in
        // the numbering.
        ++position;
        const ArrivalRecord a{lists.Arrivals[i]};
        // Without a lookup every arrival counts as an unknown bird.
        const FlyerLookup who = lookup ? lookup(a) : FlyerLookup{};
        if (who.kind == FlyerLookup::FlyerGone) continue;
        const QString name = who.kind == FlyerLookup::Named ? who.name : QStringLiteral("Unknown flyer");

        // Arrivals whose ten characters from position 16 are all zeros take no part in day
        // counting but are still listed.
        if (field(a.text, 16, 10) != "0000000000") {
            const std::optional<QDate> current = arrivalDate(a, year);
            if (!current) {
                // An unreadable date leaves previous unchanged, so later arrivals are still
                // compared with the last good date.
                r.fileLines << dashedLine("------Invalid date, or cannot span years.");
            } else if (!previous) {
                previous = current;
            } else {
                // If previous is 05/10 and current is 05/12, the difference is 2. dayNumber goes
                // from 1 to 3 and "Day 3 birds" is written. The same day adds nothing. An earlier
                // date writes the invalid line and keeps previous.
                const qint64 difference = previous->daysTo(*current);
                if (difference > 0) {
                    dayNumber += int(difference);
                    previous = current;
                    r.fileLines << dashedLine("------Day " + QByteArray::number(dayNumber) + " birds");
                } else if (difference < 0) {
                    r.fileLines << dashedLine("------Invalid date, or cannot span years.");
                }
            }
        }

        const QString hh = latin1(field(a.text, 16, 2)), mi = latin1(field(a.text, 18, 2)),
                      ss = latin1(field(a.text, 20, 2)), mo = latin1(a.month()), dd = latin1(a.day());
        r.arrivals << ReportArrival{position, name, latin1(field(a.text, 1, 15)),
                                    hh + QLatin1Char(':') + mi + QLatin1Char(':') + ss,
                                    mo + QLatin1Char('/') + dd};
        // The column widths 10, 25 and 20 match the heading line, and the seconds are padded so
        // that the date lines up under "Date".
        r.fileLines << QByteArray::number(position).leftJustified(10) + padded(name, 25) +
                           padded(latin1(a.band()), 20) + (hh + QLatin1Char(':') + mi + QLatin1Char(':')).toLatin1() +
                           padded(ss, 9) + (mo + QLatin1Char('/')).toLatin1() + padded(dd, 5);
    }
    return r;
}

QString writeReportTextFile(const QString& folder, const RaceReport& report) {
    // The path is built only for the messages. The write itself uses the folder's own path form.
    const QString path = QDir::toNativeSeparators(QDir(folder).filePath(report.reportFileName));
    // The name comes from the header's bytes, which may hold anything.
    if (!isValidClockFileName(report.reportFileName)) return invalidFileNameMessage(path);
    if (const FileError e = writeWholeFile(QDir(folder).filePath(report.reportFileName), report.fileBytes()))
        return QStringLiteral("The report file %1 could not be written: %2").arg(path, e.reason);
    // The empty text tells the caller the file was written.
    return {};
}

}  // namespace tarvel
