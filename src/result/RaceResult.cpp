/*
 * Turns saved race files into a combined race result. raceGroups reads every non-training race
 * file in a folder, collects each race header's arrivals, groups them by race number, date and
 * site, and keeps one copy of a header saved in several files. computeRaceResult goes loft by
 * loft: it looks up the owner and the loft position, derives a pro-rata clock correction from the
 * header's knock-off, and for each clocked bird works out its corrected arrival, its flight time
 * less any dead time and its distance, or a reason it is not placed. Candidates are sorted by
 * velocity with a full tie-break and given places, and resultCsv writes the placed birds. Exact
 * 128-bit products keep comparisons and roundings free of floating error.
 */
#include "RaceResult.h"

#include <GeographicLib/Geodesic.hpp>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "RaceFileList.h"
#include "RaceFileRead.h"

namespace tarvel {

namespace {

// Products of a distance and a flight time exceed 64 bits; GCC's 128-bit integer keeps
// them exact.
__extension__ typedef __int128 Wide;

// Milliseconds in a day, used to split a time into whole days and the part of the last day.
constexpr qint64 kMsPerDay = 86'400'000;
// The upper velocity bound. Faster birds are listed as not placed.
constexpr int kMaxMetresPerMinute = 3000;

QString latin1(const QByteArray& b) { return QString::fromLatin1(b); }

// Strips the padding of fixed-width fields, so the padding does not become part of a group key.
QByteArray withoutTrailingBlanks(QByteArray text) {
    while (text.endsWith(' ')) text.chop(1);
    return text;
}

// a / b rounded half away from zero; b > 0.
qint64 roundedQuotient(Wide a, Wide b) {
    // Doubling before dividing rounds at the half. 7/2 gives (14+2)/4 = 4, and -7/2 gives -4. 5/3
    // gives (10+3)/6 = 2.
    const Wide q = (2 * (a < 0 ? -a : a) + b) / (2 * b);
    return qint64(a < 0 ? -q : q);
}

// A header time as the audit shows it; one that is no time shows as the file has it.
QString headerTimeText(const QByteArray& header, int from) {
    // Formats the 12-byte time field at offset from, or returns those raw bytes when they are not
    // a time.
    const std::optional<QDateTime> t = headerDateTime(header, from);
    return t ? t->toString(QStringLiteral("MM/dd/yy hh:mm:ss")) : latin1(field(header, from, 12));
}

// The dead time in [epoch, t), t in milliseconds from a midnight (the epoch's, UTC): whole
// days of it, and the part of the last day. A closed form, so a bird corrected far into
// the future by a bad knock-off costs no more than any other.
qint64 deadTimeBefore(qint64 t, const DeadTime& dead) {
    // Example for a 22:00-05:00 dead time: start is 79,200,000, end is 18,000,000, the period
    // wraps, and perDay is 25,200,000 ms (7 h). At day 2, 03:00 (into = 10,800,000), the result is
    // 2 x 25,200,000 + 10,800,000 + 0 = 61,200,000.
    const qint64 start = qint64(dead.startMinute) * 60'000, end = qint64(dead.endMinute) * 60'000;
    const bool wraps = end <= start;
    const qint64 perDay = wraps ? kMsPerDay - start + end : end - start;
    qint64 days = t / kMsPerDay, into = t % kMsPerDay;
    // Makes the division floor for negative times: t = -1 gives days -1 and into 86,399,999.
    if (into < 0) into += kMsPerDay, --days;
    const auto within = [into](qint64 lo, qint64 hi) { return std::clamp(into, lo, hi) - lo; };
    return days * perDay + (wraps ? within(0, end) + within(start, kMsPerDay) : within(start, end));
}

// The part of [from, to] that falls in the dead time of some night, the night that began
// the evening before the liberation included.
qint64 deadTimeOverlapMs(const QDateTime& from, const QDateTime& to, const DeadTime& dead) {
    // The difference of the two running totals is the dead time in [from, to).
    return deadTimeBefore(to.toMSecsSinceEpoch(), dead) -
           deadTimeBefore(from.toMSecsSinceEpoch(), dead);
}

// Clockings carry month and day only. The year is the liberation's, except where that
// puts the clocking far from the liberation: a race liberated in late December and
// clocked in January ends in the next year (the nearest of the three years is taken).
std::optional<QDateTime> clockedAt(const ArrivalRecord& a, const QDate& liberationDay) {
    const QByteArray t = a.time();
    // A field that is not all digits makes the clocking unreadable.
    if (!allDigits(t) || !allDigits(a.month()) || !allDigits(a.day())) return std::nullopt;
    const QTime time(t.mid(0, 2).toInt(), t.mid(2, 2).toInt(), t.mid(4, 2).toInt());
    if (!time.isValid()) return std::nullopt;
    const int month = a.month().toInt(), day = a.day().toInt();
    // Example: liberation on 2023-12-30 and a clocking of 01/02. 2023-01-02 is 362 days away, more
    // than 182, so 2024-01-02, 3 days away, is taken. A 02/29 clocking that is invalid in the
    // liberation's year also falls through to the other two years.
    QDate best(liberationDay.year(), month, day);
    if (!best.isValid() || std::llabs(liberationDay.daysTo(best)) > 182) {
        for (int year : {liberationDay.year() + 1, liberationDay.year() - 1}) {
            const QDate d(year, month, day);
            if (d.isValid() && (!best.isValid() || std::llabs(liberationDay.daysTo(d)) <
                                                       std::llabs(liberationDay.daysTo(best))))
                best = d;
        }
    }
    if (!best.isValid()) return std::nullopt;
    return QDateTime(best, time, Qt::UTC);
}

// A record whose 10 characters at offset 16 are all zeros was not clocked, and it counts only as
// basketed.
bool isClocked(const ArrivalRecord& a) { return field(a.text, 16, 10) != "0000000000"; }

// The clock's drift as the header's knock-off gives it: the clock was set from the
// master at `set`, and at the knock-off the master read `verified` while the clock read
// `clock`. Corrections are pro rata between the two.
struct ClockCorrection {
    bool apply = false;
    // When apply is false, the spans of 1 keep the quotient defined.
    qint64 setMs = 0, verifiedSpanS = 1, clockSpanS = 1;

