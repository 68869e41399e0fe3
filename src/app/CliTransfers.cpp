/*
 * Turns command-line words for sending birds or liberation points into a SendCommand, then runs it
 * over the shared send code with console views in place of the windows' ones. parseSendCommand
 * only classifies and checks the words. runSendCommand opens the database slots the send needs,
 * then hands link, database, prompts, progress and a view to sendLiberations or sendInventory.
 * Each view passes database errors to its own Reporting, which numbers them in order. For birds,
 * questions go through FlagAnswers, where only the different-names question gets its answer from
 * --yes.
 */
#include "CliTransfers.h"

#include <cstdio>

#include "CliSupport.h"
#include "AdminDatabase.h"
#include "CliAdmin.h"
#include "ClockLink.h"
#include "ConsoleProgress.h"
#include "Prompts.h"
#include "SendInventory.h"
#include "SendLiberations.h"

namespace tarvel {

namespace {

// Database failures reported as the windows report them, counted from 1.
class Reporting {
public:
    // Keeps a reference to the prompts, so they must outlive this object and the view that holds
    // it.
    explicit Reporting(Prompts& prompts) : prompts_(prompts) {}
    // count_ is incremented before use, so the first failure is reported as 1, the second as 2;
    // each view has its own Reporting, so numbering restarts with each command run.
    void report(const DbError& e) { prompts_.message(failureReportText(e, ++count_)); }

private:
    Prompts& prompts_;
    int count_ = 0;
};

// The view handed to sendInventory; only error reporting is overridden.
class CliBirdsView final : public SendBirdsView {
public:
    explicit CliBirdsView(Prompts& prompts) : reporting_(prompts) {}
    void reportError(const DbError& e) override { reporting_.report(e); }

private:
    Reporting reporting_;
};

class CliOrteView final : public SendOrteView {
public:
    explicit CliOrteView(Prompts& prompts) : reporting_(prompts) {}
    void reportError(const DbError& e) override { reporting_.report(e); }

private:
    Reporting reporting_;
};

}  // namespace

// The first word picks the command; any other word leaves Kind::None, so main can go on to its
// other commands. send-liberations takes no further word. For send-birds, kind is set to BadUsage
// before the loop, so every early return means bad usage, and it becomes Birds only after a flyer
// name was found. Example: "send-birds Smith --band" ends with missingValue and BadUsage.
SendCommand parseSendCommand(const QStringList& args) {
    SendCommand c;
    if (args.isEmpty()) return c;
    const QString& command = args.first();
    if (command == QLatin1String("send-liberations")) {
        c.kind = SendCommand::Kind::Liberations;
        if (args.size() > 1) {
            unexpectedWord(command, args.at(1));
            c.kind = SendCommand::Kind::BadUsage;
        }
        return c;
    }
    if (command != QLatin1String("send-birds")) return c;
    c.kind = SendCommand::Kind::BadUsage;
    bool named = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--yes")) {
            c.yes = true;
        } else if (a == QLatin1String("--band")) {
            if (++i >= args.size()) {
                missingValue(command, a);
                return c;
            }
            // The key as the bird list shows it: organisation, year, club letters
            // right-aligned in four and the six-digit band number.
            if (args[i].size() != 14) {
                usageError(QStringLiteral("%1: a band key has 14 characters, not %2: \"%3\"")
                               .arg(command)
                               .arg(args[i].size())
                               .arg(args[i]));
                return c;
            }
            c.bands << args[i];
        } else if (!named && !a.startsWith(QLatin1String("--"))) {
            c.flyer = a;
            named = true;
        } else {
            unexpectedWord(command, a);
            return c;
        }
    }
    // A quoted empty name ("") marks a name as given but still counts as missing.
    if (!named || c.flyer.isEmpty()) {
        missingArgument(command, QStringLiteral("FLYER NAME"));
        return c;
    }
    c.kind = SendCommand::Kind::Birds;
    return c;
}

// Returns 0 only when the outcome is Sent, otherwise 1. Liberation points need only the Orte slot;
// birds need the flyer, bird and club slots, and the first slot that fails to open stops the
// command before anything is sent.
int runSendCommand(const SendCommand& command, ClockLink& link, const QString& programFolder,
                   const SettingsStore& settings, Prompts& prompts) {
    AdminDatabase db(programFolder);
    ConsoleProgress progress;
    if (command.kind == SendCommand::Kind::Liberations) {
        if (!openedForCli(db, OrteSlot, programFolder, prompts)) return 1;
        CliOrteView view(prompts);
        const SendOrteResult r = sendLiberations(link, db, prompts, progress, view);
        if (r.outcome == SendOrteResult::Outcome::NoRows)
            prompts.message(QStringLiteral("No liberation points are stored; nothing was sent."));
        if (r.outcome != SendOrteResult::Outcome::Sent) return 1;
        printLine(r.lastCount);
        return 0;
    }
    for (Slot slot : {FlyersSlot, BirdsSlot, ClubsSlot})
        if (!openedForCli(db, slot, programFolder, prompts)) return 1;
    // Without --yes the different-names question is answered Cancel.
    const PromptAnswer namesAnswer = command.yes ? PromptAnswer::Ok : PromptAnswer::Cancel;
    FlagAnswers answers(prompts, [namesAnswer](const Prompt& p) -> std::optional<PromptAnswer> {
        if (p.title == kDifferentNamesTitle) return namesAnswer;
        return std::nullopt;
    });
    // The view reports through the FlagAnswers wrapper, so error messages and questions share one
    // Prompts.
    CliBirdsView view(answers);
    std::optional<QStringList> selected;
    // An empty band list passes no selection (nullopt), which the help text describes as the whole
    // inventory.
    if (!command.bands.isEmpty()) selected = command.bands;
    const SendBirdsResult r = sendInventory(link, db, answers, progress, inventoryHeadersFrom(settings),
                                            command.flyer, selected, view);
    if (r.outcome == SendBirdsResult::Outcome::NoBirds)
        prompts.message(QStringLiteral("No birds listed"));
    // The hint is printed only when the send failed, the names question was actually asked and
    // --yes was not given.
    if (r.outcome != SendBirdsResult::Outcome::Sent && answers.asked() && !command.yes)
        printNote(QStringLiteral("--yes sends the birds to a module that holds another name"));
    if (r.outcome != SendBirdsResult::Outcome::Sent) return 1;
    printLine(r.summary);
    return 0;
}

}  // namespace tarvel
