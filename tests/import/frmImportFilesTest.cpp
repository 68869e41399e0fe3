// The import window on the real widgets, the DOS fixture files and a real database file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>

#include "DosImportTestSupport.h"
#include "EntryFields.h"
#include "RawFileNames.h"
#include "WindowTestSupport.h"
#include "frmImportFiles.h"

namespace tarvel::test {
namespace {

// The line that ends the window's report of a database error.
const QString kNotify = QStringLiteral("Please notify Kestrin Electronics USA of this ERROR");

struct ImportWindow : WindowTest {
    DosFixture club{"club"};
    DosFixture empty{"empty"};
    std::unique_ptr<frmImportFiles> w;
    int clubAdds = 0;
    QStringList configUpdates;

    void SetUp() override {
        WindowTest::SetUp();
        for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot}) openSlot(s);
    }
    // Any prompt that a test never took counts as a failure, and it is checked before the window
    // is destroyed.
    void TearDown() override {
        EXPECT_EQ(prompts.texts(), QStringList{}) << "prompts nobody expected";
        w.reset();
        WindowTest::TearDown();
    }
    void addClubsAndTheFlyerWhoIsThere() {
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 7}, {"ClubName", "Hawks"}}));
        ASSERT_FALSE(db->insertRow(ClubsSlot, "clubs", {{"ClubID", 12}, {"ClubName", "Doves"}}));
        addBird(addFlyer("Existing Flyer", 7), "us19prex000001");
    }
    bool load(const QString& folder) {
        w = std::make_unique<frmImportFiles>(*context);
        // With WA_DeleteOnClose off, closing the window leaves it to the unique_ptr; otherwise Qt
        // would delete it on close as well.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->startFolder = folder;
        w->startAddingClub = [this] { ++clubAdds; };
        w->updateConfiguration = [this](const QString& concourse, const QString& combine) {
            configUpdates << concourse + "|" + combine;
        };
        w->show();
        // The window is shown before Form_Load, which returns whether it could load.
        return w->Form_Load();
    }
    void chooseFile(int row) { clickRow(w->lstAdminFiles, row); }
};

// This test builds the window itself because its club hook does more than load's.
TEST_F(ImportWindow, WithoutAClubItOnlySendsTheUserToTheClubWindow) {
    // The club window opens the clubs slot as its own: closing this window must leave it.
    w = std::make_unique<frmImportFiles>(*context);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->startFolder = club.path();
    w->startAddingClub = [this] {
        ++clubAdds;
        openSlot(ClubsSlot);
    };
    // With no club, loading fails and no files are listed. The user is prompted once and sent once
    // to add a club.
    EXPECT_FALSE(w->Form_Load());
    EXPECT_EQ(takePrompts(), QStringList{"You must first enter a club"});
    EXPECT_EQ(clubAdds, 1);
    EXPECT_EQ(w->lstAdminFiles->count(), 0);
    w->close();
    EXPECT_TRUE(db->isOpen(ClubsSlot));
}

TEST_F(ImportWindow, TheFolderFieldSaysWhatItTakes) {
    // The only entry field is txtFolder, and it has a tooltip.
    const EntryFields fields = entryFields(std::make_unique<frmImportFiles>(*context).get());
    EXPECT_EQ(fields.all, QStringList{"txtFolder"});
    EXPECT_EQ(fields.untipped, QStringList{});
}

TEST_F(ImportWindow, LoadListsTheClubsAndTheClubFilesOfTheStartFolder) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    EXPECT_EQ(w->windowTitle(), "Import Files");
    const std::pair<QLabel*, const char*> labels[] = {
        {w->Label2, "Search for Admin Files"}, {w->Label3, "Double click on folders"},
        {w->Label4, "Administration Files"},   {w->Label1, "Please Select File"},
        {w->Label5, "Flyer List"},             {w->Label6, "[X] = Imported already"},
        {w->Label7, "Choose club"},            {w->Label8, "Clubs = 2"}};
    for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
    EXPECT_EQ(w->Check1->text(), "Import selected flyers only.");
    EXPECT_EQ(w->Check2->text(), "Update configuration settings for this Admin file.");
    EXPECT_EQ(w->cmdSend->text(), "Import");
    EXPECT_EQ(w->cmdCancel->text(), "Cancel");
    EXPECT_FALSE(w->cmdSend->isEnabled());

    EXPECT_EQ(items(w->lstClubs), (QStringList{"Hawks", "Doves"}));
    EXPECT_EQ(w->lstClubs->currentRow(), 0);
    EXPECT_EQ(items(w->lstAdminFiles), (QStringList{"Admin File 1", "Admin File 2"}));
    EXPECT_EQ(w->lstImportFlyers->count(), 0);
    for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot})
        EXPECT_EQ(db->workspaceName(s), "vbdemoworkspace");
}

