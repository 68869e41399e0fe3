/*
 * Reads a race readout from the clock's memory module and turns it into race lists ready to save,
 * with the messages and questions along the way. ReadRaceData opens the admin database slots,
 * reads the clock status, streams every block from the module through readBlocks and closes the
 * port. classifyBlocks then sorts the blocks into headers and arrivals, gathers warnings and
 * counts the WinSpeed-compatible races. Warnings lead to a yes/no question titled with the module
 * owner's name, and askLiberationDate's date gives the week number. A stop at any step tells the
 * user why and returns nullopt.
 */
#include "RaceReadout.h"

#include "AdminDatabase.h"
#include "BlockStream.h"
#include "ClockLink.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SerialPort.h"

namespace tarvel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }

QString trainingDataMessage(const QString& first, const QString& last,
                            const RaceMenuCaptions& c) {
    // The raceData caption loses its first character here; the other captions are used as they
    // are.
    return first + kCrLf + QStringLiteral("Click on '") + c.raceData.mid(1) +
           QStringLiteral("' -> '") + c.dosRaceData + QStringLiteral("'") + kCrLf +
           QStringLiteral("Then use '") + c.raceReport + last;
}

// " is 1 race " / " are 2 races "
QString isAre(int n) {
    // Gives the verb and noun for a count: " is 1 race " for one, " are 3 races " for three.
    return n == 1 ? QStringLiteral(" is 1 race ")
                  : QStringLiteral(" are %1 races ").arg(n);
}

}  // namespace

// ---- sorting the blocks ----

ClassifiedBlocks classifyBlocks(const QList<QByteArray>& blocks) {
    ClassifiedBlocks c;
    // Blocks are taken in module order, since each arrival is tied to the race count at the point
    // it is met.
    for (const QByteArray& block : blocks) {
        switch (blockKind(block)) {
            case BlockKind::RaceHeader: {
                // The limit is checked before appending, so exactly kMaxRaces races pass; one more
                // returns the partial lists with limitMessage, which ReadRaceData treats as fatal.
                if (c.lists.RaceCount() == kMaxRaces) {
                    c.limitMessage = QStringLiteral(
                                         "The memory module holds more than %1 races; "
                                         "one readout takes at most %1.")
                                         .arg(kMaxRaces);
                    return c;
                }
                // A short header is padded with '0' here; loadRaceFile pads with '*'.
                const RaceHeader h{extendShortHeader(block, '0')};
                c.lists.RaceHeaders << h.text;
                if (!h.hasStrikeOut())
                    c.warning += QStringLiteral("No 'Strike Out' for Race #") +
                                 latin1(h.raceNumber()) + QStringLiteral(" - ") +
                                 latin1(h.raceName()) + kCrLf;
                if (h.isWinSpeedCompatible()) ++c.compatibleCount;
                break;
            }
            case BlockKind::Arrival: {
                // Unknown arrivals are dropped before the limit check, so they never count toward
                // kMaxArrivals.
                if (ArrivalRecord{block}.isUnknown()) break;
                if (c.lists.ArrivalCount() == kMaxArrivals) {
                    c.limitMessage = QStringLiteral(
                                         "The memory module holds more than %1 clockings; "
                                         "one readout takes at most %1.")
                                         .arg(kMaxArrivals);
                    return c;
                }
                c.lists.Arrivals << block;
                c.lists.ArrivalRace << c.lists.RaceCount();
                break;
            }
            // Training headers add no race, so clockings that follow one are counted under the
            // race header before it, or under 0.
            case BlockKind::TrainingHeader:
            case BlockKind::Other:
                break;
        }
    }
    return c;
}

QString noRacesMessage(const RaceMenuCaptions& captions) {
    return trainingDataMessage(
        QStringLiteral("No races to save.  Any clockings are training data, only. "),
        QStringLiteral("' to see available training data."), captions);
}

QString noCompatibleRacesMessage(const RaceMenuCaptions& captions) {
    return trainingDataMessage(QStringLiteral("No WinSpeed compatible races to save.  "),
                               QStringLiteral("' to view arrival data."), captions);
}

QString incompatibleRacesText(int raceCount, int compatibleCount) {
    // With 3 races of which 2 are compatible, this reads "There are 3 races in this clock" and
    // then "There is 1 race WinSpeed might not read".
    return kCrLf + QStringLiteral("There") + isAre(raceCount) + QStringLiteral("in this clock") +
           kCrLf + kCrLf + QStringLiteral("There") + isAre(raceCount - compatibleCount) +
           QStringLiteral("WinSpeed might not read") + kCrLf;
}

