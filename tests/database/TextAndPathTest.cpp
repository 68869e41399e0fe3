#include <gtest/gtest.h>

#include "AdminDatabase.h"
#include "ScriptedPrompts.h"

namespace tarvel {
namespace {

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

TEST(AdminDatabase, ConstructionSetsPathAndConnectString) {
    AdminDatabase db("/opt/tarvel");
    EXPECT_EQ(db.DatabasePath, "/opt/tarvel/zevorizovu.mdb");
    EXPECT_EQ(db.DatabaseConnect, ";PWD=PlonvekXYZ");
    EXPECT_FALSE(db.isOpen(ClubsSlot));
    EXPECT_FALSE(db.NoClubsFlag);
    EXPECT_FALSE(db.ReceiveAddsFlyer);
}

TEST(ReportDatabaseUnavailable, ExactTextsAndBox) {
    const QString head = "The file 'zevorizovu.mdb' is not accessable!\r\n\r\n";
    const QString tail = "\r\nFunctions that access the DataBase are disabled!!!";
    struct Case {
        int number;
        QString middle;
    } cases[] = {
        {3024, "Make sure that 'zevorizovu.mdb' is in the\r\n'C:\\Tarvel'\r\nfolder \r\n"},
        {3031, "An incorrect version of the database is detected\r\n"},
        {3051, "Make sure the Read Only Property is NOT checked\r\n"},
        {3356, "Reason unknown ! Error # 3356\r\nCall Kestrin Electronics to report this error"},
    };
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        ReportDatabaseUnavailable(prompts, c.number, "C:\\Tarvel");
        ASSERT_EQ(prompts.prompts().size(), 1u);
        const Prompt& p = prompts.prompts().front();
        EXPECT_EQ(p.text, head + c.middle + tail) << c.number;
        EXPECT_EQ(p.title, " TARVEL Database Unavailable");
        EXPECT_EQ(p.icon, PromptIcon::Critical);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_TRUE(p.systemModal);
    }
}

}  // namespace
}  // namespace tarvel
