/*
 * Runs the bird inventory receive without windows. InventoryReceiver does the work against the
 * program folder's database, FlagAnswers answers its owner question from addOwner, and CliFrontEnd
 * stands in for the window. The front end ignores the clock status and owner display and writes
 * each summary to standard output.
 */
#include "CliReceive.h"

#include <cstdio>

#include "CliSupport.h"
#include "AdminDatabase.h"
#include "ConsoleProgress.h"
#include "ReceiveInventory.h"

namespace tarvel {

namespace {

class CliFrontEnd final : public ReceiveFrontEnd {
public:
    void showClockStatus() override {}
    void noClubs() override {}
    Outcome addOwner(InventoryReceiver& receiver) override {
        // No counts means the receiver stopped. Otherwise the new owner's summary is printed with
        // the owner name run through CleanText.
        const std::optional<ReceiveCounts> counts = receiver.addOwnerToFirstClub();
        if (!counts) return Outcome::Stopped;
        summary(newOwnerSummary(CleanText(receiver.received().ownerName()), *counts));
        return Outcome::Completed;
    }
    void showOwner(const QString&) override {}
    void summary(const QString& text) override {
        QString lines = text;
        // The text's CRLF line ends become LF before writing, and one final newline is added after
        // it.
        lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        const QByteArray out = lines.toLocal8Bit();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

}  // namespace

int runReceiveBirds(ClockLink& link, const QString& programFolder, Prompts& prompts,
                    bool addOwner) {
    AdminDatabase db(programFolder);
    // The one question: whether to add an owner who is not a flyer.
    FlagAnswers answers(prompts, [addOwner](const Prompt&) {
        return addOwner ? PromptAnswer::Yes : PromptAnswer::No;
    });
    InventoryReceiver receiver(link, db, answers);
    CliFrontEnd ui;
    ConsoleProgress progress;
    const auto outcome = receiver.receive(progress, ui);
    // The progress is hidden before returning, whatever the outcome.
    progress.hide();
    return outcome == ReceiveFrontEnd::Outcome::Completed ? 0 : 1;
}

}  // namespace tarvel
