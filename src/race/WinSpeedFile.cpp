/*
 * Writes a readout to WinSpeed's weekly data file. The file starts with a "0" save header holding
 * the liberation date. Each race then adds a "1" owner line, a "2" times line and one "3" line per
 * clocking, which ends in the bird's colour. runWinSpeed opens the administration database, reads
 * the module through ReadRaceData and passes the readout to SaveWinSpeedFile. That function picks
 * the file and decides whether to start it, append, replace it, or first move an old week aside.
 * Flyer and colour look-ups go through Lookups, and the file is written whole. The flyer and bird
 * slots are closed once the records are built.
 */
#include "WinSpeedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "AdminDatabase.h"
#include "BirdStore.h"
#include "ClockLink.h"
#include "ColourTable.h"
#include "FlyerStore.h"
#include "Progress.h"
#include "Prompts.h"
#include "SerialPort.h"
#include "TextConversions.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotSaved = QStringLiteral("Race data not saved.");

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }
QByteArray pad(const QByteArray& text, int width, char fill, bool left) {
    return PadText(latin1(text), width, QString(QLatin1Char(fill)), left).toLatin1();
}
// Zero-padded to at least two digits and never cut: 7 gives "07", 123 stays "123".
QByteArray twoDigits(int n) { return QByteArray::number(n).rightJustified(2, '0'); }

}  // namespace

// ---- records ----

QString weeklyFileName(int week) {
    // Week 5 gives "W0000005.D00", week 12 gives "W0000012.D00".
    return QStringLiteral("W00000%1.D00").arg(week, 2, 10, QLatin1Char('0'));
}

QByteArray saveHeaderRecord(const QDate& d) {
    // Day, month and two-digit year: day 9, month 3 and a year ending 05 give "0090305", the
    // layout inspectFileStart reads back.
    return "0" + twoDigits(d.day()) + twoDigits(d.month()) + twoDigits(d.year() % 100);
}

// The two-character club field is padded to three with '0' through PadText.
QByteArray clubNumber3(const RaceHeader& header) { return pad(header.clubNumber(), 3, '0', false); }

QByteArray raceOwnerRecord(const RaceHeader& header, int arrivals, const QString& ownerName,
                           double moduleVersion, double modelCode) {
    // A count of 1000 keeps its four digits rather than lose the first.
    return "1" + clubNumber3(header) + header.flyerNumber() +
           QByteArray::number(arrivals).rightJustified(3, '0') +
           PadText(ownerName, 20, QStringLiteral(" "), true).toLatin1() + header.raceTail() +
           "-" + kProgramVersion + "-" + QString::number(moduleVersion).toLatin1() + "-" +
           QString::number(modelCode).toLatin1();
}

QByteArray raceTimesRecord(const RaceHeader& h) {
    // Day comes before month here, the reverse of the header's own month/day order; the stop time
    // sits between the strike-out date and the strike-out time.
    return "2" + clubNumber3(h) + h.flyerNumber() + "0" + h.setDay() + h.setMonth() + h.setTime() +
           h.strikeOutDay() + h.strikeOutMonth() + h.stopTime() + h.strikeOutTime();
}

QByteArray arrivalLine(const RaceHeader& h, const ArrivalRecord& a, const QString& colour) {
    // The race number is re-read as a number, so " 3" becomes "03". A "1" marks a clocked bird and
    // "0" a basketed one. The flag, empty in a 25-character record, is padded to 28 with '0'.
    return "3" + clubNumber3(h) + h.flyerNumber() + a.band() + a.mark() +
           twoDigits(fieldNumber(h.raceNumber())) + (a.hasTime() ? "1" : "0") + a.day() +
           a.month() + a.time() + pad(a.flag(), 28, '0', true) + colour.toLatin1();
}

// ---- the file ----

FileStart inspectFileStart(const QByteArray& contents) {
    // The first item: up to a comma or the line end, or between double quotes.
    qsizetype i = 0;
    while (i < contents.size() && (contents[i] == ' ' || contents[i] == '\t')) ++i;
    QByteArray item;
    if (i < contents.size() && contents[i] == '"') {
        const qsizetype close = contents.indexOf('"', i + 1);
        // A quote with no closing quote takes the rest of the contents as the item.
        item = contents.mid(i + 1, close < 0 ? -1 : close - i - 1);
    } else {
        qsizetype end = i;
        while (end < contents.size() && contents[end] != ',' && contents[end] != '\r' &&
               contents[end] != '\n')
            ++end;
        item = contents.mid(i, end - i);
    }
    FileStart start;
    // An item that does not start with '0' is not a save header, so the date and dateText stay
    // empty.
    if (!item.startsWith('0')) return start;
    const QByteArray month = item.mid(3, 2), day = item.mid(1, 2), year = item.mid(5, 2);
    // dateText is set even when the fields are not digits, so prompts can still quote it.
    start.dateText = latin1(month + "/" + day + "/" + year);
    auto digits = [](const QByteArray& f) {
        return f.size() == 2 && f[0] >= '0' && f[0] <= '9' && f[1] >= '0' && f[1] <= '9';
    };
    if (!digits(month) || !digits(day) || !digits(year)) return start;
    const int yy = year.toInt();
    // Years 00-29 map to 2000-2029 and 30-99 to 1930-1999: "0150624" gives 15 June 2024 and
    // dateText "06/15/24".
    start.date = QDate(yy < 30 ? 2000 + yy : 1900 + yy, month.toInt(), day.toInt());
    // A calendar-impossible date such as month 13 leaves raceData false.
    start.raceData = start.date.isValid();
    return start;
}