    // Scales the time since setting by verified span over clock span. Example: a clock 60 s fast
    // after 86,400 s has spans 86,400 and 86,460. A clocking 43,230,000 ms after the setting
    // becomes 43,230,000 x 86,400 / 86,460 = 43,200,000 ms, so 30 s come off at half time.
    QDateTime corrected(const QDateTime& clocked) const {
        if (!apply) return clocked;
        const qint64 sinceSetMs = clocked.toMSecsSinceEpoch() - setMs;
        return QDateTime::fromMSecsSinceEpoch(
            setMs + roundedQuotient(Wide(sinceSetMs) * verifiedSpanS, clockSpanS), Qt::UTC);
    }
};

struct Candidate {
    PlacedBird bird;
    QString fileName;
    qint64 arrivalMs = 0;
};

// Faster first, then earlier arrival, band, flyer and file: a total order, so the
// lofts' order never shows in the result.
bool placedBefore(const Candidate& x, const Candidate& y) {
    // Compares distance/flight of the two birds by cross-multiplying, so no division rounds the
    // comparison: x is faster when dx x ty > dy x tx.
    const Wide lhs = Wide(x.bird.distance) * y.bird.flightMs,
               rhs = Wide(y.bird.distance) * x.bird.flightMs;
    if (lhs != rhs) return lhs > rhs;
    if (x.arrivalMs != y.arrivalMs) return x.arrivalMs < y.arrivalMs;
    if (x.bird.band != y.bird.band) return x.bird.band < y.bird.band;
    if (x.bird.flyer != y.bird.flyer) return x.bird.flyer < y.bird.flyer;
    return x.fileName < y.fileName;
}

// The same cross-multiplication. Birds with equal velocities share a place.
bool sameVelocity(const PlacedBird& x, const PlacedBird& y) {
    return Wide(x.distance) * y.flightMs == Wide(y.distance) * x.flightMs;
}

// Quotes a field only if it holds a comma, a quote, CR or LF, and doubles any inner quotes, so
// a"b,c becomes "a""b,c".
QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// "yyyy-MM-dd HH:mm:ss[.zzz]", written out: Qt's formatter would be most of the time a
// result of 100,000 birds takes.
QByteArray csvDateTime(const QDateTime& t, bool milliseconds) {
    const QDate d = t.date();
    const QTime c = t.time();
    char text[32];
    const int n =
        milliseconds
            ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(),
                            d.month(), d.day(), c.hour(), c.minute(), c.second(), c.msec())
            : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                            d.day(), c.hour(), c.minute(), c.second());
    // n is the length snprintf reports; both formats fit the 32-byte buffer for four-digit years.
    return QByteArray(text, n);
}