// Dir1 opens the folder chooser, and queueFolder supplies its answer; std::nullopt stands for
// cancelling.
TEST_F(ImportWindow, TheFolderChooserListsTheChosenFoldersClubFiles) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    prompts.queueFolder(empty.path());
    click(w->Dir1);
    // An empty folder shows a placeholder entry and disables the list.
    EXPECT_EQ(items(w->lstAdminFiles), QStringList{"No Flyer Files Found"});
    EXPECT_FALSE(w->lstAdminFiles->isEnabled());
    EXPECT_EQ(w->Label1->text(), "Files = 0");
    EXPECT_EQ(w->lstImportFlyers->count(), 0);
    EXPECT_EQ(w->txtFolder->text(), empty.path());

    prompts.queueFolder(club.path());
    click(w->Dir1);
    EXPECT_EQ(items(w->lstAdminFiles), (QStringList{"Admin File 1", "Admin File 2"}));
    EXPECT_EQ(w->Label1->text(), "Files = 2");
    prompts.queueFolder(std::nullopt);  // cancelled: nothing changes
    click(w->Dir1);
    EXPECT_EQ(w->folder(), club.path());
    EXPECT_EQ(w->Label1->text(), "Files = 2");
    for (const Prompt& p : prompts.prompts()) EXPECT_EQ(p.title, "Search for Admin Files");
    EXPECT_TRUE(prompts.unexpected().isEmpty());
    // Clearing the queued prompts lets TearDown's check pass.
    prompts.clear();
}

TEST_F(ImportWindow, ChoosingAFileListsItsFlyersMarkedNewOrImported) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    EXPECT_EQ(w->windowTitle(), "Import Files from: Concourse 1234 Combine AB");
    // Once a file is chosen, the window title carries its caption and Label1 is hidden.
    EXPECT_TRUE(w->Label1->isHidden());
    EXPECT_EQ(items(w->lstImportFlyers),
              (QStringList{"SMITH, JOHN         [   ]", "DE VRIES[   ]", "o'brien pat         [   ]",
                           "NO BIRDS            [   ]", "EXISTING FLYER      [X]",
                           "DUPLICATE BANDS     [   ]", "                    [   ]"}));
    EXPECT_TRUE(w->cmdSend->isEnabled());
}

TEST_F(ImportWindow, ImportStoresEveryFlyerWithHisBirdsUnderTheChosenClubsNumber) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    clickRow(w->lstClubs, 1);  // Doves, club 12: the second club listed is not club 2
    click(w->cmdSend);
    EXPECT_EQ(stored("flyerlist", kFlyerRowColumns), kImportedFlyers);
    EXPECT_EQ(stored("birds", kBirdRowColumns), kImportedBirds);
    EXPECT_EQ(takePrompts(), kImportMessages);
    EXPECT_FALSE(w->Label1->isHidden());
    EXPECT_EQ(w->Label1->text(), "Flyer(s) imported.");
    EXPECT_EQ(w->lblImportSummary->text(), "4 flyer(s) and 9 bird(s) imported.");
    EXPECT_TRUE(w->cmdSend->isEnabled());
    EXPECT_EQ(configUpdates, QStringList{});
    // The marks are those of the file as it was chosen, until it is chosen again.
    EXPECT_EQ(w->lstImportFlyers->item(0)->text(), "SMITH, JOHN         [   ]");
    chooseFile(0);
    EXPECT_EQ(w->lstImportFlyers->item(0)->text(), "SMITH, JOHN         [X]");
}

// No club is clicked, so the first club listed, Hawks (club 7), receives the import.
TEST_F(ImportWindow, AFileWhoseFlyersAreAllInLeavesImportDisabledAndTheConfigurationIsUpdated) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    chooseFile(1);
    EXPECT_EQ(w->windowTitle(), "Import Files from: Concourse 9999 Combine zz");
    EXPECT_EQ(items(w->lstImportFlyers), QStringList{"LOFT NINE           [   ]"});
    // With Check2 on, updateConfiguration gets the concourse and combine of the chosen file.
    w->Check2->setChecked(true);
    click(w->cmdSend);
    EXPECT_EQ(configUpdates, QStringList{"9999|zz"});
    EXPECT_EQ(stored("flyerlist", {"ClubID", "Name"}),
              (QStringList{"7|Existing Flyer", "7|LOFT NINE           "}));
    EXPECT_EQ(stored("birds", {"BirdFlyerID", "NatOrg", "bnumber", "color"}).last(),
              "2|AU|000009|NONE");

    chooseFile(1);
    EXPECT_EQ(items(w->lstImportFlyers), QStringList{"LOFT NINE           [X]"});
    // When every listed flyer is already marked, Import stays disabled.
    EXPECT_FALSE(w->cmdSend->isEnabled());
}

