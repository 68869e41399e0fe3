// The received blocks: their fields, the owner name, the message texts, and the
// administration stream read to its end (or stopped) through the real clock link.
#include "ClockTestSupport.h"
#include "ReceiveTestSupport.h"

namespace tarvel::test {
namespace {

// A bird block is "Z" followed by fields at fixed positions. In the first case these are AU (2-3),
// 24 (4-5), ABCD (6-9), 001234 (10-15), C (16), 0A1B2C3D4E (17-26) and B (27), which makes 27
// bytes. A block one byte short, or one that starts with another letter, gives no bird.
TEST(ReceivedBlocks, BirdFieldsByPosition) {
    struct Case {
        QByteArray block;
        std::optional<ReceivedBird> want;
    };
    const Case cases[] = {
        {"ZAU24ABCD001234C0A1B2C3D4EB",
         ReceivedBird{"AU", "24", "ABCD", "001234", "C", "0A1B2C3D4E", "B"}},
        // Club letters right-aligned with blanks; a ring-less bird; a Latin-1 colour.
        {QByteArray("ZUS07  AB000123H0000000000") + char(0xE9),
         ReceivedBird{"US", "07", "  AB", "000123", "H", "0000000000", QString(QChar(0xE9))}},
        // Characters after position 27 are no field of the record.
        {"ZCA99WXYZ999999H9999999999[extra",
         ReceivedBird{"CA", "99", "WXYZ", "999999", "H", "9999999999", "["}},
        // A cut record would store a cut band or ring.
        {"ZAU24ABCD001234C0A1B2C3D4E", std::nullopt},
        {"Z", std::nullopt},
        {"XAU24ABCD001234C0A1B2C3D4EB", std::nullopt},
    };
    // The ASSERT on has_value ends the test at the first mismatch, so want-> is never read when
    // want is empty.
    for (const Case& c : cases) {
        const std::optional<ReceivedBird> have = parseBirdBlock(c.block);
        ASSERT_EQ(have.has_value(), c.want.has_value()) << c.block.constData();
        if (!have) continue;
        EXPECT_EQ(have->NatOrg, c.want->NatOrg);
        EXPECT_EQ(have->HatchYr, c.want->HatchYr);
        EXPECT_EQ(have->clubletters, c.want->clubletters);
        EXPECT_EQ(have->bnumber, c.want->bnumber);
        EXPECT_EQ(have->sex, c.want->sex);
        EXPECT_EQ(have->elecnumber, c.want->elecnumber);
        EXPECT_EQ(have->last, c.want->last);
        // In every case here, 14 is the combined length of the four band fields: 2+2+4+6.
        EXPECT_EQ(have->bandKey().size(), 14);
    }
}

// Position 27 carries a colour only from 3.38 on; 3.37 and every older version give false.
TEST(ReceivedBlocks, ColourFromPosition27OnlyAfterVersion337) {
    EXPECT_FALSE(moduleSendsColour(1.23));
    EXPECT_FALSE(moduleSendsColour(3.37));
    EXPECT_TRUE(moduleSendsColour(3.38));
    EXPECT_TRUE(moduleSendsColour(4.02));
}

TEST(ReceivedBlocks, OwnerNameIsPositions13To32OfTheCleanedS3) {
    struct Case {
        QString s3, owner, trimmed;
    };
    // In the first S3, "S3" and three blanks take 5 characters and "0712045" takes 7 more, so the
    // name starts at position 13. "MÜLLER J" plus 12 blanks gives the 20 characters of positions
    // 13-32.
    const Case cases[] = {
        {QString::fromLatin1("S3   0712045M\xDCLLER J            00000000000000"),
         QString::fromLatin1("M\xDCLLER J            "), QString::fromLatin1("M\xDCLLER J")},
        // Cleaning puts a blank where the apostrophe stood.
        {CleanText("S3   0107042O'Neill Loft         00000000000000"), "O Neill Loft        ",
         "O Neill Loft"},
        // A name cut by the end of the block.
        {"S3   0107042SMITH", "SMITH", "SMITH"},
        {"S3", "", ""},
    };
    for (const Case& c : cases) {
        ReceivedInventory inv;
        inv.S3 = c.s3;
        // ownerName keeps the trailing blanks up to 20 characters, and trimmedOwnerName drops
        // them. A block that ends early gives only what it holds, and a bare "S3" gives an empty
        // name.
        EXPECT_EQ(inv.ownerName(), c.owner);
        EXPECT_EQ(inv.trimmedOwnerName(), c.trimmed);
    }
}

TEST(ReceivedBlocks, MessageTexts) {
    // In receiveSummary the counts {1, 3, 2} appear as Added 1, Updated 3 and Assignments changed
    // 2. newOwnerSummary lists Updated before Added and leaves out the assignments.
    const ReceiveCounts counts{1, 3, 2};
    const std::pair<QString, QString> cases[] = {
        {noClubsMessage(), "No Clubs in Database.\r\nPlease add club first"},
        {duplicateRingMessage("0A1B2C3D4E"), "Duplicate electronic numbers (0A1B2C3D4E) not allowed."},
        {addOwnerQuestion(), "Do you want to add this flyer and all their birds?"},
        {addOwnerTitle("SMITH J"), "SMITH J not in database"},
        {chooseClubMessage("SMITH J             "), "Please choose a club for SMITH J             ."},
        {receiveSummary("SMITH J", counts),
         "Data successfully retrieved for SMITH J.\r\n\r\nBirds Added = 1\r\nBirds Updated = 3\r\n"
         "Assignments changed = 2"},
        {newOwnerSummary("SMITH J", counts),
         "Data successfully retrieved for SMITH J.\r\n\r\nBirds Updated = 3\r\nBirds Added = 1"},
        {streamFaultMessage(StreamFault::Exchange),
         "The inventory could not be read completely from the RBM.\r\n"
         "Nothing was changed in the database."},
        {streamFaultMessage(StreamFault::Check, 4),
         "Block 4 from the RBM failed its check.\r\nNothing was changed in the database."},
        {streamFaultMessage(StreamFault::UnexpectedReply, 2),
         "The RBM gave an unexpected reply instead of block 2.\r\n"
         "Nothing was changed in the database."},
        {streamFaultMessage(StreamFault::ShortBird, 5),
         "Block 5 from the RBM is not a complete bird record.\r\n"
         "Nothing was changed in the database."},
        {streamFaultMessage(StreamFault::TooLong),
         "The RBM sent more blocks than any memory module holds.\r\n"
         "Nothing was changed in the database."},
        {streamFaultMessage(StreamFault::NoOwner),
         "The RBM holds no owner name.\r\nNothing was changed in the database."},
    };
    // Whole strings are compared, so the \r\n breaks and the trailing blanks of the padded name in
    // chooseClubMessage must match exactly.
    for (const auto& [have, want] : cases) EXPECT_EQ(have, want);
}

// ---- the stream ----

class StreamRead : public ReceiveFixture {
protected:
    // Reads through the fixture's link into inv and reports to the fixture's progress. Each TEST_F
    // gets a new fixture, so inv starts empty in every test.
    StreamResult read() { return readAdministrationStream(link, progress, inv); }
    ReceivedInventory inv;
};

TEST_F(StreamRead, DemoModuleToItsEot) {
    QString error;
    // In the demo scenario the first three admin blocks are S1, S2 and the owner, and the rest are
    // the birds, which must come back byte for byte (mid(3)).
    std::optional<sim::Scenario> demo =
        sim::loadScenario(TARVEL_SCENARIO_DIR "/demo.sim", &error);
    ASSERT_TRUE(demo) << error.toStdString();
    load(*demo);
    const StreamResult r = read();
    EXPECT_FALSE(r.fault);
    EXPECT_EQ(inv.S1, "S1          NORTHERN COMBINE    AU");
    EXPECT_EQ(inv.S2, "S2   0712   DOVER ROAD RC        0412");
    EXPECT_EQ(inv.trimmedOwnerName(), QString::fromLatin1("M\xDCLLER J"));
    EXPECT_EQ(inv.birds, demo->adminBlocks.mid(3));
    // The progress is shown once, then counted up one step per transferred block, five here; the
    // stream read itself never hides it.
    EXPECT_EQ(progress.texts,
              (QStringList{"show", "count:1 Blocks Transferred", "count:2 Blocks Transferred",
                           "count:3 Blocks Transferred", "count:4 Blocks Transferred",
                           "count:5 Blocks Transferred"}));
    // A completed read leaves AdminAckMode off and asks the user nothing.
    EXPECT_FALSE(link.AdminAckMode);
    EXPECT_TRUE(prompts.prompts().empty());
}

// The stream read must start again at S1 and collect both birds, even though the link was left
// part-way through with AdminAckMode on.
TEST_F(StreamRead, StartsFromTheBeginningWhereAnEarlierReadStoppedHalfWay) {
    load(inventoryScenario({kS1, kS2, ownerBlock("SMITH J"), "ZAU24ABCD001234C0A1B2C3D4EB",
                            "ZAU24ABCD001240H0A1B2C3D51R"}));
    // An earlier read left the stream after its fourth block, the flag still on.
    for (int i = 0; i < 5; ++i) link.ReadAdminBlock();
    // A precondition of this case: without the flag on, no half-read stream would be tested.
    ASSERT_TRUE(link.AdminAckMode);
    EXPECT_FALSE(read().fault);
    EXPECT_EQ(inv.S1, kS1);
    EXPECT_EQ(inv.birds.size(), 2);

    // The send's owner read leaves it at "S3" and starts it again with a plain "X".
    NullProgress quiet;
    // The owner name comes back padded to 20 characters: "SMITH J" plus 13 blanks. A stream read
    // after it still finds both birds.
    ASSERT_EQ(link.ReadOwnerName(quiet), "SMITH J             ");
    EXPECT_FALSE(read().fault);
    EXPECT_EQ(inv.birds.size(), 2);
}

// Each case loads the same five-block inventory and breaks the clock at a chosen request. The read
// must report its fault at block 5, and only the exchange's own prompt may be shown.
TEST_F(StreamRead, ABrokenStreamIsAFaultAtItsBlock) {
    struct Case {
        const char* what;
        std::function<void(sim::ClockModel&)> fault;
        StreamFault want;
        QStringList shown;  // by the exchange itself
        int breakAt = 5;    // the request that meets the fault
    };
    // As the cases pair them, E2 is shown for silence and a lost line, and E3 for a missing ETX;
    // the other faults show no prompt.
    const QString e2 = exchangeErrorMessage("E2"), e3 = exchangeErrorMessage("E3");
    const Case cases[] = {
        {"silence", [](sim::ClockModel& m) { m.faults.silent = true; }, StreamFault::Exchange, {e2}},
        {"no ETX", [](sim::ClockModel& m) { m.faults.noEtx = true; }, StreamFault::Exchange, {e3}},
        // The line goes once block 4 is out.
        {"line gone", [](sim::ClockModel& m) { m.faults.disconnectAfter = m.replies() + 1; },
         StreamFault::Exchange, {e2}, 4},
        {"bad check pair", [](sim::ClockModel& m) { m.faults.badCheck = true; }, StreamFault::Check, {}},
        {"stray byte", [](sim::ClockModel& m) { m.faults.strayBytes = true; },
         StreamFault::UnexpectedReply, {}},
        {"NAK twice", [](sim::ClockModel& m) { m.faults.nakAlways = true; },
         StreamFault::UnexpectedReply, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.clear();
        ackRequests = 0;
        // The prompts, the ackRequests count and the port are reset, so nothing from the previous
        // case's break carries over.
        port.close();
        load(inventoryScenario({kS1, kS2, ownerBlock("SMITH J"), "ZAU24ABCD001234C0A1B2C3D4EB",
                                "ZAU24ABCD001240H0A1B2C3D51R"}));
        // Cleared so that every case begins a new stream, whatever state the last broken read
        // left.
        link.AdminAckMode = false;
        breakAtBlock(c.breakAt, c.fault);
        const StreamResult r = read();
        ASSERT_TRUE(r.fault);
        EXPECT_EQ(*r.fault, c.want);
        // Even the line case, which breaks at request 4, reports block 5: the line goes once block
        // 4 is out, so block 5 is the one that never arrives.
        EXPECT_EQ(r.block, 5);
        EXPECT_EQ(prompts.texts(), c.shown);
    }
}

TEST_F(StreamRead, MoreBlocksThanAnyModuleHoldsStops) {
    QList<QByteArray> blocks{kS1, kS2, ownerBlock("SMITH J")};
    // The band numbers come from i, padded to six digits (i = 7 gives 000007), so every bird has
    // its own band.
    for (int i = 0; i < kMaxReceivedBirds; ++i)
        blocks << "ZAU24ABCD" + QByteArray::number(i).rightJustified(6, '0') + "C0000000000B";
    // The store's full count of birds still comes through.
    load(inventoryScenario(blocks));
    // After S1, S2 and the owner, exactly kMaxReceivedBirds birds must still be read without a
    // fault.
    EXPECT_FALSE(read().fault);
    EXPECT_EQ(inv.birds.size(), kMaxReceivedBirds);

    const struct {
        const char* what;
        QByteArray extra;
    } cases[] = {{"one bird more", "ZAU25ABCD000001C0000000000B"},
                 {"a block of another kind", "S4 anything"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same full store plus one extra block, bird or not, in each case.
        load(inventoryScenario(QList<QByteArray>(blocks) << c.extra));
        const StreamResult r = read();
        ASSERT_TRUE(r.fault);
        EXPECT_EQ(*r.fault, StreamFault::TooLong);
        // The fault falls on the first block past kMaxAdminBlocks, whatever kind of block it is.
        EXPECT_EQ(r.block, kMaxAdminBlocks + 1);
    }
}

// A clock that answers every request with a bare ACK never sends a block or an EOT. Ten replies
// more than the bound are queued, so the stop comes from the bound and not from running out of
// replies.
TEST(StreamBound, AClockThatNeverEndsItsStreamIsStoppedByTheBound) {
    // Every request answered ACK: no block, no EOT, ever.
    LinkFixture f;
    for (int i = 0; i < kMaxAdminBlocks + 10; ++i) f.port.queueReply(QByteArray(1, ACK));
    RecordingProgress progress;
    ReceivedInventory inv;
    // Read directly on a LinkFixture, with no scenario loaded.
    const StreamResult r = readAdministrationStream(f.link, progress, inv);
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(*r.fault, StreamFault::TooLong);
    // The start, room for every block a module can hold, and its EOT: then no more.
    EXPECT_EQ(f.port.written.size(), size_t(kMaxAdminBlocks + 2));
}

// The bird record is 26 bytes, without position 27, so block 4 (the first after S1, S2 and the
// owner) ends the read as ShortBird.
TEST_F(StreamRead, ACutBirdRecordStops) {
    load(inventoryScenario({kS1, kS2, ownerBlock("SMITH J"), "ZAU24ABCD001234C0A1B2C3D4E"}));
    const StreamResult r = read();
    ASSERT_TRUE(r.fault);
    EXPECT_EQ(*r.fault, StreamFault::ShortBird);
    EXPECT_EQ(r.block, 4);
}

}  // namespace
}  // namespace tarvel::test