// Velocity in units per minute, in ten-thousandths, rounded from the exact quotient.
qint64 velocityTenThousandths(const PlacedBird& bird) {
    // distance is in thousandths of a unit and flight time in milliseconds. Example: 1,000,000
    // over 600,000 ms gives 1,000,000, shown as 100.0000 per minute.
    return roundedQuotient(Wide(bird.distance) * 60 * 10'000, bird.flightMs);
}

}  // namespace

// Splits the magnitude at 10^decimals and zero-pads the fraction. With 3 decimals, -1234 gives
// "-1.234" and 5 gives "0.005".
QString thousandthsText(qint64 value, int decimals) {
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const qint64 magnitude = std::llabs(value);
    return (value < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / scale) +
           QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
}

// Pluralizes by count: one loft reads "(1 loft)", any other count "lofts".
QString RaceGroup::choiceLine() const {
    return QStringLiteral("Race %1  %2  %3  (%4 %5)")
        .arg(key.raceNumber)
        .arg(latin1(key.raceDate), latin1(key.site))
        .arg(lofts.size())
        .arg(lofts.size() == 1 ? QStringLiteral("loft") : QStringLiteral("lofts"));
}

// Training files are skipped, and unreadable files are named in unreadable when it is given. Only
// blocks that are race headers become lofts.
QList<RaceGroup> raceGroups(const QString& folder, QStringList* unreadable) {
    QList<RaceGroup> groups;
    for (const RaceFileEntry& entry : listRaceFiles(folder)) {
        if (entry.training) continue;
        QString error;
        const std::optional<LoadedRaceFile> loaded =
            loadRaceFile(QDir(folder).filePath(entry.fileName), &error);
        if (!loaded) {
            if (unreadable) *unreadable << entry.fileName;
            continue;
        }
        const RaceLists& lists = loaded->lists;
        for (int r = 0; r < lists.RaceCount(); ++r) {
            const RaceHeader header{lists.RaceHeaders[r]};
            if (blockKind(header.text) != BlockKind::RaceHeader) continue;
            LoftRace loft{entry.fileName, header, {}, {}};
            // ArrivalRace holds each arrival's race counted from 1, hence r + 1.
            for (int i = 0; i < lists.ArrivalCount(); ++i)
                if (lists.ArrivalRace[i] == r + 1)
                    loft.arrivals << ArrivalRecord{lists.Arrivals[i]};
            const RaceKey key{fieldNumber(header.raceNumber()), header.raceDate(),
                              withoutTrailingBlanks(header.raceName())};
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const RaceGroup& g) { return g.key == key; });
            if (group == groups.end()) {
                groups << RaceGroup{key, {}};
                group = groups.end() - 1;
            }
            // The same header twice is the same module's race saved twice: the module's
            // records do not change after the knock-off, so one copy counts, the one
            // with the most records (a later save), else the first by name.
            auto same =
                std::find_if(group->lofts.begin(), group->lofts.end(),
                             [&](const LoftRace& l) { return l.header.text == header.text; });
            if (same == group->lofts.end()) {
                group->lofts << loft;
            } else if (loft.arrivals.size() > same->arrivals.size()) {
                // The replaced copy's name joins the duplicates the kept copy inherits, so the
                // audit names every file of the race.
                loft.duplicateFiles = same->duplicateFiles;
                loft.duplicateFiles << same->fileName;
                *same = loft;
            } else {
                same->duplicateFiles << loft.fileName;
            }
        }
    }
    // Sorting lofts by file name (ignoring case) and groups by number, date and site makes the
    // order independent of how the folder was listed.
    for (RaceGroup& g : groups)
        std::stable_sort(g.lofts.begin(), g.lofts.end(), [](const LoftRace& x, const LoftRace& y) {
            return x.fileName.compare(y.fileName, Qt::CaseInsensitive) < 0;
        });
    std::stable_sort(groups.begin(), groups.end(), [](const RaceGroup& x, const RaceGroup& y) {
        if (x.key.raceNumber != y.key.raceNumber) return x.key.raceNumber < y.key.raceNumber;
        if (x.key.raceDate != y.key.raceDate) return x.key.raceDate < y.key.raceDate;
        return x.key.site < y.key.site;
    });
    return groups;
}

