#pragma once
// What the user is shown when a database step fails: either the diagnosis box, when the
// file itself cannot be used (missing, not ours, read-only), or the failure report, for
// anything else. The windows, the transfers, the import and tarvel-cli all take both texts
// and the choice between them from here, so no copy can drift from the others.
#include <QString>

#include "DbError.h"

namespace tarvel {

class Prompts;

// The notice that ends every failure report.
inline const QString kErrorNotice =
    QStringLiteral("Please notify Kestrin Electronics USA of this ERROR");

// "description #:number": the failure as tarvel-cli states it.
QString failureText(const DbError& error);
// The failure report of a window or transfer: failureText, ".", its running count, the
// line break and the notice. The main window's start-up report breaks the line with CR LF.
QString failureReportText(const DbError& error, int count,
                          const QString& lineBreak = QStringLiteral("\n"));

// The text of the diagnosis box for a file that cannot be used.
QString databaseUnavailableText(int errorNumber, const QString& programFolder);
// Shows that diagnosis: title " TARVEL Database Unavailable", critical icon, OK, system-modal.
void ReportDatabaseUnavailable(Prompts& prompts, int errorNumber, const QString& programFolder);

// The failures that get the diagnosis rather than the failure report.
enum class Diagnosed {
    OnOpen,   // an open: the file is missing, not ours or read-only (3024, 3031, 3051)
    OnStore,  // the flyer window's changes: the file is missing or read-only (3024, 3051)
    Always,   // the race report's look-ups, which go on without the database: every failure
};
bool getsDatabaseDiagnosis(const DbError& error, Diagnosed when);

}  // namespace tarvel
