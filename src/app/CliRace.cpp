#include "CliRace.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "CliSupport.h"
#include "ConsoleProgress.h"
#include "LocalFiles.h"
#include "ProgramFolders.h"
#include "Prompts.h"
#include "RaceFileList.h"
#include "TrvRaceFile.h"

namespace tarvel {

namespace {

}  // namespace

std::optional<ExistingFile> parseTrvCommand(const QStringList& args, bool* badUsage) {
    *badUsage = false;
    if (args.isEmpty() || args.first() != QLatin1String("trv")) return std::nullopt;
    if (args.size() == 1) return ExistingFile::Keep;
    if (args.size() == 2 && args[1] == QLatin1String("--replace")) return ExistingFile::Replace;
    if (args.size() == 2 && args[1] == QLatin1String("--alternative"))
        return ExistingFile::Alternative;
    *badUsage = true;
    return std::nullopt;
}

int runTrvSave(ClockLink& link, Prompts& console, ExistingFile answer) {
    const PromptAnswer a = answer == ExistingFile::Replace       ? PromptAnswer::Yes
                           : answer == ExistingFile::Alternative ? PromptAnswer::No
                                                                 : PromptAnswer::Cancel;
    // The save asks one question: whether to replace an existing file.
    FlagAnswers prompts(console, [a](const Prompt&) { return a; });
    ConsoleProgress progress;
    const QString path = SaveTrvRaceData(link, prompts, progress, raceDataFolder(), {});
    if (path.isEmpty()) {
        if (prompts.asked() && answer == ExistingFile::Keep)
            std::fputs("tarvel-cli: --replace replaces the file; --alternative saves it under "
                       "the alternative name\n",
                       stderr);
        return 1;
    }
    printLine(path);
    return 0;
}

int runRaceListing(const QStringList& args, Prompts& console) {
    if (args.isEmpty() || args.first() != QLatin1String("races") || args.size() > 2) return -1;
    const QString folder = args.size() == 2 ? args[1] : raceDataFolder();
    if (args.size() == 2 && !isLocalDirectory(folder)) {
        console.message(QStringLiteral("The folder %1 does not exist.")
                            .arg(QDir::toNativeSeparators(folder)));
        return 1;
    }
    for (const RaceFileEntry& e : listRaceFiles(folder)) printLine(e.listLine());
    std::fflush(stdout);
    return 0;
}

}  // namespace tarvel
