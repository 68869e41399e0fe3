#pragma once
// The administration database the race scenarios' module belongs to.
#include <gtest/gtest.h>

#include "AdminDatabase.h"

namespace tarvel::test {

// The club, flyer and birds of the scenarios' module: club 12, flyer 45
// "MULLER J"; the birds' colours are the codes of "[", "1" and "'".
struct RaceDatabase {
    enum Content { Everything, NoFlyer, NoBird };
    static void fill(const QString& folder, Content content) {
        ASSERT_FALSE(createAdminDatabase(DatabasePathFor(folder)));
        AdminDatabase db(folder);
        ASSERT_FALSE(db.OpenAdminDatabase(FlyersSlot, "vbdemoworkspace"));
        auto insert = [&](const QString& table, const FieldValues& values) {
            ASSERT_FALSE(db.insertRow(FlyersSlot, table, values)) << table.toStdString();
        };
        insert("clubs", {{"ClubID", 12}, {"ClubName", "DOVER ROAD RC"}});
        // Club 1 flyer 245 reads "1245" as one run of digits, as club 12 flyer 45 does.
        insert("flyerlist", {{"FlyerID", 245}, {"ClubID", 1}, {"Name", "OTHER P"}});
        if (content != NoFlyer)
            insert("flyerlist", {{"FlyerID", 45}, {"ClubID", 12}, {"Name", "MULLER J"}});
        auto bird = [&](const char* band, const char* colour) {
            const QString b = QString::fromLatin1(band);
            insert("birds", {{"BirdFlyerID", 45},     {"NatOrg", b.mid(0, 2)},
                             {"HatchYr", b.mid(2, 2)}, {"clubletters", b.mid(4, 4)},
                             {"bnumber", b.mid(8, 6)}, {"sex", "C"},
                             {"elecnumber", "0A1B2C3D4E"}, {"color", colour}, {"type", "0"}});
        };
        // Same club letters and number as AU24ABCD001234, a year earlier: first in table order.
        bird("AU23ABCD001234", ">");
        bird("AU24ABCD001234", "[");
        if (content != NoBird) bird("AU24ABCD001240", "1");
        bird("AU23ABCD000877", "'");
    }
};

}  // namespace tarvel::test
