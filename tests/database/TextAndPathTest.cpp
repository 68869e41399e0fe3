/*
 * Checks what CleanText does to bars, quotes, apostrophes and blanks, how DatabasePathFor joins a
 * folder to the database file name, and the state an AdminDatabase is in right after construction.
 * The cases are tables of input and expected output, and the input is printed beside any failure.
 */
#include <gtest/gtest.h>

#include "AdminDatabase.h"

namespace tarvel {
namespace {

// Each bar, quote or apostrophe becomes one blank before only the outer blanks are trimmed. So in
// "\"Top\" Lofts" the closing quote and the space after it leave two blanks inside.
TEST(CleanText, ReplacesBarsQuotesAndApostrophesAndTrimsOuterBlanks) {
    struct Case {
        QString have, want;
    } cases[] = {
        {"  O'Brien|Loft  ", "O Brien Loft"},
        {"Smith  &  Sons", "Smith  &  Sons"},  // inner blanks stay
        {"\"Top\" Lofts", "Top  Lofts"},
        {" |'\" ' | ", ""},
        {"", ""},
        {"Ann'", "Ann"},  // the blank left by a trailing apostrophe is trimmed too
    };
    for (const Case& c : cases) EXPECT_EQ(CleanText(c.have), c.want) << c.have.toStdString();
}

// The folder's own separator kind is used, and a folder that already ends in one gets no second
// separator.
TEST(DatabasePathFor, OneSeparatorOfTheFoldersKind) {
    struct Case {
        QString folder, want;
    } cases[] = {
        {"C:\\", "C:\\zevorizovu.mdb"},
        {"/", "/zevorizovu.mdb"},
        {"C:\\Program Files\\Tarvel", "C:\\Program Files\\Tarvel\\zevorizovu.mdb"},
        {"C:\\Tarvel\\", "C:\\Tarvel\\zevorizovu.mdb"},
        {"/opt/tarvel", "/opt/tarvel/zevorizovu.mdb"},
        {"/opt/tarvel/", "/opt/tarvel/zevorizovu.mdb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabasePathFor(c.folder), c.want) << c.folder.toStdString();
}

// Nothing is open and both flags are false until the caller opens a slot.
TEST(AdminDatabase, ConstructionSetsPathAndConnectString) {
    AdminDatabase db("/opt/tarvel");
    EXPECT_EQ(db.DatabasePath, "/opt/tarvel/zevorizovu.mdb");
    EXPECT_EQ(db.DatabaseConnect, ";PWD=PlonvekXYZ");
    EXPECT_FALSE(db.isOpen(ClubsSlot));
    EXPECT_FALSE(db.NoClubsFlag);
    EXPECT_FALSE(db.ReceiveAddsFlyer);
}

}  // namespace
}  // namespace tarvel
