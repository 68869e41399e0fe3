/*
 * Runs the WinSpeed save without dialogs. parseWinSpeedOptions turns the flags into
 * WinSpeedOptions, and runWinSpeedCli builds a RaceCommandContext whose prompts are a
 * WinSpeedPrompts over those options. WinSpeedPrompts answers yes/no questions through FlagAnswers
 * with answerOf, the date input from --date or the offered default, and the file question from
 * --out or the offered path. Each automatic answer is echoed on standard error after the question,
 * so a log shows what was chosen. The prompts keep a reference to the options, which must outlive
 * them.
 */
#include "CliWinSpeed.h"

#include <QDir>

#include <cstdio>

#include "CliSupport.h"
#include "ClockLink.h"
#include "ColourTable.h"
#include "ConsoleProgress.h"
#include "ConsolePrompts.h"
#include "ProgramFolders.h"
#include "RaceReadout.h"
#include "WinSpeedFile.h"

namespace tarvel {

namespace {

// Flushed at once, so the answer line appears right after the question text the console printed.
void note(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The questions' answers from the flags, every one explicit: a question's own
// default would be Yes.
PromptAnswer answerOf(const WinSpeedOptions& options, const Prompt& p) {
    // Matched by prefix because the title goes on after "for ".
    if (p.title.startsWith(QStringLiteral("WinSpeed Notice for "))) {
        note(options.yes ? QStringLiteral("-> Yes (--yes)")
                         : QStringLiteral("-> No (--yes answers Yes)"));
        return options.yes ? PromptAnswer::Yes : PromptAnswer::No;
    }
    // This question is recognised by the start of its text, not its title.
    if (p.text.startsWith(kAlreadySavedLead)) {
        note(options.again ? QStringLiteral("-> Yes (--again)")
                           : QStringLiteral("-> No (--again saves it again)"));
        return options.again ? PromptAnswer::Yes : PromptAnswer::No;
    }
    if (p.title == QLatin1String("Old race data")) {
        switch (options.oldFile) {
            case WinSpeedOptions::OldFile::Rename:
                note(QStringLiteral("-> Yes (--rename-old)"));
                return PromptAnswer::Yes;
            case WinSpeedOptions::OldFile::Discard:
                note(QStringLiteral("-> No (--discard-old)"));
                return PromptAnswer::No;
            // Without either flag, the switch falls out to the Cancel below.
            case WinSpeedOptions::OldFile::Ask:
                break;
        }
        // Neither Yes nor No: the command stops without writing.
        note(QStringLiteral("-> no answer: --rename-old keeps the old file under its year, "
                            "--discard-old replaces it"));
        return PromptAnswer::Cancel;
    }
    // Any other question, such as whether to try again, gets No, so a retry loop ends instead of
    // repeating.
    note(QStringLiteral("-> No"));  // "Do you wish to try again ? "
    return PromptAnswer::No;
}

// The questions through FlagAnswers; the liberation date and the file from
// their flags. The date is answered once: a refused one ends the command.
class WinSpeedPrompts final : public Prompts {
  public:
    // Members are built in declaration order: options_, console_, then questions_, which is given
    // console_; moving console_ below questions_ would hand FlagAnswers an object not yet
    // constructed.
    explicit WinSpeedPrompts(const WinSpeedOptions& options)
        : options_(options),
          questions_(console_, [&options](const Prompt& p) { return answerOf(options, p); }) {}

    PromptAnswer ask(const Prompt& p) override { return questions_.ask(p); }

    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override {
        // Only shows the question so the log has it; its own answer is not used.
        console_.ask(Prompt{text, title});
        // A second date request, which follows a refused date, gets no answer, so the command ends
        // instead of asking again.
        if (answered_) {
            note(QStringLiteral("-> no further answer"));
            return std::nullopt;
        }
        answered_ = true;
        // Without --date the answer is defaultText, the date the program offered.
        const QString answer = options_.date.value_or(defaultText);
        note(QStringLiteral("-> ") + answer);
        return answer;
    }

    std::optional<QString> saveFile(const QString&, const QString& initialPath, const QString&,
                                    IfFileExists) override {
        // An empty --out keeps the path the program proposed.
        return options_.out.isEmpty() ? initialPath : options_.out;
    }

  private:
    const WinSpeedOptions& options_;
    ConsolePrompts console_;
    FlagAnswers questions_;
    bool answered_ = false;
};

}  // namespace

// Returns nullopt, after reporting on standard error, for an unknown word, a value flag that is
// last or followed by an empty word, a date that does not parse, or both old-file flags. Example:
// ["--out"] stops with missingValue. A repeated --date or --out keeps the last value, and each
// date is checked.
std::optional<WinSpeedOptions> parseWinSpeedOptions(const QStringList& args) {
    const QString command = QStringLiteral("winspeed");
    WinSpeedOptions o;
    bool rename = false, discard = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool takesValue = a == QLatin1String("--date") || a == QLatin1String("--out");
        if (takesValue && (i + 1 >= args.size() || args[i + 1].isEmpty())) {
            missingValue(command, a);
            return std::nullopt;
        }
        if (a == QLatin1String("--date")) {
            o.date = args[++i];
            // Whether it is in range is the program's question, asked when the races are read.
            if (!parseDateAnswer(*o.date, QDate::currentDate())) {
                badValue(command, a, *o.date, QStringLiteral("a date (MM/DD or MM/DD/YYYY)"));
                return std::nullopt;
            }
        } else if (a == QLatin1String("--out")) {
            o.out = args[++i];
        } else if (a == QLatin1String("--yes")) {
            o.yes = true;
        } else if (a == QLatin1String("--again")) {
            o.again = true;
        } else if (a == QLatin1String("--rename-old")) {
            rename = true;
        } else if (a == QLatin1String("--discard-old")) {
            discard = true;
        } else {
            unexpectedWord(command, a);
            return std::nullopt;
        }
    }
    // Checked after the loop, so the order of the two flags does not matter.
    if (rename && discard) {
        excludeEachOther(command, QStringLiteral("--rename-old"), QStringLiteral("--discard-old"));
        return std::nullopt;
    }
    if (rename) o.oldFile = WinSpeedOptions::OldFile::Rename;
    if (discard) o.oldFile = WinSpeedOptions::OldFile::Discard;
    return o;
}

// Returns 1 when runWinSpeed gave no path; otherwise the path is printed with the platform's
// separators and 0 is returned.
int runWinSpeedCli(const WinSpeedOptions& options, ClockLink& link) {
    WinSpeedPrompts prompts(options);
    ConsoleProgress progress;
    const PigeonColourTable colours;
    const RaceCommandContext ctx(link, prompts, progress, colours, programFolder(),
                                 raceDataFolder());
    const std::optional<QString> path = runWinSpeed(ctx);
    if (!path) return 1;
    printLine(QDir::toNativeSeparators(*path));
    return 0;
}

}  // namespace tarvel
