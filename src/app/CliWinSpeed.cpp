#include "CliWinSpeed.h"

#include <QDir>

#include <cstdio>

#include "CliSupport.h"
#include "ClockLink.h"
#include "ColourTable.h"
#include "ConsoleProgress.h"
#include "ConsolePrompts.h"
#include "ProgramFolders.h"
#include "WinSpeedFile.h"

namespace tarvel {

namespace {

void note(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Shows every prompt as ConsolePrompts does and answers from the flags.
class WinSpeedFlagPrompts final : public Prompts {
  public:
    explicit WinSpeedFlagPrompts(const WinSpeedOptions& options) : options_(options) {}

    PromptAnswer ask(const Prompt& p) override {
        console_.ask(Prompt{p.text, p.title});
        if (p.buttons == PromptButtons::Ok) return PromptAnswer::Ok;
        if (p.title.startsWith(QStringLiteral("WinSpeed Notice for "))) {
            note(options_.yes ? QStringLiteral("-> Yes (--yes)")
                              : QStringLiteral("-> No (--yes answers Yes)"));
            return options_.yes ? PromptAnswer::Yes : PromptAnswer::No;
        }
        if (p.title == QLatin1String("Old race data")) {
            switch (options_.oldFile) {
                case WinSpeedOptions::OldFile::Rename:
                    note(QStringLiteral("-> Yes (--rename-old)"));
                    return PromptAnswer::Yes;
                case WinSpeedOptions::OldFile::Discard:
                    note(QStringLiteral("-> No (--discard-old)"));
                    return PromptAnswer::No;
                case WinSpeedOptions::OldFile::Ask:
                    break;
            }
            note(QStringLiteral("-> no answer: --rename-old keeps the old file under its year, "
                                "--discard-old replaces it"));
            return PromptAnswer::Cancel;
        }
        note(QStringLiteral("-> No"));
        return PromptAnswer::No;
    }

    std::optional<QString> input(const QString& text, const QString& title,
                                 const QString& defaultText) override {
        console_.ask(Prompt{text, title});
        if (answered_) {
            note(QStringLiteral("-> no further answer"));
            return std::nullopt;
        }
        answered_ = true;
        const QString answer = options_.date.value_or(defaultText);
        note(QStringLiteral("-> ") + answer);
        return answer;
    }

    std::optional<QString> saveFile(const QString&, const QString& initialPath,
                                    const QString&) override {
        return options_.out.isEmpty() ? initialPath : options_.out;
    }

  private:
    const WinSpeedOptions& options_;
    ConsolePrompts console_;
    bool answered_ = false;
};

}  // namespace

std::optional<WinSpeedOptions> parseWinSpeedOptions(const QStringList& args) {
    WinSpeedOptions o;
    bool rename = false, discard = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--date") && i + 1 < args.size()) {
            o.date = args[++i];
        } else if (a == QLatin1String("--out") && i + 1 < args.size() && !args[i + 1].isEmpty()) {
            o.out = args[++i];
        } else if (a == QLatin1String("--yes")) {
            o.yes = true;
        } else if (a == QLatin1String("--rename-old")) {
            rename = true;
        } else if (a == QLatin1String("--discard-old")) {
            discard = true;
        } else {
            return std::nullopt;
        }
    }
    if (rename && discard) return std::nullopt;
    if (rename) o.oldFile = WinSpeedOptions::OldFile::Rename;
    if (discard) o.oldFile = WinSpeedOptions::OldFile::Discard;
    return o;
}

int runWinSpeedCli(const WinSpeedOptions& options, ClockLink& link) {
    WinSpeedFlagPrompts prompts(options);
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
