/*
 * Copies a club's database between the program folder's file and a server, in either direction,
 * and prints one tab-separated line per copied table: its name, then its row count. The options
 * are parsed first and every usage error returns that helper's status before anything is opened.
 * Then one server address is chosen, with source and target set from it, and copyDatabase runs
 * with console progress. A failed copy is shown as a critical message and returns 1.
 */
#include "CliCopyDatabase.h"

#include "AdminDatabase.h"
#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "DatabaseCopy.h"
#include "FailureReport.h"
#include "Prompts.h"

namespace tarvel {

int runCopyDatabase(const QStringList& args, const QString& programFolder, Prompts& prompts) {
    if (args.isEmpty() || args.first() != QLatin1String("copy-database")) return -1;
    const QString& command = args.first();
    QString to, from, file;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // Every word after the command must be one of the three options followed by its value; a
        // repeated option keeps its last value.
        QString* value = a == QLatin1String("--to")     ? &to
                         : a == QLatin1String("--from") ? &from
                         : a == QLatin1String("--file") ? &file
                                                        : nullptr;
        if (!value) return unexpectedWord(command, a);
        // An option given as the last word has no value, e.g. "copy-database --to".
        if (i + 1 >= args.size()) return missingValue(command, a);
        *value = args.at(++i);
    }
    // Exactly one direction must be given, and --file is allowed only with --from.
    if (!to.isEmpty() && !from.isEmpty())
        return excludeEachOther(command, QStringLiteral("--to"), QStringLiteral("--from"));
    if (to.isEmpty() && from.isEmpty())
        return missingArgument(command, QStringLiteral("--to URI or --from URI"));
    if (!to.isEmpty() && !file.isEmpty())
        return excludeEachOther(command, QStringLiteral("--to"), QStringLiteral("--file"));
    // The error names the option the user gave, so a bad --from value is reported against --from.
    const QString option = to.isEmpty() ? QStringLiteral("--from") : QStringLiteral("--to");
    const DatabaseAddress server = DatabaseAddress::parse(to.isEmpty() ? from : to);
    if (server.engine != Engine::Server)
        return badValue(command, option, server.location,
                        QStringLiteral("a server's postgresql:// URI"));

    const DatabaseAddress source = to.isEmpty() ? server : databaseAddressFor(programFolder);
    const DatabaseAddress target =
        to.isEmpty() ? DatabaseAddress::file(file.isEmpty() ? DatabasePathFor(programFolder) : file)
                     : server;
    ConsoleProgress progress;
    CopyResult result;
    if (const DbError e = copyDatabase(source, target, progress, result)) {
        prompts.message(failureText(e), QStringLiteral("Copy Database"), PromptIcon::Critical);
        return 1;
    }
    QStringList lines;
    for (const CopiedTable& t : result.tables)
        lines << t.table + u'\t' + QString::number(t.rows);
    printLines(lines);
    return 0;
}

}  // namespace tarvel