QString winSpeedNoticeTitle(const QString& ownerName) {
    return QStringLiteral("WinSpeed Notice for ") + ownerName;
}

// ---- the liberation date ----

std::optional<QDate> parseDateAnswer(const QString& answer, const QDate& today) {
    // Of '/', '-' and '.', the last one found in the text is the separator; any other separator
    // left inside a part is not a digit and makes that part fail.
    const QString text = answer.trimmed();
    QChar separator;
    for (QChar s : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('.')})
        if (text.contains(s)) separator = s;
    if (separator.isNull()) return std::nullopt;
    const QStringList parts = text.split(separator);
    // Two parts are month and day in the current year; three add a year.
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    auto number = [](const QString& part, int maxDigits) -> int {
        if (part.isEmpty() || part.size() > maxDigits) return -1;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        return part.toInt();
    };
    const int month = number(parts[0], 2), day = number(parts[1], 2);
    int year = today.year();
    if (parts.size() == 3) {
        const QString& y = parts[2];
        if (y.size() == 4) {
            year = number(y, 4);
        } else if (y.size() <= 2) {
            year = number(y, 2);
            // Two-digit years below 30 go to the 2000s and the rest to the 1900s: 24 gives 2024,
            // 85 gives 1985; a three-digit year is refused.
            if (year >= 0) year += year < 30 ? 2000 : 1900;
        } else {
            return std::nullopt;
        }
    }
    // number returns -1 for a part that is empty, too long or not all digits.
    if (month < 0 || day < 0 || year < 0) return std::nullopt;
    const QDate date(year, month, day);
    // Numbers that form no calendar day, such as day 31 of a 30-day month, are refused here.
    if (!date.isValid()) return std::nullopt;
    return date;
}

bool liberationDateInRange(const QDate& date, const QDate& today) {
    // daysTo counts from the date forward to today, so any date after today is negative and out of
    // range; today itself and up to 366 days before it are accepted.
    const qint64 days = date.daysTo(today);
    return days >= 0 && days <= 366;
}

QString liberationRangePrompt(const QDate& today) {
    const QString format = QStringLiteral("MM-dd-yyyy");
    return QStringLiteral("Liberation Date Must be Between : ") + kCrLf + kCrLf +
           today.addYears(-1).toString(format) + QStringLiteral("   &   ") +
           today.toString(format) + kCrLf + kCrLf + QStringLiteral("Current year by default");
}

int weekNumber(const QDate& date) {
    // Weeks start on Monday, and week 1 is the partial week holding 1 January. When that day is a
    // Wednesday the offset is 2, so 1 January is week (0+2)/7+1 = 1 and the Monday after it, day
    // 6, is (5+2)/7+1 = 2.
    const int mondayOffset = QDate(date.year(), 1, 1).dayOfWeek() - 1;  // Monday 0 .. Sunday 6
    return (date.dayOfYear() - 1 + mondayOffset) / 7 + 1;
}

std::optional<QDate> askLiberationDate(Prompts& prompts, const QString& defaultAnswer,
                                       const QDate& today, const std::function<void()>& beep) {
    const QString title = QStringLiteral("Enter liberation date");
    QString prompt = QStringLiteral("Current year by default");
    for (;;) {
        // The same default answer is offered on every round.
        const std::optional<QString> answer = prompts.input(prompt, title, defaultAnswer);
        // A cancelled box answers the empty text, which is no date either.
        const std::optional<QDate> date = parseDateAnswer(answer.value_or(QString()), today);
        if (!date) {
            const PromptAnswer again =
                prompts.ask(Prompt{QStringLiteral("Do you wish to try again ? "),
                                   QStringLiteral("Invalid data type"), PromptIcon::Warning,
                                   PromptButtons::YesNo, PromptAnswer::Yes, false});
            // Only a Yes goes on; anything else ends the question with no date.
            if (again != PromptAnswer::Yes) return std::nullopt;
        } else if (liberationDateInRange(*date, today)) {
            return date;
        }
        // An answer outside the range, and a retry after an invalid one, both beep and ask again
        // with the range spelled out.
        if (beep) beep();
        prompt = liberationRangePrompt(today);
    }
}

// ---- the readout ----

