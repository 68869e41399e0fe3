// Lofts and release sites on a real database file: a loft belongs to a flyer and goes with
// him, a site is one whatever the letter case and trailing blanks of its name.
#include <QSqlDatabase>
#include <QSqlQuery>

#include "AdminTestSupport.h"
#include "FlyerStore.h"
#include "PositionStore.h"

namespace tarvel {
namespace {

// Parses a position the test expects to be valid. On a refusal it records a non-fatal failure and
// returns an empty GeoPosition, so the test goes on.
GeoPosition at(const QString& lat, const QString& lon) {
    QString error;
    const std::optional<GeoPosition> p = parsePosition(lat, lon, &error);
    EXPECT_TRUE(p) << error.toStdString();
    return p.value_or(GeoPosition{});
}

// One string holds both kept texts and both values at six decimals, so a single comparison checks
// text and number. An absent position shows "none".
QString shown(const std::optional<GeoPosition>& p) {
    if (!p) return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(p->latitudeText, p->longitudeText)
        .arg(p->latitude, 0, 'f', 6)
        .arg(p->longitude, 0, 'f', 6);
}

// SetUp returns early when the engine is skipped, which leaves store empty. Both slots are opened
// before the store is built on db.
class Positions : public test::OnBothEngines {
  protected:
    void SetUp() override {
        OnBothEngines::SetUp();
        if (skipped()) return;
        openSlot(FlyersSlot);
        openSlot(BirdsSlot);
        store.emplace(*db);
    }
    QStringList lofts() {
        std::vector<LoftPosition> all;
        EXPECT_FALSE(store->listLofts(all));
        QStringList out;
        for (const LoftPosition& l : all) out << l.flyerName + u'|' + shown(l.position);
        return out;
    }
    QStringList sites() {
        std::vector<SitePosition> all;
        EXPECT_FALSE(store->listSites(all));
        QStringList out;
        for (const SitePosition& s : all) out << s.siteName + u'|' + shown(s.position);
        return out;
    }
    // optional, so the store can be built only after SetUp has opened the slots.
    std::optional<PositionStore> store;
};
// Each TEST_P runs once per engine in kBothEngines, named by engineName.
INSTANTIATE_TEST_SUITE_P(Engines, Positions, test::kBothEngines, test::engineName);
// What only the file has (its own triggers, its earlier steps).
class PositionsOnFile : public Positions {
  protected:
    // Pins the engine to the file, so these TEST_F cases run on a real database file only.
    Engine engine() const override { return Engine::File; }
};

// The order adams, Cole, SMITH shows that the list is sorted by name ignoring letter case. A plain
// byte order would put "adams" last. A flyer without a loft is still listed, as "none".
TEST_P(Positions, LoftsAreSetReplacedAndClearedAndListedForEveryFlyerByName) {
    const qint64 smith = addFlyer("SMITH"), adams = addFlyer("adams"), cole = addFlyer("Cole");
    ASSERT_FALSE(store->setLoft(smith, at("51:13:09.8N", "4 24 09.0 E")));
    ASSERT_FALSE(store->setLoft(adams, at("52", "-1.5")));
    EXPECT_EQ(lofts(), (QStringList{"adams|52 -1.5 52.000000 -1.500000", "Cole|none",
                                    "SMITH|51:13:09.8N 4 24 09.0 E 51.219389 4.402500"}));

    // Setting again replaces the loft: afterwards the table still holds two rows, Smith's and
    // Adams'.
    ASSERT_FALSE(store->setLoft(adams, at("52:30N", "1:30W")));
    std::optional<GeoPosition> got;
    ASSERT_FALSE(store->loft(adams, got));
    EXPECT_EQ(shown(got), "52:30N 1:30W 52.500000 -1.500000");
    EXPECT_EQ(test::storedRows(address, "loft_positions", {"FlyerID"}).size(), 2);

    // Clearing a loft that does not exist is not a failure.
    ASSERT_FALSE(store->clearLoft(adams));
    ASSERT_FALSE(store->clearLoft(cole));  // none to clear: no failure
    ASSERT_FALSE(store->loft(adams, got));
    EXPECT_FALSE(got);
    EXPECT_EQ(lofts().first(), "adams|none");
}

TEST_P(Positions, ALoftOfNoFlyerIsRefusedAndTheFlyersDeletionTakesHisLoft) {
    const qint64 smith = addFlyer("SMITH"), jones = addFlyer("JONES");
    // The sum of the two ids is larger than both stored ids, so it names no flyer. The call is
    // refused with kNoCurrentRow and nothing is written.
    EXPECT_EQ(store->setLoft(smith + jones, at("1", "1")).number, kNoCurrentRow);
    EXPECT_TRUE(test::storedRows(address, "loft_positions", {"FlyerID"}).isEmpty());

    ASSERT_FALSE(store->setLoft(smith, at("1", "1")));
    ASSERT_FALSE(store->setLoft(jones, at("2", "2")));
    // Deleting Smith with his birds also takes his loft row. Jones's row stays.
    ASSERT_FALSE(FlyerStore(*db).removeWithBirds(smith));
    EXPECT_EQ(test::storedRows(address, "loft_positions", {"FlyerID", "LatitudeText"}),
              QStringList{QString::number(jones) + "|2"});
}

// Names match ignoring letter case, Ü and ü included, and trailing blanks. The stored name is the
// latest spelling, and sites list in case-insensitive order. "MUNSTER" without the umlaut is
// another name.
TEST_P(Positions, ASiteIsOneWhateverTheCaseAndTrailingBlanksOfItsName) {
    ASSERT_FALSE(store->setSite("MÜNSTER   ", at("51:57:40N", "7:37:31E")));
    ASSERT_FALSE(store->setSite("O'Hare", at("41.978611", "-87.904722")));
    ASSERT_FALSE(store->setSite("arras", at("50.29", "2.78")));
    // Another spelling of the name replaces the site, and its text with it.
    ASSERT_FALSE(store->setSite("münster", at("51.961", "7.625")));
    EXPECT_EQ(sites(), (QStringList{"arras|50.29 2.78 50.290000 2.780000",
                                    "münster|51.961 7.625 51.961000 7.625000",
                                    "O'Hare|41.978611 -87.904722 41.978611 -87.904722"}));

    std::optional<GeoPosition> got;
    ASSERT_FALSE(store->site("MÜNSTER ", got));
    EXPECT_EQ(shown(got), "51.961 7.625 51.961000 7.625000");
    ASSERT_FALSE(store->site("o'hare", got));
    EXPECT_TRUE(got);
    ASSERT_FALSE(store->site("MUNSTER", got));
    EXPECT_FALSE(got);

    // Removal matches the name the same way, whatever its case and trailing blanks.
    ASSERT_FALSE(store->removeSite("O'HARE  "));
    EXPECT_EQ(sites().size(), 2);
}

// A file of the release before the positions: its rows stay, and the positions' tables come
// when it is opened.
TEST_F(PositionsOnFile, AFileOfTheStepBeforeGetsThePositionsTablesAndKeepsItsRows) {
    // This row was added before the tables are dropped, so it has to survive the upgrade.
    const qint64 smith = addFlyer("SMITH");
    // Closes the program's database so that a separate connection can change the file.
    db.reset();
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "step-before");
        raw.setDatabaseName(DatabasePathFor(folder.path()));
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        // Dropping both position tables and setting user_version to 4 leaves the file as the step
        // before would have it.
        for (const char* sql :
             {"DROP TABLE loft_positions", "DROP TABLE site_positions", "PRAGMA user_version = 4"})
            ASSERT_TRUE(q.exec(sql)) << sql;
    }
    // Qt warns when a connection is removed while a QSqlDatabase for it is still alive, so this
    // comes after the block.
    QSqlDatabase::removeDatabase("step-before");

    // Reopening the file recreates the position tables and keeps the flyer row.
    db = std::make_unique<AdminDatabase>(folder.path());
    openSlot(FlyersSlot);
    PositionStore upgraded(*db);
    ASSERT_FALSE(upgraded.setLoft(smith, at("51.5", "-0.1")));
    ASSERT_FALSE(upgraded.setSite("ARRAS", at("50.29", "2.78")));
    std::vector<LoftPosition> all;
    ASSERT_FALSE(upgraded.listLofts(all));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].flyerName, "SMITH");
    EXPECT_EQ(shown(all[0].position), "51.5 -0.1 51.500000 -0.100000");
    db->closeSlot(FlyersSlot);
    // Opening the file raised the schema version from 4 to 5.
    EXPECT_EQ(currentSchemaVersion(), 5);
}

}  // namespace
}  // namespace tarvel
