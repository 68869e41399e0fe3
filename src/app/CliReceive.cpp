#include "CliReceive.h"

#include <cstdio>

#include "AdminDatabase.h"
#include "ConsoleProgress.h"
#include "ReceiveInventory.h"

namespace tarvel {

namespace {

// Shows every prompt as the console does; the one question of a receive (add the
// unknown owner?) is answered by the flag, No without it.
class FlagAnswers final : public Prompts {
public:
    FlagAnswers(Prompts& shown, bool yes) : shown_(shown), yes_(yes) {}
    PromptAnswer ask(const Prompt& p) override {
        shown_.ask(p);
        if (p.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        return yes_ ? PromptAnswer::Yes : PromptAnswer::No;
    }
    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override {
        return shown_.input(text, title, defaultText);
    }
    std::optional<QString> saveFile(const QString& title, const QString& initialPath,
                                    const QString& filter) override {
        return shown_.saveFile(title, initialPath, filter);
    }

private:
    Prompts& shown_;
    bool yes_;
};

class CliFrontEnd final : public ReceiveFrontEnd {
public:
    void showClockStatus() override {}
    void noClubs() override {}
    Outcome addOwner(InventoryReceiver& receiver) override {
        const std::optional<ReceiveCounts> counts = receiver.addOwnerToFirstClub();
        if (!counts) return Outcome::Stopped;
        summary(newOwnerSummary(CleanText(receiver.received().ownerName()), *counts));
        return Outcome::Completed;
    }
    void showOwner(const QString&) override {}
    void summary(const QString& text) override {
        QString lines = text;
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
    FlagAnswers answers(prompts, addOwner);
    InventoryReceiver receiver(link, db, answers);
    CliFrontEnd ui;
    ConsoleProgress progress;
    const auto outcome = receiver.receive(progress, ui);
    progress.hide();
    return outcome == ReceiveFrontEnd::Outcome::Completed ? 0 : 1;
}

}  // namespace tarvel