namespace {

const QString kNotSaved = QStringLiteral("Race data not saved.");

// The whole arrival stream, as the "TRV" save reads it: it stops at the first
// lost block, since the module hands each block out once and a readout with a
// gap is not worth saving. Nothing when it stopped (the user has been told).
std::optional<QList<QByteArray>> readBlocks(const RaceCommandContext& ctx) {
    ctx.progress.show();
    ctx.progress.repaint();
    // The progress window is shown and drawn before the stream starts, and hidden before any
    // message about the result.
    ArrivalStream stream = readArrivalStream(ctx.link, ctx.progress, kMaxRaceBlocks);
    ctx.progress.hide();
    switch (stream.end) {
        case StreamEnd::Complete:
            return std::move(stream.blocks);
        case StreamEnd::NoModule:
            ctx.prompts.message(QStringLiteral("No RBM Inserted"));
            break;
        case StreamEnd::Failed:
            ctx.prompts.message(QStringLiteral("The race data could not be read completely "
                                               "from the memory module.") +
                                kCrLf + kNotSaved);
            break;
        case StreamEnd::TooLong:
            ctx.prompts.message(QStringLiteral("The memory module holds more than %1 blocks; "
                                               "one readout takes at most %1.")
                                    .arg(kMaxRaceBlocks) +
                                kCrLf + kNotSaved);
            break;
    }
    return std::nullopt;
}

}  // namespace

QString readModuleOwner(ClockLink& link, Progress& progress) {
    // Acknowledgement mode is switched off before the owner's name is read; a failed read gives an
    // empty name.
    link.AdminAckMode = false;
    return link.ReadOwnerName(progress).value_or(QString());
}

std::optional<RaceReadout> ReadRaceData(const RaceCommandContext& ctx, AdminDatabase& db) {
    // A database that does not open leaves its look-ups failing: the export
    // then says so and writes "UNKN" colours, but the race data are saved.
    RaceReadout readout;
    // The error of either slot is recorded, the later one winning, and the readout goes on without
    // the database.
    for (Slot slot : {FlyersSlot, BirdsSlot})
        if (DbError e = db.OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace")))
            readout.databaseError = e;

    ClockLink& link = ctx.link;
    // The module's address prefix is set before the status read, the first exchange of the
    // readout.
    link.AddressPrefix = moduleAddress();
    link.ReadClockStatus();
    // An empty module serial ends the readout here with no message of its own.
    if (link.status().ModuleSerial.isEmpty()) return std::nullopt;
    ctx.showClockStatus();

    const std::optional<QList<QByteArray>> read = readBlocks(ctx);
    // The port is closed right after the stream, read or not, before any question waits on the
    // user.
    if (link.port().isOpen()) link.port().close();
    if (!read) return std::nullopt;
    const QList<QByteArray>& blocks = *read;

    // Fewer than two blocks counts as a module with no arrival data.
    if (blocks.size() < 2) {
        ctx.prompts.message(QStringLiteral("    No arrival data in RBM"));
        return std::nullopt;
    }

    ClassifiedBlocks c = classifyBlocks(blocks);
    if (!c.limitMessage.isEmpty()) {
        ctx.prompts.message(c.limitMessage + kCrLf + kNotSaved);
        return std::nullopt;
    }
    const int races = c.lists.RaceCount();
    if (races == 0) {
        ctx.prompts.message(noRacesMessage(ctx.captions));
        return std::nullopt;
    }
    if (c.compatibleCount < 1) {
        ctx.prompts.message(noCompatibleRacesMessage(ctx.captions));
        return std::nullopt;
    }

    // The summary of incompatible races joins the warnings only when some races are not
    // compatible.
    if (c.compatibleCount != races) c.warning += incompatibleRacesText(races, c.compatibleCount);
    if (!c.warning.isEmpty()) {
        // The owner's name is read only when there is a warning to show, so ownerName stays unset
        // otherwise.
        readout.ownerName = readModuleOwner(link, ctx.progress);
        const PromptAnswer a = ctx.prompts.ask(
            Prompt{c.warning + kCrLf + QStringLiteral("Do you wish to save the clock data?"),
                   winSpeedNoticeTitle(*readout.ownerName), PromptIcon::Warning,
                   PromptButtons::YesNo, PromptAnswer::Yes, false});
        if (a != PromptAnswer::Yes) return std::nullopt;
    }

    const QDate today = ctx.today();
    const std::optional<QDate> date = askLiberationDate(
        ctx.prompts, latin1(RaceHeader{c.lists.RaceHeaders.first()}.raceDate()), today, ctx.beep);
    if (!date) return std::nullopt;
    // The lists are moved into the readout only once every question has been answered.
    readout.lists = std::move(c.lists);
    readout.liberationDate = *date;
    readout.week = weekNumber(*date);
    return readout;
}

}  // namespace tarvel
