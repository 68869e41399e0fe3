/*
 * Tests the RecordSet layer, once per engine: opening whole tables or filtered sets by Condition,
 * moving with bof/eof, editing and deleting through an open set, and transactions. Every call
 * returns a DbError that tests false on success, so each call expected to work is wrapped in
 * ASSERT_FALSE or EXPECT_FALSE. The helpers open a filtered set and read one column back as
 * strings, so expected lists compare in the set's own order. Some tests also read query plans to
 * show that lookups use the name and band key indexes, and compare the stored keys with foldName.
 */
#include <QRegularExpression>

#include "AdminTestSupport.h"

namespace tarvel {
namespace {

class RecordSets : public test::OnBothEngines {
  protected:
    // When the fixture skips this engine, no slot is opened and the test body is not expected to
    // run.
    void SetUp() override {
        OnBothEngines::SetUp();
        if (skipped()) return;
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot, OrteSlot}) openSlot(s);
    }
    // Opens the flyers slot on the condition and returns the Name column. A failed open is
    // recorded, but the column is still read so the test continues.
    QStringList flyersWhere(const Condition& where) {
        EXPECT_FALSE(db->recordSet(FlyersSlot).open("flyerlist", where));
        return column(FlyersSlot, "Name");
    }
    QStringList bandsWhere(const Condition& where) {
        EXPECT_FALSE(db->recordSet(BirdsSlot).open("birds", where));
        return column(BirdsSlot, "bnumber");
    }
};
// Each test runs once per engine in test::kBothEngines, named by test::engineName.
INSTANTIATE_TEST_SUITE_P(Engines, RecordSets, test::kBothEngines, test::engineName);

// Clubs get numbers 1, 2 and 3. Deleting 3 and adding West yields 4, so a deleted number is not
// handed out again. Flyers count on their own, so the first flyer is still 1.
TEST_P(RecordSets, ClubsAreAutoNumberedAndNumbersAreNotReused) {
    RecordSet& clubs = db->recordSet(ClubsSlot);
    ASSERT_FALSE(clubs.openTable("clubs"));
    for (QString name : {"North", "South", "East"})
        ASSERT_FALSE(clubs.addNew({{"ClubName", name}}));
    EXPECT_EQ(clubs.lastAddedId(), 3);
    // The last row is East, number 3, which makes it the row deleteCurrent removes.
    clubs.moveLast();
    ASSERT_FALSE(clubs.deleteCurrent());
    ASSERT_FALSE(clubs.addNew({{"ClubName", "West"}}));
    EXPECT_EQ(clubs.lastAddedId(), 4);
    ASSERT_FALSE(clubs.openTable("clubs"));
    EXPECT_EQ(column(ClubsSlot, "ClubID"), (QStringList{"1", "2", "4"}));
    qint64 flyer = 0;
    ASSERT_FALSE(db->insertRow(FlyersSlot, "flyerlist", {{"Name", "A"}}, &flyer));
    EXPECT_EQ(flyer, 1);
}

// The expected order Zed, adams, Miller is insertion order; neither a sorted nor a case-sorted
// order would give it.
TEST_P(RecordSets, WholeTableInInsertionOrderAndNavigation) {
    for (QString name : {"Zed", "adams", "Miller"}) addFlyer(name);
    RecordSet& rs = db->recordSet(FlyersSlot);
    ASSERT_FALSE(rs.openTable("flyerlist"));
    EXPECT_EQ(rs.count(), 3);
    EXPECT_EQ(rs.text("name"), "Zed");  // column names in any letter case
    rs.moveNext();
    EXPECT_EQ(rs.text("Name"), "adams");
    rs.moveLast();
    EXPECT_EQ(rs.text("Name"), "Miller");
    // Moving past the last row reaches eof. Reading there gives an invalid value and kNoCurrentRow
    // in the DbError.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    DbError e;
    EXPECT_FALSE(rs.value("Name", &e).isValid());
    EXPECT_EQ(e.number, kNoCurrentRow);
    rs.moveFirst();
    // Stepping back from the first row reaches bof.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    // An unknown column fails with kItemNotFound even while a row is current.
    rs.value("NoSuchColumn", &e);
    EXPECT_EQ(e.number, kItemNotFound);
}