QString oldFileName(const QString& path, const QString& dateText) {
    const QString name = QFileInfo(path).fileName();
    const QString folder = path.left(path.size() - name.size());
    const QString kept = QStringLiteral("O") + dateText.right(2);
    QString renamed = name;
    // Every "D00" is replaced, whatever its case: "W0000012.D00" with dateText "06/15/24" becomes
    // "W0000012.O24".
    renamed.replace(QStringLiteral("D00"), kept, Qt::CaseInsensitive);
    // A name without "D00" would be renamed onto itself and then overwritten.
    if (renamed == name) renamed += QStringLiteral(".") + kept;
    return folder + renamed;
}

bool racesAlreadySaved(const QByteArray& contents, const QList<QByteArray>& races) {
    for (const QByteArray& race : races) {
        qsizetype at = contents.indexOf(race);
        while (at > 0 && contents[at - 1] != '\n') at = contents.indexOf(race, at + 1);
        if (at < 0) return false;
    }
    // An empty race list reports false, so a save with no races never triggers the repeat
    // question.
    return !races.isEmpty();
}

QString alreadySavedQuestion(const QString& path) {
    return kAlreadySavedLead + QDir::toNativeSeparators(path) +
           QStringLiteral(". Save it again?");
}

QString oldRaceDataQuestion(const QString& dateText) {
    return QStringLiteral("Do you wish to save") + kCrLf + QStringLiteral("the race data from") +
           kCrLf + dateText + QStringLiteral("?");
}

QString oldRaceDataKeptMessage(const QString& dateText, const QString& newPath) {
    return QStringLiteral("Race data from ") + dateText + kCrLf + QString(15, QLatin1Char(' ')) +
           QStringLiteral("saved in") + kCrLf + newPath;
}

QString flyerNotFoundMessage(const QString& description, const QByteArray& club3,
                             const QByteArray& flyer, const QString& ownerName) {
    return description + kCrLf + QStringLiteral("Club #: ") + latin1(club3) +
           QStringLiteral(" Flyer #: ") + latin1(flyer) + QStringLiteral(" ") +
           PadText(ownerName, 20, QStringLiteral(" "), true) + QStringLiteral(" - Not found! ") +
           kCrLf + kCrLf + QStringLiteral("The DataBase on this computer might not contain") +
           kCrLf + QStringLiteral("correct color information.") + kCrLf + kCrLf +
           QStringLiteral("Color from this race file should not be transferred to WinSpeed.");
}

namespace {

// The look-ups of one export: a failure is told once per flyer number and
// switches the colour look-ups off for the rest of the command.
class Lookups {
  public:
    Lookups(const RaceCommandContext& ctx, AdminDatabase& db, const RaceReadout& readout)
        : ctx_(ctx), db_(db), readout_(readout) {}

    void checkFlyer(const RaceHeader& header, const QString& owner) {
        // checkFlyer's own failure also goes through failed, so a missing flyer turns colour
        // look-ups off for the rest of the command.
        DbError e = unavailable(FlyersSlot);
        Flyer flyer;
        if (!e)
            e = FlyerStore(db_).findInClub(fieldNumber(header.clubNumber()),
                                           fieldNumber(header.flyerNumber()), flyer);
        if (e) failed(e.description, header, owner);
    }

    QString colour(const RaceHeader& header, const ArrivalRecord& arrival, const QString& owner) {
        // Once any look-up has failed, every later clocking gets "UNKN" without touching the
        // database.
        if (!coloursOn_) return QStringLiteral("UNKN");
        DbError e = unavailable(BirdsSlot);
        QString stored;
        if (!e) {
            // The whole band: club letters and number alone recur from year to year.
            e = BirdStore(db_).colourOfBand(latin1(arrival.band()), stored);
        }
        if (!e) {
            // Module version 3.37 rounds to 337 and keeps the stored colour text; 3.40 gives 340
            // and switches to the colour table's abbreviation.
            if (qRound(ctx_.link.status().ModuleVersion * 100) <= 337) return stored;
            const int code = PigeonColourTable::codeOf(stored);
            if (const std::optional<QString> abbreviation = ctx_.colours.abbreviation(code))
                return *abbreviation;
            e = {kItemNotFound, QStringLiteral("The colour \"%1\" of band %2 is not in the "
                                               "colour table.")
                                    .arg(stored, latin1(arrival.band()))};
        }
        failed(e.description, header, owner);
        return QStringLiteral("UNKN");
    }

