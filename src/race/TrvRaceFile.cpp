/*
 * Saves the memory module's arrival stream as the clock's own race file. SaveTrvRaceData reads the
 * clock status, then the whole stream, and closes the port before it shows any message. It then
 * checks how the stream ended and builds the file name from the first block. It creates the race
 * folder, settles a name clash with the user and writes every block with CR LF. Each stop tells
 * the user why and returns an empty text; success returns the written path.
 */
#include "TrvRaceFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "BlockStream.h"
#include "ClockFileName.h"
#include "ClockLink.h"
#include "Progress.h"
#include "Prompts.h"
#include "Protocol.h"
#include "SerialPort.h"
#include "WholeFile.h"

namespace tarvel {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kNotSaved = QStringLiteral("Race data not saved.");

QString withSeparator(QString folder) {
    // Native separators plus a trailing one let the folder be joined directly to a file name, so
    // "C:/Race" becomes "C:\Race\" on Windows.
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder;
}

// The folder and any missing parents; the system's reason when it cannot.
bool makeFolder(const QString& folder, QString* reason) {
    std::error_code ec;
#ifdef Q_OS_WIN
    const std::filesystem::path p(folder.toStdWString());
#else
    const std::filesystem::path p(QFile::encodeName(folder).toStdString());
#endif
    std::filesystem::create_directories(p, ec);
    // create_directories reports no error when the folder already exists, so the is_directory test
    // is what catches a path taken by a plain file.
    if (!ec && std::filesystem::is_directory(p, ec)) return true;
    *reason = ec ? QString::fromLocal8Bit(ec.message().c_str()) : QStringLiteral("not a folder");
    return false;
}

}  // namespace

QString trvFileName(const QByteArray& first) {
    // Characters 1-8, a dot, then characters 9-11; in race header terms, concourse, combine and
    // club number, then the flyer number as the extension.
    return QString::fromLatin1(first.left(8) + '.' + first.mid(8, 3));
}

QString trvAlternativeName(const QByteArray& first) {
    // Characters 20-25 (set month, day and year in the race header layout) and 7-8 (club number),
    // with the flyer number again as the extension.
    return QString::fromLatin1(first.mid(19, 6) + first.mid(6, 2) + '.' + first.mid(8, 3));
}

QByteArray trvFileContents(const QList<QByteArray>& blocks) {
    QByteArray out;
    for (const QByteArray& b : blocks) out += b + "\r\n";
    return out;
}

QString SaveTrvRaceData(ClockLink& link, Prompts& prompts, Progress& progress,
                        const QString& raceFolder, const std::function<void()>& showClockStatus) {
    // The status read and the stream read below go out with the module's address prefix.
    link.AddressPrefix = moduleAddress();
    link.ReadClockStatus();
    if (link.status().ModuleSerial.isEmpty()) return {};  // the exchange has said why
    if (showClockStatus) showClockStatus();

    progress.show();
    progress.repaint();
    const ArrivalStream stream = readArrivalStream(link, progress);
    progress.hide();
    // Closing here, before any message, leaves the port closed on every return path below.
    link.port().close();

    switch (stream.end) {
        case StreamEnd::NoModule:
            prompts.message(QStringLiteral("No RBM Inserted"));
            return {};
        case StreamEnd::Failed:
            prompts.message(QStringLiteral("Reading the RBM failed after %1 block(s); the RBM is "
                                           "unchanged and can be read again.")
                                    .arg(stream.blocks.size()) +
                            kCrLf + kNotSaved);
            return {};
        case StreamEnd::TooLong:
            prompts.message(QStringLiteral("The RBM sent more than %1 blocks, more than any memory "
                                           "module holds.")
                                    .arg(kMaxTrvBlocks) +
                            kCrLf + kNotSaved);
            return {};
        case StreamEnd::Complete:
            break;
    }
    // A stream of a single block carries nothing after the first block, so it counts as no race
    // data.
    if (stream.blocks.size() < 2) {
        prompts.message(QStringLiteral("    No race data in RBM"));
        return {};
    }

    const QString folder = withSeparator(raceFolder);
    const QByteArray& first = stream.blocks.first();
    QString name = trvFileName(first);
    // The name is checked before the folder is made, so an unusable name creates nothing.
    if (!isValidClockFileName(name)) {
        prompts.message(invalidFileNameMessage(folder + name));
        return {};
    }
    QString reason;
    if (!makeFolder(folder, &reason)) {
        prompts.message(QStringLiteral("The race data folder %1 cannot be created: %2")
                                .arg(folder, reason) +
                        kCrLf + kNotSaved);
        return {};
    }

    if (QFileInfo::exists(folder + name)) {
        const PromptAnswer answer = prompts.ask(
            Prompt{QStringLiteral("File already exists!  Do you want to replace it?"),
                   QStringLiteral("Save Race Data"), PromptIcon::None, PromptButtons::YesNoCancel,
                   PromptAnswer::Yes, false});
        // Yes keeps the name and writes over the file, No moves to the alternative name, and
        // Cancel or closing the box saves nothing.
        if (answer == PromptAnswer::No) {
            name = trvAlternativeName(first);
            if (!isValidClockFileName(name)) {
                prompts.message(invalidFileNameMessage(folder + name));
                return {};
            }
        } else if (answer != PromptAnswer::Yes) {
            prompts.message(kNotSaved);
            return {};
        }
    }

    const QString path = folder + name;
    // A set FileError means the write failed; its reason is shown to the user.
    if (const FileError e = writeWholeFile(path, trvFileContents(stream.blocks))) {
        prompts.message(QStringLiteral("Race data file %1 could not be written: %2")
                                .arg(path, e.reason) +
                        kCrLf + kNotSaved);
        return {};
    }
    prompts.message(QStringLiteral("Race data file ") + name + QStringLiteral(" saved to ") + folder);
    return path;
}

}  // namespace tarvel