// nameEquals folds case and drops trailing blanks on both sides. A leading blank still counts, and
// a partial name such as "John" is not a match.
TEST_P(RecordSets, NameEqualityIgnoresCaseAndTrailingBlanks) {
    addFlyer("John Smith");
    addFlyer("Ann Lee             ");  // imported names are blank-filled to 20
    EXPECT_EQ(flyersWhere(Condition::nameEquals("Name", "JOHN SMITH")), QStringList{"John Smith"});
    // The owner name read from a module is 20 characters, blank-filled.
    EXPECT_EQ(flyersWhere(Condition::nameEquals("Name", QString("John Smith").leftJustified(20))),
              QStringList{"John Smith"});
    EXPECT_EQ(flyersWhere(Condition::nameEquals("Name", "ann lee")).size(), 1);
    EXPECT_TRUE(flyersWhere(Condition::nameEquals("Name", "John")).isEmpty());
    EXPECT_TRUE(flyersWhere(Condition::nameEquals("Name", " John Smith")).isEmpty());
}

// startsWith folds case but treats % and _ as plain characters. "50%" finds "50% Loft" but not
// "500 Loft", "a_" finds "A_B" but not "AXB", "%" finds nothing, and the empty prefix finds all
// seven.
TEST_P(RecordSets, PrefixSearchIgnoresCaseAndTakesWildcardsLiterally) {
    for (QString name : {"Smith", "smithers", "Smyth", "50% Loft", "500 Loft", "A_B", "AXB"})
        addFlyer(name);
    EXPECT_EQ(flyersWhere(Condition::startsWith("Name", "SMITH")),
              (QStringList{"Smith", "smithers"}));
    EXPECT_EQ(flyersWhere(Condition::startsWith("Name", "")).size(), 7);
    EXPECT_EQ(flyersWhere(Condition::startsWith("Name", "50%")), QStringList{"50% Loft"});
    EXPECT_EQ(flyersWhere(Condition::startsWith("Name", "a_")), QStringList{"A_B"});
    EXPECT_TRUE(flyersWhere(Condition::startsWith("Name", "%")).isEmpty());
}

// Texts with quotes are compared as values: O'Brien is found, the hostile texts find nothing, and
// the table still has its two rows afterwards.
TEST_P(RecordSets, ApostrophesAndInjectionTextsAreJustValues) {
    addFlyer("O'Brien");
    addFlyer("Smith");
    EXPECT_EQ(flyersWhere(Condition::nameEquals("Name", "o'brien")), QStringList{"O'Brien"});
    EXPECT_EQ(flyersWhere(Condition::startsWith("Name", "O'")), QStringList{"O'Brien"});
    for (QString hostile : {"x' OR '1'='1", "x' OR 1=1 --", "'; DELETE FROM flyerlist; --"}) {
        EXPECT_TRUE(flyersWhere(Condition::startsWith("Name", hostile)).isEmpty())
            << hostile.toStdString();
        EXPECT_TRUE(flyersWhere(Condition::nameEquals("Name", hostile)).isEmpty());
        EXPECT_TRUE(bandsWhere(Condition::bandKey(hostile)).isEmpty());
    }
    ASSERT_FALSE(db->recordSet(FlyersSlot).openTable("flyerlist"));
    EXPECT_EQ(db->recordSet(FlyersSlot).count(), 2);
    // A column name is not a value: anything but a plain name is refused, and names are
    // compared only in the name columns.
    EXPECT_EQ(
        db->recordSet(FlyersSlot).open("flyerlist", Condition::nameEquals("Address", "x")).number,
        kItemNotFound);
    // A column name carrying more than a plain name is refused with kItemNotFound before any
    // search runs.
    EXPECT_EQ(db->recordSet(FlyersSlot)
                  .open("flyerlist", Condition::equals("Name = Name OR 1", 1))
                  .number,
              kItemNotFound);
    // A table name with extra text is refused as kTableNotFound.
    EXPECT_EQ(
        db->recordSet(FlyersSlot).open("flyerlist; DROP TABLE birds", Condition::all()).number,
        kTableNotFound);
}

