/*
 * Stores loft positions by FlyerID and release-site positions by a folded name key, in two tables
 * on the store's slot. Both setters replace a position by deleting any old row and inserting the
 * new one inside one transaction, so a failure keeps the old position. Single reads share readOne,
 * which asks only for the four position columns and takes the first row. The lists read whole
 * tables and sort by folded name, so letter case does not split the order.
 */
#include "PositionStore.h"

#include <QHash>
#include <algorithm>

#include "FlyerStore.h"

namespace tarvel {

namespace {

const QString kLofts = QStringLiteral("loft_positions"), kSites = QStringLiteral("site_positions");
const QString kFlyerId = QStringLiteral("FlyerID"), kSiteName = QStringLiteral("SiteName");
const QString kLatitudeText = QStringLiteral("LatitudeText"),
              kLongitudeText = QStringLiteral("LongitudeText"),
              kLatitude = QStringLiteral("Latitude"), kLongitude = QStringLiteral("Longitude");
// Naming the columns lets an open skip the table's column look-up that an all-columns open needs.
const QStringList kPositionColumns{kLatitudeText, kLongitudeText, kLatitude, kLongitude};

FieldValues positionFields(const GeoPosition& p) {
    return {{kLatitudeText, p.latitudeText},
            {kLongitudeText, p.longitudeText},
            {kLatitude, p.latitude},
            {kLongitude, p.longitude}};
}

GeoPosition positionAt(const RecordSet& rs) {
    return {rs.text(kLatitudeText), rs.text(kLongitudeText), rs.value(kLatitude).toDouble(),
            rs.value(kLongitude).toDouble()};
}

// Names in the order a person looks them up: letter case aside, as the name keys compare.
bool namedBefore(const QString& a, const QString& b) { return foldName(a) < foldName(b); }

}  // namespace

DbError PositionStore::setLoft(qint64 flyerId, const GeoPosition& position) {
    return db_.inTransaction(slot_, [&]() -> DbError {
        QString name;
        // The name serves only as a test that the flyer exists: when no flyer has that id,
        // nameOf's error ends the transaction before any loft row is touched.
        if (const DbError e = FlyerStore(db_, slot_).nameOf(flyerId, name)) return e;
        if (const DbError e = db_.deleteRows(slot_, kLofts, Condition::equals(kFlyerId, flyerId)))
            return e;
        FieldValues fields = positionFields(position);
        // FlyerID leads the fields, so the insert binds it together with the four position values.
        fields.insert(fields.begin(), {kFlyerId, flyerId});
        return db_.insertRow(slot_, kLofts, fields);
    });
}

DbError PositionStore::clearLoft(qint64 flyerId) {
    return db_.deleteRows(slot_, kLofts, Condition::equals(kFlyerId, flyerId));
}

DbError PositionStore::loft(qint64 flyerId, std::optional<GeoPosition>& out) {
    return readOne(kLofts, Condition::equals(kFlyerId, flyerId), out);
}

DbError PositionStore::readOne(const QString& table, const Condition& where,
                               std::optional<GeoPosition>& out) {
    out.reset();
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, table, where, rs, kPositionColumns)) return e;
    rs.moveFirst();
    // An empty result leaves out as nullopt and still returns success.
    if (rs.hasCurrent()) out = positionAt(rs);
    return {};
}

DbError PositionStore::listLofts(std::vector<LoftPosition>& out) {
    out.clear();
    std::vector<FlyerListEntry> flyers;
    if (const DbError e = FlyerStore(db_, slot_).list(QString(), flyers)) return e;
    // A stable sort keeps flyers whose names fold alike, such as "de Wit" and "De Wit", in stored
    // order.
    std::stable_sort(flyers.begin(), flyers.end(),
                     [](const FlyerListEntry& a, const FlyerListEntry& b) {
                         return namedBefore(a.Name, b.Name);
                     });
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, kLofts, Condition::all(), rs,
                                          QStringList{kFlyerId} + kPositionColumns))
        return e;
    // One read of every loft, hashed by FlyerID, instead of one query per flyer; a loft whose
    // flyer is not in the list is left out.
    QHash<qint64, GeoPosition> lofts;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lofts.insert(rs.value(kFlyerId).toLongLong(), positionAt(rs));
    out.reserve(flyers.size());
    for (const FlyerListEntry& f : flyers) {
        LoftPosition loft{f.FlyerID, f.Name, std::nullopt};
        if (const auto found = lofts.constFind(f.FlyerID); found != lofts.cend())
            loft.position = *found;
        out.push_back(std::move(loft));
    }
    return {};
}

DbError PositionStore::setSite(const QString& siteName, const GeoPosition& position) {
    // The old row goes first: the name key is unique, and the new text of the name (another
    // letter case) replaces the old.
    return db_.inTransaction(slot_, [&]() -> DbError {
        if (const DbError e = removeSite(siteName)) return e;
        FieldValues fields = positionFields(position);
        // Stored without trailing blanks, matching how nameEquals trims the name it looks up.
        fields.insert(fields.begin(), {kSiteName, withoutTrailingBlanks(siteName)});
        return db_.insertRow(slot_, kSites, fields);
    });
}

DbError PositionStore::removeSite(const QString& siteName) {
    // The look-up compares folded keys, so "Ghent " and "GHENT" name the same site.
    return db_.deleteRows(slot_, kSites, Condition::nameEquals(kSiteName, siteName));
}

DbError PositionStore::site(const QString& siteName, std::optional<GeoPosition>& out) {
    return readOne(kSites, Condition::nameEquals(kSiteName, siteName), out);
}

DbError PositionStore::listSites(std::vector<SitePosition>& out) {
    out.clear();
    RecordSet rs;
    if (const DbError e = db_.openRecords(slot_, kSites, Condition::all(), rs,
                                          QStringList{kSiteName} + kPositionColumns))
        return e;
    out.reserve(size_t(rs.count()));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.push_back({rs.text(kSiteName), positionAt(rs)});
    // Sorted after reading, since the result set comes back in rowid order.
    std::stable_sort(out.begin(), out.end(), [](const SitePosition& a, const SitePosition& b) {
        return namedBefore(a.siteName, b.siteName);
    });
    return {};
}

}  // namespace tarvel
