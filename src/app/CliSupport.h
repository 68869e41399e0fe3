#pragma once
// What every tarvel-cli command shares: result lines on standard output, and the
// prompts of a job whose questions are answered by flags instead of a dialog.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Prompts.h"

namespace tarvel {

// Result lines on standard output, in the local encoding, flushed.
void printLines(const QStringList& lines);
inline void printLine(const QString& line) { printLines({line}); }

// A line of tarvel-cli's own on standard error, after "tarvel-cli: ": what a refusal's flag
// would have answered, or what more there is to know about a failure.
void printNote(const QString& text);

// Bad usage: one line that names the problem, then where the usage is; the exit status 2.
int usageError(const QString& problem);
// The problems every command's words can have, worded alike everywhere.
// "COMMAND: unknown option '--x'", or "... unexpected argument 'x'" for a word that is no option.
int unexpectedWord(const QString& command, const QString& word);
int missingValue(const QString& command, const QString& option);
int excludeEachOther(const QString& command, const QString& first, const QString& second);
int badValue(const QString& command, const QString& option, const QString& value,
             const QString& wanted);
int missingArgument(const QString& command, const QString& what);

// Every prompt is shown as the console shows it (messages and questions on standard
// error). A question takes the answer that answerOf gives for it; where it gives
// none, the console's own answer, which is the safe one.
class FlagAnswers final : public Prompts {
public:
    using AnswerOf = std::function<std::optional<PromptAnswer>(const Prompt&)>;
    FlagAnswers(Prompts& console, AnswerOf answerOf)
        : console_(console), answerOf_(std::move(answerOf)) {}
    PromptAnswer ask(const Prompt& p) override {
        const PromptAnswer shown = console_.ask(p);
        if (p.buttons == PromptButtons::Ok) return shown;
        asked_ = true;
        return answerOf_(p).value_or(shown);
    }
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override {
        return console_.input(text, title, defaultText);
    }
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter, IfFileExists existing) override {
        return console_.saveFile(title, initialPath, filter, existing);
    }
    // Whether a question was put.
    bool asked() const { return asked_; }

private:
    Prompts& console_;
    AnswerOf answerOf_;
    bool asked_ = false;
};

}  // namespace tarvel