// The first band has the letter o where the others have 0, and "auO9..." still finds it, so band
// keys fold case. The third band's lower-case é is found through É.
TEST_P(RecordSets, KeyLookupsIgnoreCaseAndUseTheirIndexes) {
    const qint64 flyer = addFlyer("Smith");
    addBird(flyer, "AUo9ABCD001234", "1234567890");
    addBird(flyer, "AU09ABCD001235");
    addBird(flyer, "AU09abéD001236");  // as a DOS file has it
    addFlyer("Other");
    struct Case {
        const char* what;
        Condition where;
        QStringList want;
        QString index;
    } cases[] = {
        {"band key", Condition::bandKey("auO9abcd001234"), {"001234"}, "birds_band"},
        {"band key, Latin-1 capitals", Condition::bandKey("AU09ABÉD001236"), {"001236"},
         "birds_band"},
        {"ring", Condition::equals("elecnumber", "1234567890"), {"001234"}, "birds_elecnumber"},
        {"flyer", Condition::equals("BirdFlyerID", flyer), {"001234", "001235", "001236"},
         "birds_flyer"},
    };
    // Each case must return the right rows, and its plan must name the index. The plan is fetched
    // a second time only for the failure message.
    for (const Case& c : cases) {
        EXPECT_EQ(bandsWhere(c.where), c.want) << c.what;
        EXPECT_TRUE(db->queryPlan(BirdsSlot, "birds", c.where).contains(c.index))
            << c.what << ": " << db->queryPlan(BirdsSlot, "birds", c.where).toStdString();
    }
}

// Name lookups and prefix searches on both tables, with Latin-1 letters, must go through the name
// key index.
TEST_P(RecordSets, NameLookupsAndSearchesUseTheNameKeyIndexes) {
    struct Case {
        Slot slot;
        const char* table;
        Condition where;
        const char* index;
    } cases[] = {
        {FlyersSlot, "flyerlist", Condition::nameEquals("Name", "MÜLLER J   "),
         "flyerlist_name_key"},
        {FlyersSlot, "flyerlist", Condition::startsWith("Name", "øs"), "flyerlist_name_key"},
        {ClubsSlot, "clubs", Condition::nameEquals("ClubName", "Østby"), "clubs_name_key"},
        {ClubsSlot, "clubs", Condition::startsWith("ClubName", "Ø"), "clubs_name_key"},
    };
    for (const Case& c : cases) {
        const QString plan = db->queryPlan(c.slot, c.table, c.where);
        // The file's plan says "USING INDEX name", the server's "Index Scan using name" or
        // "Bitmap Index Scan on name".
        const QRegularExpression usesIndex(
            QStringLiteral("(USING INDEX|Index Scan using|Index Scan on) %1\\b").arg(c.index));
        EXPECT_TRUE(plan.contains(usesIndex))
            << plan.toStdString();
    }
}