TEST_F(ImportWindow, SelectedOnlyImportsTheSelectedEntriesAndNoneWhenNoneIs) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    w->Check1->setChecked(true);
    // With Check1 on and no row selected, nothing is stored, yet the import still reports its
    // summary.
    click(w->cmdSend);  // nothing selected
    EXPECT_EQ(stored("flyerlist", {"Name"}), QStringList{"Existing Flyer"});
    EXPECT_EQ(w->Label1->text(), "Flyer(s) imported.");
    EXPECT_EQ(w->lblImportSummary->text(), "0 flyer(s) and 0 bird(s) imported.");

    clickRow(w->lstImportFlyers, 1);
    clickRow(w->lstImportFlyers, 5);
    click(w->cmdSend);
    EXPECT_EQ(stored("flyerlist", {"FlyerID", "ClubID", "Name"}),
              (QStringList{"1|7|Existing Flyer", "2|7|DE VRIES", "3|7|DUPLICATE BANDS     "}));
    EXPECT_EQ(stored("birds", {"BirdFlyerID", "NatOrg", "HatchYr", "clubletters", "bnumber"}),
              (QStringList{"1|us|19|prex|000001", "2|NP|18|QRST|000042", "3|AU|21|ABCD|000123",
                           "3|US|19|PREX|000002", "3|US|19|PREX|000003"}));
    EXPECT_EQ(takePrompts(), (QStringList{kImportMessages[2], kImportMessages[3]}));
}

TEST_F(ImportWindow, AFlyerLeftOutOfTheListShiftsNoSelectionOntoAnother) {
    addClubsAndTheFlyerWhoIsThere();
    addFlyer("DE VRIES", 7);
    // Two stored rows match DE VRIES when case is ignored, so he is left out of the list and the
    // next flyer moves up.
    addFlyer("De Vries", 7);  // two rows of the name: the list leaves him out
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    ASSERT_EQ(w->lstImportFlyers->item(1)->text(), "o'brien pat         [   ]");
    w->Check1->setChecked(true);
    // Row 1 now shows o'brien, and it is he who is imported: the selection follows the shown
    // entry, not record 1.
    clickRow(w->lstImportFlyers, 1);
    click(w->cmdSend);
    EXPECT_EQ(stored("flyerlist", {"Name"}).last(), "o'brien pat         ");
    // The four rows are the existing flyer, the two DE VRIES rows and o'brien.
    EXPECT_EQ(stored("flyerlist", {"Name"}).size(), 4);
}

// A club's old DOS disk gives Latin-1 names: the club file and the bird file named so are
// listed, read and imported.
TEST_F(ImportWindow, FilesWithLatin1NamesAreListedAndRead) {
    addClubsAndTheFlyerWhoIsThere();
    // The file names are written as raw bytes. The flyer record's characters 5–11 point to the
    // bird file Z\xC9 107.003 below.
    ASSERT_TRUE(writeRawNamed(empty.path(), "S1234\xC9" "B.DAT",
                              "\"S3   \xC9" "107003LATIN NAMES         \"\r\n"));
    ASSERT_TRUE(writeRawNamed(empty.path(), "Z\xC9" "107.003", "AU21ABCD000777C00000007771\r\n"));
    ASSERT_TRUE(load(empty.path()));
    EXPECT_EQ(items(w->lstAdminFiles), QStringList{"Admin File 1"});
    chooseFile(0);
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Import Files from: Concourse 1234 Combine ÉB"));
    EXPECT_EQ(items(w->lstImportFlyers), QStringList{"LATIN NAMES         [   ]"});
    click(w->cmdSend);
    EXPECT_EQ(w->lblImportSummary->text(), "1 flyer(s) and 1 bird(s) imported.");
    EXPECT_EQ(stored("birds", {"bnumber"}), (QStringList{"000001", "000777"}));
}