// Example: "22:00-05:00" gives {1320, 300}. An end before the start means a dead time that runs
// past midnight.
std::optional<DeadTime> parseDeadTime(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*-\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int h1 = m.captured(1).toInt(), m1 = m.captured(2).toInt(), h2 = m.captured(3).toInt(),
              m2 = m.captured(4).toInt();
    if (h1 > 23 || h2 > 23 || m1 > 59 || m2 > 59) return std::nullopt;
    // Equal ends would be a night of 24 hours: no flight time at all.
    if (h1 == h2 && m1 == m2) return std::nullopt;
    return DeadTime{h1 * 60 + m1, h2 * 60 + m2};
}

// The distance in metres on the WGS84 ellipsoid, from GeographicLib's inverse geodesic problem.
double geodesicMetres(double lat1, double lon1, double lat2, double lon2) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, metres);
    return metres;
}

// Units per minute as a double, and 0 when there is no flight time.
double PlacedBird::velocity() const {
    return flightMs > 0 ? double(distance) * 60.0 / double(flightMs) : 0.0;
}

QString velocityText(const PlacedBird& bird) {
    if (bird.flightMs <= 0) return QString();
    // Three decimals, rounded from the exact product. It is empty when there is no flight time.
    return thousandthsText(roundedQuotient(Wide(bird.distance) * 60 * 1000, bird.flightMs));
}

QString LoftAudit::line() const {
    QString text = flyer + QStringLiteral(" (") + fileName + QStringLiteral("): set ") + set;
    if (knockOff.isEmpty()) {
        text += QStringLiteral(", no knock-off");
    } else {
        text +=
            QStringLiteral(", verified time ") + stop + QStringLiteral(", clock time ") + knockOff;
        // Only positive values get a "+", since negative numbers carry their own minus sign.
        if (errorSeconds)
            text += QStringLiteral(", error %1%2 s")
                        .arg(*errorSeconds > 0 ? "+" : "")
                        .arg(*errorSeconds);
        if (errorPer24Hours)
            text += QStringLiteral(" (%1%2 s per 24 h)")
                        .arg(*errorPer24Hours > 0 ? "+" : "")
                        .arg(*errorPer24Hours, 0, 'f', 3);
    }
    text += QStringLiteral("; ") + correction +
            QStringLiteral("; basketed %1, clocked %2").arg(basketed).arg(clocked);
    for (const QString& note : notes) text += QStringLiteral("; ") + note;
    return text;
}