// Owner names read from a module carry Latin-1 letters, in capitals ("MÜLLER J").
TEST_P(RecordSets, NamesMatchWithoutRegardToTheCaseOfLatin1Letters) {
    // The names cover several Latin-1 letters, ß and ÿ (which have no Latin-1 capital), the sign
    // ×, and plain ASCII.
    for (QString name :
         {"Müller J", "Øster Loft", "Åse Ærø", "Straße", "Meÿer", "×Cross", "Smith", "Çelik"})
        addFlyer(name);
    struct Case {
        const char* what;
        Condition where;
        QStringList want;
    } cases[] = {
        {"module's owner name, blank-filled",
         Condition::nameEquals("Name", QString("MÜLLER J").leftJustified(20)),
         {"Müller J"}},
        {"lower case", Condition::nameEquals("Name", "øster loft"), {"Øster Loft"}},
        {"mixed case", Condition::nameEquals("Name", "åSE æRØ"), {"Åse Ærø"}},
        {"ASCII as before", Condition::nameEquals("Name", "sMITH"), {"Smith"}},
        // The flyer window tests a new name, cleaned, for duplicates.
        {"duplicate test",
         Condition::nameEquals("Name", CleanText("  ØSTER LOFT ")),
         {"Øster Loft"}},
        {"duplicate test, other letters",
         Condition::nameEquals("Name", CleanText("Oster Loft")),
         {}},
        // ß and ÿ have no capital in Latin-1: each matches itself only, the rest still folds.
        {"ß among capitals", Condition::nameEquals("Name", "STRAßE"), {"Straße"}},
        {"ß is not SS", Condition::nameEquals("Name", "STRASSE"), {}},
        {"ÿ among capitals", Condition::nameEquals("Name", "MEÿER"), {"Meÿer"}},
        {"Ÿ is beyond Latin-1", Condition::nameEquals("Name", "MEŸER"), {}},
        // 215 and 247 lie 32 apart like the letters, but are signs.
        {"× is not ÷", Condition::nameEquals("Name", "÷cross"), {}},
        {"search, lower case", Condition::startsWith("Name", "øster"), {"Øster Loft"}},
        {"search, capitals", Condition::startsWith("Name", "MÜ"), {"Müller J"}},
        {"search ends in a folded letter", Condition::startsWith("Name", "ÅSE Æ"), {"Åse Ærø"}},
        {"search, one letter", Condition::startsWith("Name", "ç"), {"Çelik"}},
        {"search, inner blank", Condition::startsWith("Name", "müller "), {"Müller J"}},
        {"search, ß is not SS", Condition::startsWith("Name", "STRAS"), {}},
        {"search, a sign", Condition::startsWith("Name", "÷"), {}},
    };
    // Each case lists the exact flyers it must return. An empty list means no match.
    for (const Case& c : cases) EXPECT_EQ(flyersWhere(c.where), c.want) << c.what;
}

// Every capital of Latin-1 (192-222 but 215) against its small letter, 32 above.
TEST_P(RecordSets, EveryLatin1CapitalMatchesItsSmallLetter) {
    // Goes through capitals 0xC0 to 0xDE, skipping 0xD7, each paired with the character 32 above.
    // For example, 0xC0 pairs with 0xE0, giving "Àx club" for the stored "ÀX Club".
    for (char16_t capital = 0xC0; capital <= 0xDE; ++capital) {
        if (capital == 0xD7) continue;
        const QString small = QString(QChar(char16_t(capital + 32))) + "x club";
        // One club is added per round, each starting with a different capital. So a one-letter
        // prefix search finds only this round's club, and the exact search finds exactly one row.
        ASSERT_FALSE(
            db->insertRow(ClubsSlot, "clubs", {{"ClubName", QString(QChar(capital)) + "X Club"}}));
        RecordSet& clubs = db->recordSet(ClubsSlot);
        ASSERT_FALSE(clubs.open("clubs", Condition::nameEquals("ClubName", small)));
        EXPECT_EQ(clubs.count(), 1) << int(capital);
        ASSERT_FALSE(clubs.open("clubs", Condition::startsWith("ClubName", small.left(1))));
        EXPECT_EQ(column(ClubsSlot, "ClubName"), QStringList{QString(QChar(capital)) + "X Club"})
            << int(capital);
    }
}

// The database's keys and the program's folding of the text looked for must agree, or a name
// is not found: every character up to 767, letters beyond whose partner is in Latin-1, and one
// beyond 16 bits. Each name has a number of its own: the server keeps flyers' names unique.
TEST_P(RecordSets, TheNameKeysFoldLikeTheProgram) {
    // Builds 767 names, one per code point 1 to 0x2FF, each starting with its own number and
    // ending in two blanks. Five more names use code points past 0x2FF, including one beyond 16
    // bits.
    QStringList names;
    for (char32_t c = 1; c < 0x300; ++c)
        names << QStringLiteral("%1 a%2Z  ").arg(int(c)).arg(QString::fromUcs4(&c, 1));
    for (char32_t c : {U'\u0178', U'\u1E9E', U'\u212A', U'\u212B', U'\U0001F600'})
        names << QStringLiteral("%1B").arg(QString::fromUcs4(&c, 1));
    // All 772 inserts run in one transaction, and the first failing insert's error is returned.
    ASSERT_FALSE(db->inTransaction(FlyersSlot, [&]() -> DbError {
        for (const QString& n : names)
            if (DbError e = db->insertRow(FlyersSlot, "flyerlist", {{"Name", n}})) return e;
        return {};
    }));
    RecordSet& rs = db->recordSet(FlyersSlot);
    // NameKey is read next to Name so each stored key can be checked against foldName.
    ASSERT_FALSE(rs.open("flyerlist", Condition::all(), {"Name", "NameKey"}));
    ASSERT_EQ(rs.count(), names.size());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QString name = rs.text("Name");
        while (name.endsWith(u' ')) name.chop(1);
        EXPECT_EQ(rs.text("NameKey"), foldName(name)) << name.toStdString();
    }
}

