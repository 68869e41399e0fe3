// The two things a failed database step can show, and which one each caller shows.
#include <gtest/gtest.h>

#include "FailureReport.h"
#include "ScriptedPrompts.h"

namespace tarvel {
namespace {

// Each error number picks its own middle text between a fixed head and tail. Only the 3024 text
// repeats the folder that was passed in, here C:\Tarvel.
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
    // A fresh ScriptedPrompts for each case, so the count of one below covers only that case's
    // prompt.
    for (const Case& c : cases) {
        ScriptedPrompts prompts;
        ReportDatabaseUnavailable(prompts, c.number, "C:\\Tarvel");
        // ASSERT ends the case before front() could be read on an empty list.
        ASSERT_EQ(prompts.prompts().size(), 1u);
        const Prompt& p = prompts.prompts().front();
        EXPECT_EQ(p.text, head + c.middle + tail) << c.number;
        EXPECT_EQ(p.title, " TARVEL Database Unavailable");
        EXPECT_EQ(p.icon, PromptIcon::Critical);
        EXPECT_EQ(p.buttons, PromptButtons::Ok);
        EXPECT_TRUE(p.systemModal);
    }
}

// The report text is the description, then "#:", the number, "." and the second argument, then a
// separator and a notify line. The separator defaults to "\n", so 3021 with 1 gives "#:3021.1\n".
// The third argument replaces it, as "\r\n" does here. failureText stops after the number.
TEST(FailureReport, TextsOfTheWindowsTheStartUpAndTheCommandLine) {
    const DbError e{3021, "No current record."};
    EXPECT_EQ(failureReportText(e, 1),
              "No current record. #:3021.1\nPlease notify Kestrin Electronics USA of this ERROR");
    EXPECT_EQ(
        failureReportText(e, 12, "\r\n"),
        "No current record. #:3021.12\r\nPlease notify Kestrin Electronics USA of this ERROR");
    EXPECT_EQ(failureText(e), "No current record. #:3021");
}

// OnOpen covers the missing file, the wrong password and the unwritable file. OnStore drops the
// wrong password. Always covers every nonzero number in the table. Number 0 gets the diagnosis in
// no mode.
TEST(FailureReport, WhichFailuresGetTheDiagnosis) {
    struct Case {
        int number;
        bool onOpen, onStore, always;
    } cases[] = {
        {kFileNotFound, true, true, true},
        {kWrongPassword, true, false, true},
        {kCannotWrite, true, true, true},
        {kOpenElsewhere, false, false, true},
        {kNoCurrentRow, false, false, true},
        {kDiskError, false, false, true},
        {0, false, false, false},  // no failure at all
    };
    for (const Case& c : cases) {
        // Every case has the same description, so what differs between rows comes from the number
        // and the mode.
        const DbError e{c.number, "text"};
        EXPECT_EQ(getsDatabaseDiagnosis(e, Diagnosed::OnOpen), c.onOpen) << c.number;
        EXPECT_EQ(getsDatabaseDiagnosis(e, Diagnosed::OnStore), c.onStore) << c.number;
        EXPECT_EQ(getsDatabaseDiagnosis(e, Diagnosed::Always), c.always) << c.number;
    }
}

}  // namespace
}  // namespace tarvel
