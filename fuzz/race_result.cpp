// Fuzzes the race result over whatever a race file may hold: the input is one loft's race
// file, saved also under a second name, beside a well-formed loft. Every race of the
// folder is computed twice (correction and dead time, then neither). The result must
// never crash, place every clocked bird or say why not, keep places in order with a
// velocity above 0 and at most 3000 m/min, and write one CSV line per placed bird.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "RaceResult.h"

using namespace tarvel;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

void check(const RaceGroup& race, const ResultOptions& options) {
    const GeoPosition site{QStringLiteral("51"), QStringLiteral("4"), 51.0, 4.0};
    // Flyer numbers decide: even ones have a loft, those ending in 9 are unknown.
    const LoftOwnerLookup owners = [](const RaceHeader& h) {
        const int n = fieldNumber(h.flyerNumber());
        LoftOwner owner{n % 10 != 9, QStringLiteral("F%1").arg(n), std::nullopt};
        if (n % 2 == 0) owner.loft = GeoPosition{{}, {}, 51.0 + n % 90 * 0.01, 4.5};
        return owner;
    };
    const RaceResult r = computeRaceResult(race, site, options, owners);
    if (r.audit.size() != race.lofts.size()) std::abort();
    int clocked = 0;
    for (const LoftAudit& a : r.audit) clocked += a.clocked, a.line();
    if (clocked != r.placed.size() + r.notPlaced.size()) std::abort();
    for (int i = 0; i < r.placed.size(); ++i) {
        const PlacedBird& b = r.placed[i];
        if (b.place < 1 || b.place > i + 1 || (i > 0 && b.place < r.placed[i - 1].place))
            std::abort();
        const double metresPerMinute =
            options.unit == DistanceUnit::Yards ? b.velocity() * 0.9144 : b.velocity();
        if (b.flightMs <= 0 || metresPerMinute <= 0 || metresPerMinute > 3000.0 * (1 + 1e-9))
            std::abort();
        velocityText(b);
    }
    if (resultCsv(r).count('\n') != r.placed.size() + 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    QTemporaryDir dir;
    write(dir.filePath(QStringLiteral("12340501.001")), raw);
    write(dir.filePath(QStringLiteral("05132601.001")), raw);
    write(dir.filePath(QStringLiteral("12340501.002")),
          "123405010020001234505132604000005142620000005142620004603 05/13 BENCHPT 00\r\n"
          "AU26B002000001009000005140\r\n");
    ResultOptions corrected;
    corrected.liberation = QDateTime(QDate(2026, 5, 13), QTime(6, 0), Qt::UTC);
    corrected.deadTime = DeadTime{21 * 60 + 30, 5 * 60};
    ResultOptions plain = corrected;
    plain.deadTime.reset();
    plain.correction = Correction::None;
    plain.unit = DistanceUnit::Yards;
    for (const RaceGroup& g : raceGroups(dir.path())) {
        g.choiceLine();
        check(g, corrected);
        check(g, plain);
    }
    return 0;
}