// What the limits leave out is said: the flyers past the 1000th when the file is chosen, a
// flyer's birds past the 500th when he is imported.
TEST_F(ImportWindow, RecordsPastTheLimitsAreCountedAndNamed) {
    addClubsAndTheFlyerWhoIsThere();
    QByteArray club;
    // There are 1001 flyer records, each padded to a 20-character name and each pointing to the
    // same bird file, which holds 501 birds.
    for (int i = 0; i < 1001; ++i)
        club += "\"S3   0101001" + QByteArray("FLYER " + QByteArray::number(i)).leftJustified(20) + "\"\r\n";
    QByteArray birds;
    for (int i = 0; i < 501; ++i)
        birds += "AU21ABCD" + QByteArray::number(i).rightJustified(6, '0') + "C00000000011\r\n";
    ASSERT_TRUE(writeRawNamed(empty.path(), "S1234AB.DAT", club));
    ASSERT_TRUE(writeRawNamed(empty.path(), "Z0101.001", birds));
    ASSERT_TRUE(load(empty.path()));
    chooseFile(0);
    // The flyer limit is reported as soon as the file is chosen.
    EXPECT_EQ(takePrompts(), QStringList{"S1234AB.DAT: 1 flyer(s) were left out, from FLYER 1000 "
                                         "on; at most 1000 flyers are read per file."});
    EXPECT_EQ(w->lstImportFlyers->count(), 1000);
    w->Check1->setChecked(true);
    clickRow(w->lstImportFlyers, 0);
    click(w->cmdSend);
    // The bird limit is reported only when the flyer is imported.
    EXPECT_EQ(takePrompts(), QStringList{"FLYER 0: 1 bird(s) of Z0101.001 were left out; at most "
                                         "500 birds are imported per flyer."});
    EXPECT_EQ(w->lblImportSummary->text(), "1 flyer(s) and 500 bird(s) imported.");
}

TEST_F(ImportWindow, AClubFileGoneSinceItWasListedIsReported) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    // The file is removed after it was listed, so choosing it reports that it is gone and leaves
    // the flyer list empty.
    ASSERT_TRUE(QFile::remove(club.file("S1234AB.DAT")));
    chooseFile(0);
    EXPECT_EQ(takePrompts(), QStringList{"Error retrieving data.  No import files found.\r\n"
                                         "Please go to the Options menu and change\r\n"
                                         "the Concourse and Combine descriptions."});
    EXPECT_EQ(w->lstImportFlyers->count(), 0);
    EXPECT_FALSE(w->cmdSend->isEnabled());
}

TEST_F(ImportWindow, ADatabaseFailureIsReportedAndStopsTheImport) {
    addClubsAndTheFlyerWhoIsThere();
    // The trigger fails on bird 000042, which belongs to DE VRIES, so SMITH and his four birds
    // stay while DE VRIES is rolled back.
    ASSERT_EQ(runSql(db->DatabasePath,
                     {"CREATE TRIGGER full_disk BEFORE INSERT ON birds WHEN NEW.bnumber = '000042' "
                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"}),
              "");
    ASSERT_TRUE(load(club.path()));
    chooseFile(0);
    click(w->cmdSend);
    const QStringList shown = takePrompts();
    ASSERT_EQ(shown.size(), 1);
    // The single prompt starts with the engine's message and ends with the notice line.
    EXPECT_TRUE(shown[0].startsWith("database or disk is full #:")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(".1\n" + kNotify)) << shown[0].toStdString();
    EXPECT_EQ(stored("flyerlist", {"Name"}),
              (QStringList{"Existing Flyer", "SMITH, JOHN         "}));
    EXPECT_EQ(w->lblImportSummary->text(), "1 flyer(s) and 4 bird(s) imported.");
}

TEST_F(ImportWindow, CancelClosesTheThreeSlots) {
    addClubsAndTheFlyerWhoIsThere();
    ASSERT_TRUE(load(club.path()));
    click(w->cmdCancel);
    // Cancel hides the window and closes all three slots it opened.
    EXPECT_FALSE(w->isVisible());
    for (Slot s : {ClubsSlot, FlyersSlot, BirdsSlot}) EXPECT_FALSE(db->isOpen(s));
}

TEST_F(ImportWindow, AMissingStartFolderIsSaidAndAnotherCanBeChosen) {
    addClubsAndTheFlyerWhoIsThere();
    const QString gone = empty.path() + "/TRV";
    // A missing start folder still loads: it is reported, and the list stays empty until Dir1
    // chooses another folder.
    ASSERT_TRUE(load(gone));
    EXPECT_EQ(takePrompts(), QStringList{"Path not found: " + gone});
    EXPECT_EQ(w->lstAdminFiles->count(), 0);
    prompts.queueFolder(club.path());
    click(w->Dir1);
    EXPECT_EQ(items(w->lstAdminFiles), (QStringList{"Admin File 1", "Admin File 2"}));
    prompts.clear();
}

}  // namespace
}  // namespace tarvel::test