  private:
    DbError unavailable(Slot slot) const {
        // An open slot is no error. Otherwise the error the database gave on opening is reported,
        // and failing that a generic not-open error.
        if (db_.isOpen(slot)) return {};
        if (readout_.databaseError) return readout_.databaseError;
        return {kNotOpen, QStringLiteral("The database is not open.")};
    }

    void failed(const QString& description, const RaceHeader& header, const QString& owner) {
        const QByteArray flyer = header.flyerNumber();
        // A message appears only when the flyer differs from the last one reported, so consecutive
        // races of one flyer produce one message.
        if (lastReported_ != flyer) {
            ctx_.prompts.message(flyerNotFoundMessage(description, clubNumber3(header), flyer, owner));
            lastReported_ = flyer;
        }
        coloursOn_ = false;
    }

    const RaceCommandContext& ctx_;
    AdminDatabase& db_;
    const RaceReadout& readout_;
    bool coloursOn_ = true;
    std::optional<QByteArray> lastReported_;
};

// The whole file at once: a save appends to the week's file by writing its old
// contents and the new records beside it, so the old file stays as it was unless
// the new one is complete. Empty on success, else the reason.
QString writeWhole(const QString& path, const QByteArray& contents) {
    return writeWholeFile(path, contents).reason;
}

QString notWritten(const QString& path, const QString& reason) {
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" could not be written: ") + reason + kCrLf + kNotSaved;
}

}  // namespace

