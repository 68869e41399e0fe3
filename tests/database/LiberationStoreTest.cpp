// The liberation points' store: the clock's limit on adding, and points told apart by rowid.
#include "AdminTestSupport.h"
#include "LiberationStore.h"

namespace tarvel {
namespace {

class LiberationPoints : public test::OnBothEngines {
  protected:
    void SetUp() override {
        OnBothEngines::SetUp();
        if (skipped()) return;
        openSlot(OrteSlot);
        store.emplace(*db);
    }
    LiberationPoint add(const QString& num, const QString& date, const QString& name,
                        const QString& type = "1") {
        LiberationPoint p{0, num, date, name, type};
        bool full = true;
        EXPECT_FALSE(store->add(p, full));
        EXPECT_FALSE(full);
        return p;
    }
    QStringList listed() {
        std::vector<LiberationPoint> points;
        EXPECT_FALSE(store->list(points));
        QStringList out;
        for (const LiberationPoint& p : points)
            out << QStringList{QString::number(p.id), p.racenum, p.racedate, p.racename, p.racetype}
                       .join(u'|');
        return out;
    }
    std::optional<LiberationStore> store;
};
INSTANTIATE_TEST_SUITE_P(Engines, LiberationPoints, test::kBothEngines, test::engineName);

// The table holds at most 51 points: an add is refused once more than 50 are stored.
TEST_P(LiberationPoints, AnAddIsRefusedOnceMoreThanFiftyAreStored) {
    for (int n = 1; n <= 51; ++n)
        EXPECT_EQ(add(QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')), "0101", "P").id, n);
    LiberationPoint extra{0, "52", "0101", "NEXT", "1"};
    bool full = false;
    ASSERT_FALSE(store->add(extra, full));
    EXPECT_TRUE(full);
    EXPECT_EQ(extra.id, 0);
    const QStringList points = listed();
    EXPECT_EQ(points.size(), 51);
    EXPECT_EQ(points.last(), "51|51|0101|P|1");
}

// Two points may carry the same number and place; each is edited and deleted by its own id.
TEST_P(LiberationPoints, EqualPointsAreToldApartByTheirIds) {
    add("05", "0601", "TWIN");
    add("05", "0602", "TWIN", "2");
    add("06", "0603", "OTHER");
    std::optional<LiberationPoint> found;
    ASSERT_FALSE(store->findFirst("05", "TWIN", found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, 1);

    ASSERT_FALSE(store->edit({2, "05", "0702", "TWIN", "9"}));
    ASSERT_FALSE(store->remove(1));
    EXPECT_EQ(listed(), (QStringList{"2|05|0702|TWIN|9", "3|06|0603|OTHER|1"}));
    ASSERT_FALSE(store->find(1, found));
    EXPECT_FALSE(found);
    ASSERT_FALSE(store->find(2, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->racedate, "0702");
    EXPECT_EQ(store->edit({1, "05", "0601", "TWIN", "1"}).number, kNoCurrentRow);
    EXPECT_EQ(listed().size(), 2);
}

}  // namespace
}  // namespace tarvel
