/*
 * Implements tarvel-cli's shared output helpers. Result lines go to standard output, and notes and
 * usage errors go to standard error, both in the local 8-bit encoding and flushed at once. Each
 * usage-error helper builds one message and returns usageError's status 2, so a command can return
 * the helper's result directly.
 */
#include "CliSupport.h"

#include <cstdio>

namespace tarvel {

void printLines(const QStringList& lines) {
    for (const QString& line : lines) {
        // Each line gets its own newline, and the stream is flushed once after all the lines.
        const QByteArray text = line.toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

void printNote(const QString& text) {
    std::fprintf(stderr, "tarvel-cli: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

int usageError(const QString& problem) {
    printNote(problem);
    // The pointer to --help follows the problem line, so every usage error takes two lines on
    // standard error.
    std::fputs("Try 'tarvel-cli --help'.\n", stderr);
    return 2;
}

int unexpectedWord(const QString& command, const QString& word) {
    // Any word starting with '-' counts as an option. Example: unexpectedWord("report", "-x")
    // gives "report: unknown option '-x'", while "x" gives "report: unexpected argument 'x'".
    return usageError(word.startsWith(u'-')
                          ? QStringLiteral("%1: unknown option '%2'").arg(command, word)
                          : QStringLiteral("%1: unexpected argument '%2'").arg(command, word));
}

int missingValue(const QString& command, const QString& option) {
    return usageError(QStringLiteral("%1: %2 needs a value").arg(command, option));
}

int excludeEachOther(const QString& command, const QString& first, const QString& second) {
    return usageError(QStringLiteral("%1: %2 and %3 exclude each other").arg(command, first, second));
}

int badValue(const QString& command, const QString& option, const QString& value,
             const QString& wanted) {
    return usageError(
        QStringLiteral("%1: %2 '%3' is not %4").arg(command, option, value, wanted));
}

int missingArgument(const QString& command, const QString& what) {
    return usageError(QStringLiteral("%1: %2 is missing").arg(command, what));
}

}  // namespace tarvel
