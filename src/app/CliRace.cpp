/*
 * Parses and runs tarvel-cli's race-file commands. parseTrvCommand turns the trv words into the
 * answer to an existing-file question, and runTrvSave hands that answer to SaveTrvRaceData through
 * FlagAnswers while progress shows on the console. runRaceListing prints one list line per race
 * file of a folder.
 */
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

std::optional<ExistingFile> parseTrvCommand(const QStringList& args, bool* badUsage) {
    *badUsage = false;
    if (args.isEmpty() || args.first() != QLatin1String("trv")) return std::nullopt;
    std::optional<QString> chosen;
    for (const QString& a : args.mid(1)) {
        // Any word other than the two flags is misuse. Repeating the same flag is allowed, but two
        // different ones are not: "trv --replace --replace" gives Replace, while "trv --replace
        // --alternative" prints the usage error, sets *badUsage and returns nullopt.
        if (a != QLatin1String("--replace") && a != QLatin1String("--alternative")) {
            unexpectedWord(args.first(), a);
            *badUsage = true;
            return std::nullopt;
        }
        if (chosen && *chosen != a) {
            excludeEachOther(args.first(), *chosen, a);
            *badUsage = true;
            return std::nullopt;
        }
        chosen = a;
    }
    if (!chosen) return ExistingFile::Keep;
    return *chosen == QLatin1String("--replace") ? ExistingFile::Replace : ExistingFile::Alternative;
}

int runTrvSave(ClockLink& link, Prompts& console, ExistingFile answer) {
    // Replace answers Yes and Alternative answers No. Keep answers Cancel, so without a flag an
    // existing file is left alone.
    const PromptAnswer a = answer == ExistingFile::Replace       ? PromptAnswer::Yes
                           : answer == ExistingFile::Alternative ? PromptAnswer::No
                                                                 : PromptAnswer::Cancel;
    // The save asks one question: whether to replace an existing file.
    FlagAnswers prompts(console, [a](const Prompt&) { return a; });
    ConsoleProgress progress;
    const QString path = SaveTrvRaceData(link, prompts, progress, raceDataFolder(), {});
    // An empty path means nothing was saved. The hint about the flags appears only when the
    // existing-file question was actually asked and no flag had answered it.
    if (path.isEmpty()) {
        if (prompts.asked() && answer == ExistingFile::Keep)
            printNote(QStringLiteral("--replace replaces the file; --alternative saves it under "
                                     "the alternative name"));
        return 1;
    }
    printLine(path);
    return 0;
}

int runRaceListing(const QStringList& args, Prompts& console) {
    if (args.isEmpty() || args.first() != QLatin1String("races")) return -1;
    if (args.size() > 2) return unexpectedWord(args.first(), args.at(2));
    // Only a folder given on the command line is checked for existence; the default race data
    // folder is listed as it is.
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
