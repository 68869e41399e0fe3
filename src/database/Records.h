#pragma once
// The administration database's rows as typed records, one per table. Members carry the
// tables' column names; id is the row's own key (ClubID and FlyerID for clubs and flyers,
// the rowid for birds and liberation points, whose tables have no key column).
#include <QString>

namespace tarvel {

struct Club {
    qint64 ClubID = 0;
    QString ClubName;
};

struct Flyer {
    qint64 FlyerID = 0;
    qint64 ClubID = 0;
    QString Name, Address, CityStateZip, email, Phone, Longitude, Latitude;
};

struct Bird {
    qint64 id = 0;
    qint64 BirdFlyerID = 0;
    QString NatOrg, HatchYr, clubletters, bnumber, sex, elecnumber, color, type;
};

struct LiberationPoint {
    qint64 id = 0;
    QString racenum, racedate, racename, racetype;
};

}  // namespace tarvel