// The same for the birds' band keys, whose blanks are part of the band.
TEST_P(RecordSets, TheBandKeysFoldLikeTheProgram) {
    // Each band is "us21a", one code point, "Z ", then the code point's number padded to six
    // digits. For example, code point 65 gives "us21aAZ 000065".
    const qint64 flyer = addFlyer("Smith");
    QStringList bands;
    for (char32_t c = 1; c < 0x300; ++c)
        bands << QStringLiteral("us21a%1Z %2")
                     .arg(QString::fromUcs4(&c, 1))
                     .arg(int(c), 6, 10, QChar(u'0'));
    ASSERT_FALSE(db->inTransaction(BirdsSlot, [&]() -> DbError {
        for (const QString& b : bands) addBird(flyer, b);
        return {};
    }));
    RecordSet& rs = db->recordSet(BirdsSlot);
    ASSERT_FALSE(
        rs.open("birds", Condition::all(), {"NatOrg", "HatchYr", "clubletters", "bnumber", "BandKey"}));
    ASSERT_EQ(rs.count(), bands.size());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // The four band columns are joined without trimming, since the blanks belong to the band
        // and must be in the key.
        const QString band =
            rs.text("NatOrg") + rs.text("HatchYr") + rs.text("clubletters") + rs.text("bnumber");
        EXPECT_EQ(rs.text("BandKey"), foldName(band)) << band.toStdString();
    }
}

// Flyer a owns bands 000001, 000003 and 000004, so the set has three rows. After one moveNext,
// 000003 is current.
TEST_P(RecordSets, EditAndDeleteThroughAQueryResultSet) {
    const qint64 a = addFlyer("A"), b = addFlyer("B");
    addBird(a, "AU09ABCD000001");
    addBird(b, "AU09ABCD000002");
    addBird(a, "AU09ABCD000003");
    addBird(a, "AU09ABCD000004");
    RecordSet& rs = db->recordSet(BirdsSlot);
    ASSERT_FALSE(rs.open("birds", Condition::equals("BirdFlyerID", a), {"bnumber", "sex"}));
    ASSERT_EQ(rs.count(), 3);
    rs.moveNext();
    // The edit is accepted even though color was not opened in the set.
    ASSERT_FALSE(rs.editCurrent({{"sex", "H"}, {"color", "N"}}));  // color is not in the set
    EXPECT_EQ(rs.text("sex"), "H");
    ASSERT_FALSE(rs.deleteCurrent());
    DbError e;
    rs.value("bnumber", &e);
    EXPECT_EQ(e.number, kNoCurrentRow);  // the deleted row is no longer current
    EXPECT_EQ(rs.editCurrent({{"sex", "C"}}).number, kNoCurrentRow);
    // After the delete there is no current row, and the next move lands on the row that followed
    // the deleted one.
    rs.moveNext();
    EXPECT_EQ(rs.text("bnumber"), "000004");  // the row after the deleted one

    // Only the deleted row has gone. Flyer b's bird is untouched.
    EXPECT_EQ(bandsWhere(Condition::all()), (QStringList{"000001", "000002", "000004"}));
    ASSERT_FALSE(rs.open("birds", Condition::bandKey("AU09ABCD000003")));
    EXPECT_EQ(rs.count(), 0);
    ASSERT_FALSE(rs.open("birds", Condition::equals("bnumber", "000004")));
    EXPECT_EQ(rs.text("sex"), "C");
    // An unknown column changes nothing.
    EXPECT_EQ(rs.editCurrent({{"sex", "H"}, {"colour", "N"}}).number, kItemNotFound);
    // requery reads the row again from the database. It shows that the refused edit with the
    // unknown colour also left sex unchanged.
    ASSERT_FALSE(rs.requery());
    EXPECT_EQ(rs.text("sex"), "C");
}