std::optional<QString> SaveWinSpeedFile(const RaceCommandContext& ctx, AdminDatabase& db,
                                        RaceReadout& readout) {
    Prompts& prompts = ctx.prompts;
    // The race folder and any parents are made before the dialog proposes the week's file inside
    // it.
    QDir().mkpath(ctx.raceFolder);
    // The week's file collects every save of the week: choosing it adds to it.
    const std::optional<QString> chosen =
        prompts.saveFile(QStringLiteral("Save As"), ctx.raceFolder + weeklyFileName(readout.week),
                         QStringLiteral("WinSpeed Data Files (*.D00)"), IfFileExists::AddTo);
    // A cancelled dialog and an empty answer are both treated as no save.
    if (!chosen || chosen->isEmpty()) {
        prompts.message(kNotSaved);
        return std::nullopt;
    }
    const QString path = *chosen;

    // What is already there: a new file, a save to append to, or an old week.
    enum class Start { New, Append, Replace, KeepOld } start = Start::New;
    QByteArray existing;
    QString oldPath, oldDateText;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            prompts.message(QStringLiteral("Error opening file") + kCrLf + file.errorString() +
                            kCrLf + kNotSaved);
            return std::nullopt;
        }
        existing = file.readAll();
        // readAll does not report failure itself, so the device error is checked after it.
        if (file.error() != QFileDevice::NoError) {
            prompts.message(QStringLiteral("Error opening file") + kCrLf + file.errorString() +
                            kCrLf + kNotSaved);
            return std::nullopt;
        }
    }
    // A missing or empty file stays Start::New and is simply written.
    if (!existing.isEmpty()) {
        const FileStart first = inspectFileStart(existing);
        // A non-empty file whose first item is not a valid "0" save header is left alone and
        // nothing is written.
        if (!first.raceData) {
            prompts.message(QStringLiteral("Error opening file") + kCrLf +
                            QStringLiteral("Race data not saved"));
            return std::nullopt;
        }
        start = Start::Append;
        // The question appears when the file's header date is over 350 days before the liberation
        // date; 400 days gives daysTo -400. Yes moves the old file aside, No overwrites it,
        // anything else stops.
        if (readout.liberationDate.daysTo(first.date) < -350) {
            const PromptAnswer a = prompts.ask(Prompt{
                oldRaceDataQuestion(first.dateText), QStringLiteral("Old race data"),
                PromptIcon::Question, PromptButtons::YesNo, PromptAnswer::Yes, false});
            if (a == PromptAnswer::Yes) {
                start = Start::KeepOld;
                oldDateText = first.dateText;
                oldPath = oldFileName(path, oldDateText);
                // An existing file of the old name would be lost if this one were moved onto it,
                // so the save stops.
                if (QFileInfo::exists(oldPath)) {
                    prompts.message(QStringLiteral("The file ") +
                                    QDir::toNativeSeparators(oldPath) +
                                    QStringLiteral(" already exists; the old race data stay in ") +
                                    QDir::toNativeSeparators(path) + QStringLiteral(".") + kCrLf +
                                    kNotSaved);
                    return std::nullopt;
                }
            } else if (a == PromptAnswer::No) {
                start = Start::Replace;
            } else {
                prompts.message(kNotSaved);
                return std::nullopt;
            }
        }
    }

    // The owner is read once per command and kept in the readout, so later uses reuse it.
    if (!readout.ownerName) readout.ownerName = readModuleOwner(ctx.link, ctx.progress);
    const QString owner = readout.ownerName->trimmed();

    // Each race's "1", "2" and "3" lines, kept apart to be found again in the file.
    QList<QByteArray> races;
    Lookups lookups(ctx, db, readout);
    const RaceLists& lists = readout.lists;
    const ClockStatus& status = ctx.link.status();
    int written = 0;
    // Races run from 1 to match ArrivalRace; clockings numbered 0, before every header, belong to
    // no race and are not written.
    for (int r = 1; r <= lists.RaceCount(); ++r) {
        const RaceHeader header{lists.RaceHeaders[r - 1]};
        lookups.checkFlyer(header, owner);
        QList<QString> colours;
        // Colours are gathered first because the owner line needs the race's clocking count, which
        // equals colours.size().
        for (int i = 0; i < lists.ArrivalCount(); ++i)
            if (lists.ArrivalRace[i] == r)
                colours << lookups.colour(header, ArrivalRecord{lists.Arrivals[i]}, owner);

        ctx.progress.show();
        ctx.progress.repaint();
        ctx.progress.setCaption(owner);
        QByteArray race = raceOwnerRecord(header, int(colours.size()), owner,
                                          status.ModuleVersion, status.ModelCode) + "\r\n";
        race += raceTimesRecord(header) + "\r\n";
        qsizetype next = 0;
        for (int i = 0; i < lists.ArrivalCount(); ++i) {
            if (lists.ArrivalRace[i] != r) continue;
            // This loop visits the same arrivals in the same order as the colour loop, so next
            // stays in step with them.
            race += arrivalLine(header, ArrivalRecord{lists.Arrivals[i]}, colours[next++]) + "\r\n";
            // written keeps counting across races, so the progress text shows the command's
            // running total.
            ++written;
            ctx.progress.setCountText(QString::number(written) + QStringLiteral(" Records Written"));
            ctx.progress.repaint();
        }
        ctx.progress.hide();
        races << race;
    }
    // Each race text already ends in CR LF, so they are joined with no separator.
    const QByteArray save = saveHeaderRecord(readout.liberationDate) + "\r\n" + races.join();

    // The same race twice in the file would count each of its birds twice.
    if (start == Start::Append && racesAlreadySaved(existing, races) &&
        prompts.ask(Prompt{alreadySavedQuestion(path), QString(), PromptIcon::Question,
                           PromptButtons::YesNo, PromptAnswer::No, false}) != PromptAnswer::Yes) {
        db.closeSlot(FlyersSlot);
        db.closeSlot(BirdsSlot);
        return std::nullopt;
    }

    QString failure;
    switch (start) {
        case Start::New:
        case Start::Replace:
            failure = writeWhole(path, save);
            break;
        case Start::Append:
            // Old and new records go out in one write, so a failed write leaves the old file's
            // bytes untouched.
            failure = writeWhole(path, existing + save);
            break;
        case Start::KeepOld: {
            QFile old(path);
            // The old file is moved aside before the new week's file takes its name.
            if (!old.rename(oldPath)) {
                failure = old.errorString();
                break;
            }
            failure = writeWhole(path, save);
            if (!failure.isEmpty()) QFile::rename(oldPath, path);  // back as it was
            else prompts.message(oldRaceDataKeptMessage(oldDateText, QDir::toNativeSeparators(oldPath)),
                                 QStringLiteral("Old race data"), PromptIcon::Warning);
            break;
        }
    }
    // These closes run whether or not the write succeeded.
    db.closeSlot(FlyersSlot);
    db.closeSlot(BirdsSlot);
    if (!failure.isEmpty()) {
        prompts.message(notWritten(path, failure));
        return std::nullopt;
    }
    prompts.message(QStringLiteral("Race data copied to file OK."));
    return path;
}

std::optional<QString> runWinSpeed(const RaceCommandContext& ctx) {
    AdminDatabase db(ctx.programFolder);
    // No readout means the command stopped and has said why; the save is then skipped and nothing
    // is returned.
    std::optional<RaceReadout> readout = ReadRaceData(ctx, db);
    std::optional<QString> path;
    if (readout) path = SaveWinSpeedFile(ctx, db, *readout);
    // The port may still be open after the readout or the owner read; closing it here ends the
    // command with the link closed.
    if (ctx.link.port().isOpen()) ctx.link.port().close();
    return path;
}

}  // namespace tarvel
