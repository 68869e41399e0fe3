#pragma once
// A bird's band as it is stored: the four parts in their fixed widths, the 14-character band
// key they make, and the birds' list order. The bird store tests and stores bands in these
// forms, and the bird window, the transfers and tarvel-cli show and send the same ones, so a
// band typed, received or imported is one band wherever it is looked up.
#include <QString>
#include <vector>

#include "Records.h"

namespace tarvel {

// The ring of a bird that has none: the bird window stores it for a new bird, and a received
// bird with it takes no ring from another.
inline const QString kNoRing = QStringLiteral("0000000000");

// NatOrg + HatchYr + clubletters + bnumber.
QString bandKeyOf(const QString& natOrg, const QString& hatchYr, const QString& clubletters,
                  const QString& bnumber);
QString bandKeyOf(const Bird& bird);

// Zero-filled on the left to 2.
QString hatchYearStored(const QString& typed);
// Right-aligned in 4 with blanks; a longer text keeps its last 4 characters.
QString clubLettersShown(const QString& typed);
// Zero-filled on the left to 6; a longer text keeps its last 6 characters.
QString bandNumberStored(const QString& typed);
// The four band parts as stored from the fields as typed: organisation upper case, year
// zero-filled to 2, club letters upper case right-aligned in 4, band number zero-filled
// to 6; the band key is then always 14 characters.
Bird bandFromFields(const QString& org, const QString& year, const QString& club,
                    const QString& number);

// The birds' list order: digits 3 to 6 of the band number, ties in stored order.
void sortForBirdList(std::vector<Bird>& birds);
// What that order compares.
inline QString birdListOrderKey(const QString& bnumber) { return bnumber.mid(2, 4); }

}  // namespace tarvel
