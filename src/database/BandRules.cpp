/*
 * Derives the stored band forms from typed text, the key built from them and the bird list's
 * order; every padding call passes kRight as false.
 */
#include "BandRules.h"

#include <algorithm>

#include "RecordSet.h"
#include "TextConversions.h"

namespace tarvel {

namespace {
constexpr bool kRight = false;
}  // namespace

QString bandKeyOf(const QString& natOrg, const QString& hatchYr, const QString& clubletters,
                  const QString& bnumber) {
    // Joined with no separator, so only the fixed widths keep bands apart: unpadded, year "1" with
    // club "23" and year "12" with club "3" would give one key.
    return natOrg + hatchYr + clubletters + bnumber;
}

QString bandKeyOf(const Bird& b) { return bandKeyOf(b.NatOrg, b.HatchYr, b.clubletters, b.bnumber); }

QString hatchYearStored(const QString& typed) {
    return PadText(typed, 2, QStringLiteral("0"), kRight);
}

QString clubLettersShown(const QString& typed) {
    return PadText(typed, 4, QStringLiteral(" "), kRight);
}

QString bandNumberStored(const QString& typed) {
    return PadText(typed, 6, QStringLiteral("0"), kRight);
}

Bird bandFromFields(const QString& org, const QString& year, const QString& club,
                    const QString& number) {
    Bird b;
    // Capitals within Latin-1: the band must stay the one the clock and the DOS files know.
    b.NatOrg = latin1Capitals(org);
    b.HatchYr = hatchYearStored(year);
    b.clubletters = clubLettersShown(latin1Capitals(club));
    b.bnumber = bandNumberStored(number);
    return b;
}

void sortForBirdList(std::vector<Bird>& birds) {
    // Stable sort: band numbers "001234" and "991234" both compare as "1234" and keep their stored
    // order.
    std::stable_sort(birds.begin(), birds.end(), [](const Bird& a, const Bird& b) {
        return birdListOrderKey(a.bnumber) < birdListOrderKey(b.bnumber);
    });
}

}  // namespace tarvel
