/*
 * Prepares four statements once on one slot: a count of flyers by name, a count of birds by band
 * key, and inserts into flyerlist and into birds. begin sets prepared_ only when all four succeed,
 * so after a failure the next call tries again. importFlyer runs the name check, the flyer's
 * insert, and each bird's band-key check and insert inside one inTransaction call. When that
 * transaction fails, it clears its results and the new FlyerID.
 */
#include "FlyerImport.h"

#include "BandRules.h"

namespace tarvel {

namespace {

const QString kFlyers = QStringLiteral("flyerlist"), kBirds = QStringLiteral("birds");
const QString kName = QStringLiteral("Name");
const QStringList kFlyerColumns{"ClubID", "Name",      "Address",  "CityStateZip",
                                "email",  "Longitude", "Latitude", "Phone"};
const QStringList kBirdColumns{"BirdFlyerID", "NatOrg",     "HatchYr", "clubletters", "bnumber",
                               "sex",         "elecnumber", "color",   "type"};

}  // namespace

DbError FlyerImport::begin() {
    if (prepared_) return {};
    // The two counts are prepared with an empty value only to fix their shape. Each run then binds
    // the real name or band key through the condition's values().
    if (DbError e =
            db_.prepareCount(slot_, kFlyers, Condition::nameEquals(kName, QString()), named_))
        return e;
    if (DbError e = db_.prepareCount(slot_, kBirds, Condition::bandKey(QString()), banded_))
        return e;
    if (DbError e = db_.prepareInsert(slot_, kFlyers, kFlyerColumns, addFlyer_)) return e;
    if (DbError e = db_.prepareInsert(slot_, kBirds, kBirdColumns, addBird_)) return e;
    prepared_ = true;
    return {};
}

DbError FlyerImport::flyersNamed(const QString& name, qint64& count) {
    count = 0;
    if (DbError e = begin()) return e;
    if (DbError e = named_.run(Condition::nameEquals(kName, name).values())) return e;
    count = named_.result();
    return {};
}

DbError FlyerImport::importFlyer(Flyer& flyer, const std::vector<Bird>& birds, FlyerImported& out) {
    out = {};
    if (DbError e = begin()) return e;
    const DbError error = db_.inTransaction(slot_, [&]() -> DbError {
        // A transaction that lost to another PC's runs again: it counts afresh.
        out = {};
        // A known name ends the transaction without writing anything: out.known is true and
        // FlyerID is left untouched.
        if (DbError e = named_.run(Condition::nameEquals(kName, flyer.Name).values())) return e;
        out.known = named_.result() > 0;
        if (out.known) return {};
        if (DbError e = addFlyer_.run({flyer.ClubID, flyer.Name, flyer.Address, flyer.CityStateZip,
                                       flyer.email, flyer.Longitude, flyer.Latitude, flyer.Phone}))
            return e;
        // The insert's result is the new row's id. Each bird below is stored with it as
        // BirdFlyerID.
        flyer.FlyerID = addFlyer_.result();
        for (int i = 0; i < int(birds.size()); ++i) {
            const Bird& bird = birds[size_t(i)];
            // The check runs inside the same transaction, so a bird inserted earlier in this loop
            // counts too. If two birds in the list share one band key, only the first is stored.
            if (DbError e = banded_.run(Condition::bandKey(bandKeyOf(bird)).values())) return e;
            if (banded_.result() > 0) {
                // Positions are indexes into birds. For example, if birds 0 and 2 have keys
                // already stored, duplicates becomes {0, 2} and birdsStored counts the rest.
                out.duplicates.push_back(i);
                continue;
            }
            if (DbError e =
                    addBird_.run({flyer.FlyerID, bird.NatOrg, bird.HatchYr, bird.clubletters,
                                  bird.bnumber, bird.sex, bird.elecnumber, bird.color, bird.type}))
                return e;
            ++out.birdsStored;
        }
        return {};
    });
    // Taken back whole: nothing of his is stored.
    if (error) {
        // Clears what the lambda's last run set (known, birdsStored, duplicates and the new
        // FlyerID), so the caller's values match tables that hold nothing of this flyer.
        out = {};
        flyer.FlyerID = 0;
    }
    return error;
}

}  // namespace tarvel