// On an empty table both eof and bof hold, and every row operation fails with kNoCurrentRow.
TEST_P(RecordSets, NoCurrentRowIs3021) {
    RecordSet& rs = db->recordSet(OrteSlot);
    ASSERT_FALSE(rs.openTable("orte"));
    EXPECT_TRUE(rs.eof() && rs.bof());
    EXPECT_EQ(rs.editCurrent({{"racename", "X"}}).number, kNoCurrentRow);
    EXPECT_EQ(rs.deleteCurrent().number, kNoCurrentRow);
    DbError e;
    rs.value("racename", &e);
    EXPECT_EQ(e.number, kNoCurrentRow);
    // A row added to an empty set joins it; it becomes current after a move.
    ASSERT_FALSE(rs.addNew({{"racenum", "01"}, {"racename", "Ft Worth"}}));
    EXPECT_EQ(rs.count(), 1);
    rs.moveFirst();
    EXPECT_EQ(rs.text("racename"), "Ft Worth");
    // Closing the slot leaves the reference in place, but further calls through it fail with
    // kNotOpen.
    db->closeSlot(OrteSlot);
    EXPECT_EQ(rs.addNew({{"racenum", "02"}}).number, kNotOpen);
}

// Open sets in two slots, then a write through each, must both succeed.
TEST_P(RecordSets, SlotsDoNotBlockEachOther) {
    const qint64 a = addFlyer("A");
    ASSERT_FALSE(db->recordSet(FlyersSlot).openTable("flyerlist"));
    ASSERT_FALSE(db->recordSet(BirdsSlot).openTable("birds"));
    // Open result sets in other slots hold no locks against this write.
    ASSERT_FALSE(db->recordSet(BirdsSlot).addNew({{"BirdFlyerID", a}, {"bnumber", "000001"}}));
    ASSERT_FALSE(db->recordSet(FlyersSlot).editCurrent({{"Phone", "555"}}));
}

// The transaction deletes the birds, then the flyer, then fails on an unknown column. Everything
// is rolled back, and the open flyers set reads A again.
TEST_P(RecordSets, AFailedTransactionLeavesNothing) {
    const qint64 a = addFlyer("A");
    addBird(a, "AU09ABCD000001");
    addBird(a, "AU09ABCD000002");
    RecordSet& flyers = db->recordSet(FlyersSlot);
    ASSERT_FALSE(flyers.open("flyerlist", Condition::nameEquals("Name", "A")));
    // Delete a flyer with his birds, but the last step fails.
    const DbError e = db->inTransaction(FlyersSlot, [&]() -> DbError {
        if (DbError d = db->deleteRows(FlyersSlot, "birds", Condition::equals("BirdFlyerID", a)))
            return d;
        if (DbError d = flyers.deleteCurrent()) return d;
        return db->insertRow(FlyersSlot, "flyerlist", {{"NoSuchColumn", 1}});
    });
    EXPECT_EQ(e.number, kItemNotFound);
    EXPECT_EQ(flyers.count(), 1);  // read again after the rollback
    EXPECT_EQ(flyers.text("Name"), "A");
    EXPECT_EQ(bandsWhere(Condition::all()).size(), 2);
    EXPECT_EQ(flyersWhere(Condition::all()), QStringList{"A"});

    ASSERT_FALSE(flyers.open("flyerlist", Condition::nameEquals("Name", "A")));
    int removed = 0;
    // In the second run the nested inTransaction fails with kInTransaction, while the outer one
    // goes on and commits. deleteRows reports the 2 birds it removed.
    ASSERT_FALSE(db->inTransaction(FlyersSlot, [&]() -> DbError {
        if (DbError d =
                db->deleteRows(FlyersSlot, "birds", Condition::equals("BirdFlyerID", a), &removed))
            return d;
        // Nested transactions are refused rather than silently joined.
        EXPECT_EQ(db->inTransaction(FlyersSlot, [] { return DbError{}; }).number, kInTransaction);
        return flyers.deleteCurrent();
    }));
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(bandsWhere(Condition::all()).isEmpty());
    EXPECT_TRUE(flyersWhere(Condition::all()).isEmpty());
}

}  // namespace
}  // namespace tarvel