RaceResult computeRaceResult(const RaceGroup& race, const GeoPosition& site,
                             const ResultOptions& options, const LoftOwnerLookup& owners) {
    RaceResult result;
    result.key = race.key;
    result.site = site;
    result.options = options;

    struct Loft {
        const LoftRace* race;
        LoftOwner owner;
        QString flyer;
    };
    QList<Loft> lofts;
    for (const LoftRace& l : race.lofts) {
        // With no lookup, every owner is unknown and named by club and flyer number.
        Loft loft{&l, owners ? owners(l.header) : LoftOwner{}, {}};
        loft.flyer = loft.owner.known
                         ? loft.owner.name
                         : QStringLiteral("Club %1 flyer %2")
                               .arg(latin1(l.header.clubNumber()), latin1(l.header.flyerNumber()));
        lofts << loft;
    }
    // Ordering by flyer and then by file fixes the order of the audit lines.
    std::stable_sort(lofts.begin(), lofts.end(), [](const Loft& x, const Loft& y) {
        if (x.flyer != y.flyer) return x.flyer < y.flyer;
        return x.race->fileName < y.race->fileName;
    });

    const QDate liberationDay = options.liberation.date();
    QList<Candidate> candidates;
    for (const Loft& loft : lofts) {
        const RaceHeader& h = loft.race->header;
        LoftAudit audit;
        audit.flyer = loft.flyer;
        audit.fileName = loft.race->fileName;
        const std::optional<QDateTime> set = headerDateTime(h.text, 20);
        audit.set = headerTimeText(h.text, 20);

        ClockCorrection clock;
        if (!h.hasKnockOff()) {
            audit.correction = QStringLiteral("not corrected: no knock-off");
        } else {
            const std::optional<QDateTime> verified = headerDateTime(h.text, 32),
                                           clockTime = headerDateTime(h.text, 44);
            audit.stop = headerTimeText(h.text, 32);
            audit.knockOff = headerTimeText(h.text, 44);
            if (!set || !verified || !clockTime) {
                audit.correction =
                    QStringLiteral("not corrected: a clock time of the header is unreadable");
            } else if (set->secsTo(*verified) <= 0 || set->secsTo(*clockTime) <= 0) {
                audit.errorSeconds = int(verified->secsTo(*clockTime));
                audit.correction =
                    QStringLiteral("not corrected: the knock-off is not after the setting");
            } else {
                const int error = int(verified->secsTo(*clockTime));
                audit.errorSeconds = error;
                // Example: a 60 s error over 43,200 s from the setting to the verified time gives
                // 120 s per 24 h.
                audit.errorPer24Hours = double(error) * 86400.0 / double(set->secsTo(*verified));
                if (options.correction == Correction::None) {
                    audit.correction = QStringLiteral("not corrected (no correction chosen)");
                } else if (options.correction == Correction::ProRataOver &&
                           std::abs(error) <= options.correctOverSeconds) {
                    audit.correction = QStringLiteral("not corrected: error within %1 s")
                                           .arg(options.correctOverSeconds);
                } else {
                    clock = {true, set->toMSecsSinceEpoch(), set->secsTo(*verified),
                             set->secsTo(*clockTime)};
                    audit.correction = QStringLiteral("corrected pro rata");
                }
            }
        }
        if (!loft.race->duplicateFiles.isEmpty())
            audit.notes << QStringLiteral("the same race also in %1, counted once")
                               .arg(loft.race->duplicateFiles.join(QStringLiteral(", ")));

        audit.basketed = int(loft.race->arrivals.size());
        std::optional<qint64> distanceMm;
        // Whole millimetres rounded from the geodesic. Without a known owner and a loft position,
        // each clocked bird of the loft is not placed.
        if (loft.owner.known && loft.owner.loft)
            distanceMm = qint64(
                std::llround(geodesicMetres(site.latitude, site.longitude,
                                            loft.owner.loft->latitude, loft.owner.loft->longitude) *
                             1000.0));
        // The year-turn note is added only once per loft.
        bool turnedYear = false;
        for (const ArrivalRecord& a : loft.race->arrivals) {
            if (!isClocked(a)) continue;
            ++audit.clocked;
            auto notPlaced = [&](const QString& reason) {
                result.notPlaced << NotPlacedBird{loft.flyer, a.band(), reason};
            };
            if (!loft.owner.known) {
                notPlaced(QStringLiteral("flyer not in the database"));
                continue;
            }
            if (!distanceMm) {
                notPlaced(QStringLiteral("loft without a position"));
                continue;
            }
            const std::optional<QDateTime> clocked = clockedAt(a, liberationDay);
            if (!clocked) {
                notPlaced(QStringLiteral("clocking time or date unreadable"));
                continue;
            }
            if (clocked->date().year() != liberationDay.year() && !turnedYear) {
                turnedYear = true;
                audit.notes
                    << QStringLiteral(
                           "clockings of %1 taken as of %2, the year nearest the liberation")
                           .arg(clocked->date().toString(QStringLiteral("MM/dd")))
                           .arg(clocked->date().year());
            }
            PlacedBird bird;
            bird.flyer = loft.flyer;
            bird.band = a.band();
            bird.clocked = *clocked;
            bird.arrival = clock.corrected(*clocked);
            // Positive when the correction moved the arrival later.
            bird.correctionMs = bird.clocked.msecsTo(bird.arrival);
            if (bird.arrival < options.liberation) {
                notPlaced(
                    QStringLiteral("clocked before the liberation (%1)")
                        .arg(bird.arrival.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))));
                continue;
            }
            // Elapsed time from the liberation less any dead time between the two times.
            bird.flightMs = options.liberation.msecsTo(bird.arrival) -
                            (options.deadTime ? deadTimeOverlapMs(options.liberation, bird.arrival,
                                                                  *options.deadTime)
                                              : 0);
            // The bounds hold in metres per minute whatever the unit shown.
            if (bird.flightMs <= 0 || *distanceMm <= 0 ||
                Wide(*distanceMm) * 60 > Wide(kMaxMetresPerMinute) * bird.flightMs) {
                const QString velocity =
                    bird.flightMs > 0
                        ? thousandthsText(roundedQuotient(Wide(*distanceMm) * 60 * 1000, bird.flightMs))
                        : QStringLiteral("infinite");
                notPlaced(QStringLiteral("velocity %1 m/min, outside 0 to %2 m/min")
                              .arg(velocity)
                              .arg(kMaxMetresPerMinute));
                continue;
            }
            // Thousandths of a yard from the whole millimetres: 1 yd = 914.4 mm exactly.
            bird.distance = options.unit == DistanceUnit::Metres
                                ? *distanceMm
                                : roundedQuotient(Wide(*distanceMm) * 10'000, 9'144);
            const qint64 arrivalMs = bird.arrival.toMSecsSinceEpoch();
            candidates << Candidate{std::move(bird), loft.race->fileName, arrivalMs};
        }
        result.audit << audit;
    }

    // Places follow sorted order, and an equal velocity takes the previous bird's place, so three
    // birds with the first two tied get 1, 1, 3.
    std::sort(candidates.begin(), candidates.end(), placedBefore);
    for (int i = 0; i < candidates.size(); ++i) {
        PlacedBird bird = std::move(candidates[i].bird);
        bird.place = (i > 0 && sameVelocity(result.placed.last(), bird))
                         ? result.placed.last().place
                         : i + 1;
        result.placed << bird;
    }
    return result;
}

QByteArray resultCsv(const RaceResult& result) {
    QByteArray out = "place,flyer,band,distance_m,clocked,correction_s,arrival,flight_s,velocity\n";
    // Reserves about 128 bytes per bird to limit reallocations.
    out.reserve(out.size() + result.placed.size() * 128);
    for (const PlacedBird& b : result.placed) {
        // Distance, correction and flight are written with three decimals from thousandths or
        // milliseconds; velocity is written with four. Only the arrival time shows milliseconds.
        out += QByteArray::number(b.place) + ',' + csvField(b.flyer).toUtf8() + ',' +
               csvField(latin1(b.band)).toUtf8() + ',' + thousandthsText(b.distance).toLatin1() + ',' +
               csvDateTime(b.clocked, false) + ',' + thousandthsText(b.correctionMs).toLatin1() + ',' +
               csvDateTime(b.arrival, true) + ',' + thousandthsText(b.flightMs).toLatin1() + ',' +
               thousandthsText(velocityTenThousandths(b), 4).toLatin1() + '\n';
    }
    return out;
}

}  // namespace tarvel
