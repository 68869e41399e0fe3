/*
 * Builds the texts shown for database failures and decides which failures get the diagnosis box
 * instead of the numbered report. The diagnosis text is put together with CR LF breaks and a
 * paragraph chosen by the error number. ReportDatabaseUnavailable shows that text through Prompts
 * as a system-modal box.
 */
#include "FailureReport.h"

#include "AdminDatabase.h"
#include "Prompts.h"

namespace tarvel {

QString failureText(const DbError& e) {
    // For example, a DbError of 3356 with the description "database is locked" gives "database is
    // locked #:3356".
    return e.description + QStringLiteral(" #:") + QString::number(e.number);
}

QString failureReportText(const DbError& e, int count, const QString& lineBreak) {
    // With a count of 2 and the default break, this gives the failure text, then ".2", then a
    // newline, then the notice. No space follows the period.
    return failureText(e) + QStringLiteral(".") + QString::number(count) + lineBreak + kErrorNotice;
}

QString databaseUnavailableText(int errorNumber, const QString& programFolder) {
    const QString crlf = QStringLiteral("\r\n");
    const QString file = QLatin1String(kDatabaseFileName);
    QString text =
        QStringLiteral("The file '") + file + QStringLiteral("' is not accessable!") + crlf + crlf;
    // Only kFileNotFound, kWrongPassword and kCannotWrite get their own advice. Any other number
    // is shown as it is, followed by the request to report it.
    switch (errorNumber) {
        case kFileNotFound:
            text += QStringLiteral("Make sure that '") + file + QStringLiteral("' is in the") +
                    crlf + u'\'' + programFolder + u'\'' + crlf + QStringLiteral("folder ") + crlf;
            break;
        case kWrongPassword:
            text += QStringLiteral("An incorrect version of the database is detected") + crlf;
            break;
        case kCannotWrite:
            text += QStringLiteral("Make sure the Read Only Property is NOT checked") + crlf;
            break;
        default:
            text += QStringLiteral("Reason unknown ! Error # ") + QString::number(errorNumber) +
                    crlf + QStringLiteral("Call Kestrin Electronics to report this error");
            break;
    }
    return text + crlf + QStringLiteral("Functions that access the DataBase are disabled!!!");
}

void ReportDatabaseUnavailable(Prompts& prompts, int errorNumber, const QString& programFolder) {
    prompts.ask(Prompt{databaseUnavailableText(errorNumber, programFolder),
                       QStringLiteral(" TARVEL Database Unavailable"), PromptIcon::Critical,
                       PromptButtons::Ok, PromptAnswer::Ok, true});
}

bool getsDatabaseDiagnosis(const DbError& e, Diagnosed when) {
    switch (when) {
        case Diagnosed::OnOpen:
            return e.number == kFileNotFound || e.number == kWrongPassword ||
                   e.number == kCannotWrite;
        case Diagnosed::OnStore:
            return e.number == kFileNotFound || e.number == kCannotWrite;
        case Diagnosed::Always:
            // Always diagnoses any nonzero error. An empty DbError (number 0) gets no diagnosis in
            // any of the three modes.
            return bool(e);
    }
    // Reached only for a Diagnosed value outside the three named ones.
    return false;
}

}  // namespace tarvel
