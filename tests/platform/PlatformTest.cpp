/*
 * Checks the platform layer against the real file system and Qt: file names of any bytes, port
 * numbers and their devices, the INI settings store, whole-file replacement, window placement, the
 * save dialog and a progress form. Each test works in its own QTemporaryDir. The helpers in the
 * unnamed namespaces read file bytes, mode bits and folder listings directly, not through the code
 * under test. A full disk is played by a test::FileSizeLimit object that each test keeps inside a
 * block of its own.
 */
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <cstdio>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>

#include "ClockFileName.h"
#include "FileSizeLimit.h"
#include "LocalFiles.h"
#include "PortNames.h"
#include "QtPrompts.h"
#include "QtSerialPort.h"
#include "SettingsStore.h"
#include "WholeFile.h"
#include "frmDataTrans.h"
#include "WindowPlacement.h"

using namespace tarvel;

// Every name reads as text and that text opens the file again: UTF-8 names as UTF-8, any
// other as Latin-1 (a byte-order mark or a valid sequence among other bytes included).
TEST(LocalFiles, NamesOfAnyBytesReadAsTextThatOpensThemAgain) {
    QTemporaryDir dir;
    // The folder's own name is non-ASCII, so each path given to openRegularFile and localEntries
    // joins a UTF-8 folder with file names in other encodings.
    ASSERT_TRUE(QDir().mkdir(dir.filePath(QString::fromUtf8("Kür"))));
    const QString folder = dir.filePath(QString::fromUtf8("Kür"));
    // The last two cases settle the rule. EF BB BF is valid UTF-8 and gives U+FEFF. C3 A9 followed
    // by a lone E9 is not valid UTF-8 as a whole, so every byte is taken as Latin-1 and C3 A9
    // becomes the two letters Ã©.
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"utf8-\xC3\xA9", QString::fromUtf8("utf8-é")},
        {"latin1-\xE9", QString::fromUtf8("latin1-é")},
        {"\xEF\xBB\xBF" "bom", QChar(0xFEFF) + QStringLiteral("bom")},
        {"mixed-\xC3\xA9\xE9", QString::fromUtf8("mixed-Ã©é")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(localNameText(c.bytes), c.text) << c.bytes.toStdString();
        // Made by the system's own call: Qt would write the name as UTF-8.
        FILE* out = std::fopen((QFile::encodeName(folder) + '/' + c.bytes).constData(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(c.bytes.constData(), out);
        std::fclose(out);
        QFile in;
        // Opening by the decoded text proves that the text maps back to the original bytes: the
        // file must be found and must hold exactly those bytes.
        ASSERT_EQ(openRegularFile(in, folder + '/' + c.text), OpenedFile::Open) << c.bytes.toStdString();
        EXPECT_EQ(in.readAll(), c.bytes);
    }
    QStringList listed;
    // The listing must hold each case's text exactly once, with every entry a regular file.
    for (const LocalEntry& e : localEntries(folder)) {
        EXPECT_TRUE(e.regular && !e.directory);
        listed << e.name;
    }
    listed.sort();
    QStringList want;
    for (const auto& c : cases) want << c.text;
    want.sort();
    EXPECT_EQ(listed, want);
    QFile none;
    EXPECT_EQ(openRegularFile(none, folder + "/missing"), OpenedFile::Missing);
    QString reason;
    // A folder opens as NotRegular, and the reason names only its last path component.
    EXPECT_EQ(openRegularFile(none, dir.path(), &reason), OpenedFile::NotRegular);
    EXPECT_EQ(reason, QFileInfo(dir.path()).fileName() + " is not a regular file.");
}

TEST(PortNames, NumbersMapToDevicesOrToNothing) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    settings.setValue("Ports", "COM13", "/dev/pts/7");
    settings.setValue("Ports", "com2", "/dev/ttyAMA0");
    // Numbers 1 to 4 map to ttyS0 to ttyS3, 5 to 8 to ttyUSB0 to ttyUSB3 and 9 to 12 to ttyACM0 to
    // ttyACM3, so 6 would give ttyUSB1. 13 exists only through COM13, 14 has no mapping, and zero
    // or a negative number gives an empty name. The lowercase com2 key still replaces whatever
    // port 2 would otherwise map to.
    const std::pair<int, QString> cases[] = {
        {0, ""},           {-3, ""},           {1, "/dev/ttyS0"},   {4, "/dev/ttyS3"},
        {5, "/dev/ttyUSB0"}, {8, "/dev/ttyUSB3"}, {9, "/dev/ttyACM0"}, {12, "/dev/ttyACM3"},
        {13, "/dev/pts/7"}, {14, ""},           {2, "/dev/ttyAMA0"},
    };
    for (const auto& [number, device] : cases) EXPECT_EQ(deviceForPort(number, settings), device) << number;
}

TEST(SettingsStore, KeysMatchWhateverTheirCase) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Config]\nComports=3\n");
    }
    SettingsStore settings(ini);
    // Both the group and the key match regardless of case.
    EXPECT_EQ(settings.value("config", "COMPORTS"), "3");
    EXPECT_EQ(settings.value("Config", "Missing", "dflt"), "dflt");
    // Writing under another spelling replaces the key instead of adding a second one.
    ASSERT_TRUE(settings.setValue("Config", "ComPorts", "7"));
    EXPECT_EQ(settings.value("Config", "comports"), "7");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The count is case-sensitive: "omports=" matches the old Comports= line but not ComPorts=, so
    // zero shows the old spelling is gone.
    EXPECT_EQ(text.count("omports="), 0);
    EXPECT_EQ(text.count("ComPorts=7"), 1);
    // Trailing blanks of a stored value survive the round trip.
    settings.setValue("Config", "CombineName", "Default             ");
    EXPECT_EQ(SettingsStore(ini).value("Config", "CombineName"), "Default             ");
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Qt's own INI reader, on a fresh copy: it trusts files it has read before while
// their size and time look unchanged.
QString qtReads(const QString& path, const QString& key) {
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath("copy.ini");
    QFile::copy(path, copy);
    // QSettings takes the group and the key as one path, Config/CombineName.
    return QSettings(copy, QSettings::IniFormat).value(key).toString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // An ASSERT in a void helper returns only from the helper, and the calling test goes on with
    // whatever the file then holds.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(SettingsStore, ValuesRoundTripAndQtsOwnReaderAgrees) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    // Each value holds something INI writers must quote or escape: a comma, quotes, a semicolon,
    // backslashes, outer blanks, an empty string, a leading @ or #, an equals sign or a tab.
    const QString values[] = {
        "Smith, Jones",        "The \"Big\" Loft",  "O'Neil; Sons",  "C:\\TRV\\",
        "M\u00fcller \u00d8ster", "  padded  ",     "Default             ", "",
        "@Home",               "a=b",               "#1 Loft",       "\"quoted\"",
        "tab\there",          "back\\slash\\\"",
    };
    SettingsStore settings(ini);
    for (const QString& v : values) {
        ASSERT_TRUE(settings.setValue("Config", "CombineName", v)) << settings.errorString().toStdString();
        // A fresh SettingsStore built on the same path makes the check go through the file that
        // was just written.
        EXPECT_EQ(SettingsStore(ini).value("Config", "CombineName", "missing"), v) << v.toStdString();
        // Another reader of INI files takes the same text from it.
        EXPECT_EQ(qtReads(ini, "Config/CombineName"), v)
            << v.toStdString();
    }
}

TEST(SettingsStore, HandWrittenValuesLoadAsWritten) {
    // Unquoted values lose their outer blanks, and keys match in any case with blanks around the
    // equals sign, as the fourth line shows. A quoted value keeps its inner blanks and turns \"
    // into a quote. Bytes that are not valid UTF-8 read as Latin-1.
    const std::pair<QByteArray, QString> cases[] = {
        {"CombineName=Smith, Jones", "Smith, Jones"},
        {"CombineName=M\xfcller \xd8ster", "M\u00fcller \u00d8ster"},  // Latin-1 bytes
        {"CombineName=M\xc3\xbcller", "M\u00fcller"},                   // UTF-8 bytes
        {"combinename = The \"Big\" Loft  ", "The \"Big\" Loft"},
        {"CombineName=\"  Loft  \"", "  Loft  "},
        {"CombineName=\"Say \\\"hi\\\"\"", "Say \"hi\""},
        {"CombineName=C:\\TRV\\", "C:\\TRV\\"},
        {"CombineName=O'Neil's", "O'Neil's"},
    };
    for (const auto& [line, want] : cases) {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Tarvel.ini");
        // A line no INI reader makes sense of stands before it.
        writeFile(ini, "[Config]\r\nthis line is no setting\r\n" + line + "\r\n");
        EXPECT_EQ(SettingsStore(ini).value("Config", "CombineName"), want) << line.toStdString();
    }
}

TEST(SettingsStore, AWriteKeepsTheLinesItDoesNotOwn) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvel.ini");
    writeFile(ini,
              "; kept by hand\n[Ports]\nCOM20=/dev/pts/7\n\n[config]\nthis line is no setting\n"
              "concourse=AB12\nCONCOURSE=CD34\n\n[Other]\nName=M\xfcller\n");
    SettingsStore settings(ini);
    // Both "concourse" and "CONCOURSE" in the lowercase group collapse into one Concourse=EF56
    // line. The new ComPorts key goes right after it, before the blank line. The unparsed line and
    // the other groups stay, and the Latin-1 ü in [Other] is written back as UTF-8 C3 BC.
    ASSERT_TRUE(settings.setValues("Config", {{"Concourse", "EF56"}, {"ComPorts", "3"}}))
        << settings.errorString().toStdString();
    EXPECT_EQ(fileBytes(ini),
              "; kept by hand\n[Ports]\nCOM20=/dev/pts/7\n\n[config]\nthis line is no setting\n"
              "Concourse=EF56\nComPorts=3\n\n[Other]\nName=M\xc3\xbcller\n");
    EXPECT_EQ(settings.value("Other", "Name"), "M\u00fcller");

    // A new group goes at the end; CR LF files stay CR LF.
    writeFile(ini, "[Ports]\r\nCOM20=/dev/pts/7\r\n");
    // The same settings object writes after the file changed behind it, and the result keeps
    // nothing of the earlier contents, so each write starts from what is on disk.
    ASSERT_TRUE(settings.setValue("Config", "NationalOrg", "US"));
    EXPECT_EQ(fileBytes(ini), "[Ports]\r\nCOM20=/dev/pts/7\r\n\r\n[Config]\r\nNationalOrg=US\r\n");
}

TEST(SettingsStore, ALinkedSettingsFileIsWrittenWhereItPointsAndStaysALink) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("kept");
    const QString real = dir.filePath("kept/Tarvel.ini");
    const QString ini = dir.filePath("Tarvel.ini");
    writeFile(real, "[Config]\nConcourse=0000\n");
    // Tarvel.ini becomes a symbolic link to kept/Tarvel.ini.
    ASSERT_TRUE(QFile::link(real, ini));
    SettingsStore settings(ini);
    ASSERT_TRUE(settings.setValue("Config", "Concourse", "1234")) << settings.errorString().toStdString();
    // The write lands in the target file, and the link is not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    EXPECT_EQ(fileBytes(real), "[Config]\nConcourse=1234\n");
}

TEST(SettingsStore, AFailedWriteNamesItsCauseAndChangesNothing) {
    QTemporaryDir dir;
    // A file where the settings folder should be.
    writeFile(dir.filePath("blocker"), "");
    // blocker is a file, so anything under blocker/ fails with ENOTDIR, and the message must name
    // that path.
    SettingsStore blocked(dir.filePath("blocker/Tarvel.ini"));
    EXPECT_FALSE(blocked.setValues("Config", {{"Concourse", "1200"}, {"Combine", "00"}}));
    EXPECT_TRUE(blocked.errorString().contains(QString::fromLocal8Bit(strerror(ENOTDIR))))
        << blocked.errorString().toStdString();
    EXPECT_TRUE(blocked.errorString().contains("blocker")) << blocked.errorString().toStdString();

    // A disk that takes no more than the old file: the old file stays as it was.
    const QString ini = dir.filePath("Tarvel.ini");
    const QByteArray old = "[Config]\nConcourse=0000\nCombine=00\n";
    writeFile(ini, old);
    SettingsStore settings(ini);
    bool written = true;
    {
        // The limit equals the old file's 35 bytes. The new text keeps two lines of the same
        // length and adds a CombineName line, so it cannot fit and the write fails with EFBIG.
        test::FileSizeLimit full(old.size());
        ASSERT_TRUE(full.set());
        written = settings.setValues("Config", {{"Concourse", "1234"},
                                                {"Combine", "56"},
                                                {"CombineName", "East Side Loft      "}});
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(settings.errorString().contains(QString::fromLocal8Bit(strerror(EFBIG))))
        << settings.errorString().toStdString();
    EXPECT_EQ(fileBytes(ini), old);
    // Nor is anything left beside it.
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    // Only the two planted files remain, so the failed write leaves no temporary file in the
    // folder.
    EXPECT_EQ(files, (QStringList{"Tarvel.ini", "blocker"}));
}

TEST(QtSerialPort, InvalidNumbersAndMissingDevices) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    settings.setValue("Ports", "COM20", dir.filePath("no-such-device"));
    QtSerialPort port(settings);
    // 0 and 99 are refused. 20 is taken because COM20 is mapped in the settings, and its absent
    // device fails only at open, with InvalidPort.
    EXPECT_FALSE(port.setPortNumber(0));
    EXPECT_FALSE(port.setPortNumber(99));
    ASSERT_TRUE(port.setPortNumber(20));
    EXPECT_EQ(port.deviceName(), dir.filePath("no-such-device"));
    EXPECT_EQ(port.open(), PortError::InvalidPort);
    EXPECT_FALSE(port.isOpen());
}

// Qt's own save dialog, choosing a file that exists: the week's race file is added
// to, so nothing may ask whether to replace it; any other file is asked about.
TEST(QtPrompts, TheSaveDialogAsksAboutAnExistingFileOnlyWhenItIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath("W0000024.D00");
    writeFile(path, "0140625\r\n");
    for (const auto& [existing, asks] :
         {std::pair{IfFileExists::AddTo, false}, std::pair{IfFileExists::AskToReplace, true}}) {
        SCOPED_TRACE(asks);
        QStringList questions;
        bool dialogShown = false;
        // The user picks the file in the dialog and answers Yes to any question.
        QTimer user;
        user.setInterval(5);
        // Each tick looks at the modal widget on top. A message box has its text recorded and Yes
        // clicked; the file dialog gets the path just once, guarded by dialogShown.
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* shown = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(shown)) {
                questions << box->text();
                box->button(QMessageBox::Yes)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(shown); dialog && !dialogShown) {
                dialogShown = true;
                dialog->selectFile(path);
                // accept is queued, so it runs from the dialog's own event loop after the
                // selection is set.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        user.start();
        QtPrompts prompts;
        // Both modes must return the chosen path; only the number of questions tells them apart,
        // none for AddTo and one for AskToReplace.
        EXPECT_EQ(prompts.saveFile("Save As", path, "WinSpeed Data Files (*.D00)", existing), path);
        EXPECT_TRUE(dialogShown);
        EXPECT_EQ(questions.size(), asks ? 1 : 0) << questions.join('|').toStdString();
        if (asks && !questions.isEmpty()) {
            EXPECT_TRUE(questions[0].contains("already exists"));
        }
    }
}

namespace {

QStringList entriesOf(const QString& folder) {
    // Hidden and system entries are included, so leftover work files whose names start with a dot
    // are seen; the list comes sorted by name so lists can be compared directly.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System,
                                  QDir::Name);
}

mode_t modeBits(const QString& path) {
    struct stat st {};
    // lstat reads a link itself, not its target. The mask keeps the permission and special bits,
    // and a path that does not exist gives 0, which the WholeFile test takes as no file before the
    // write.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// A 1280x800 screen with a 24-pixel panel along its top: the available area is
// x 0-1279, y 24-799. The main window's frame is the anchor of a first opening.
TEST(WindowPlacement, FirstCentredOnTheMainWindowThenAsLeftAlwaysInsideTheScreen) {
    // The area starts at y 24 and is 776 high, so it ends at y 799.
    const QRect available(0, 24, 1280, 776);
    const QRect mainFrame(240, 150, 800, 500);
    struct Case {
        const char* what;
        std::optional<QRect> remembered;
        QSize size;
        QRect anchor;
        QRect want;
    } cases[] = {
        {"first time: centred on the main window", std::nullopt, {400, 300}, mainFrame,
         {440, 250, 400, 300}},
        {"first time, main window at the top: title bar below the panel", std::nullopt,
         {400, 500}, {0, 0, 1280, 200}, {440, 24, 400, 500}},
        {"first time, taller than the screen: as high as the area", std::nullopt, {300, 900},
         mainFrame, {490, 24, 300, 776}},
        {"left inside the screen: where it was left", QRect(900, 460, 380, 300), {1, 1},
         mainFrame, {900, 460, 380, 300}},
        {"screen got smaller: back in at the right and bottom", QRect(1100, 700, 400, 300),
         {1, 1}, mainFrame, {880, 500, 400, 300}},
        {"left off the left and top edges", QRect(-300, -100, 400, 300), {1, 1}, mainFrame,
         {0, 24, 400, 300}},
        {"larger than the screen now: the whole area", QRect(-50, -30, 1600, 1000), {1, 1},
         mainFrame, {0, 24, 1280, 776}},
    };
    // Worked numbers: the main frame's centre is (640, 400), so a 400x300 window starts at (440,
    // 250). A window 900 high is cut to 776 and centred only across, at x 490 and y 24. One left
    // at (1100, 700) sized 400x300 would reach 1500 and 1000, so it moves to (880, 500) and ends
    // at the screen's edges.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(placedFrame(c.remembered, c.size, c.anchor, available), c.want);
    }
}

// The bar shows "n of m" beside the texts while a transfer knows its whole; the next
// transfer, shown afresh, starts without the last one's bar.
TEST(frmDataTrans, TheBarReadsNOfMAndGoesWithTheNextShow) {
    frmDataTrans progress;
    progress.show();
    // Right after show the bar is hidden, and setProgress makes it appear.
    EXPECT_FALSE(progress.barProgress->isVisible());
    progress.setCountText("2 Birds Transferred");
    progress.setProgress(2, 5);
    EXPECT_TRUE(progress.barProgress->isVisible());
    EXPECT_EQ(progress.barProgress->text().toStdString(), "2 of 5");
    EXPECT_EQ(progress.lblBirdsTransferred->text().toStdString(), "2 Birds Transferred");
    // A whole nobody knows: a busy bar without figures.
    progress.setProgress(7, 0);
    EXPECT_TRUE(progress.barProgress->isVisible());
    EXPECT_EQ(progress.barProgress->text().toStdString(), "");
    progress.hide();
    // Hiding and showing again hides the bar and sets the first label back to its starting text.
    progress.show();
    EXPECT_FALSE(progress.barProgress->isVisible());
    EXPECT_EQ(progress.lblDataTrans->text().toStdString(), "Transferring Data...");
}

TEST(WholeFile, ReplacesAPlainFileOnlyAndLeavesNothingBeside) {
    struct Case {
        const char* what;
        // plant prepares the target before the write. other is a sibling file that the links point
        // at, and it must come out unchanged.
        std::function<void(const QString& target, const QString& other)> plant;
        QString reason;  // empty: written
    };
    const Case cases[] = {
        {"new file", [](const QString&, const QString&) {}, ""},
        {"plain file, group may write",
         [](const QString& t, const QString&) {
             writeFile(t, "old");
             ::chmod(QFile::encodeName(t).constData(), 0664);
         },
         ""},
        {"link to another file", [](const QString& t, const QString& o) { QFile::link(o, t); },
         "it is a symbolic link, and no file is written through a link"},
        {"link to nowhere",
         [](const QString& t, const QString& o) { QFile::link(o + ".none", t); },
         "it is a symbolic link, and no file is written through a link"},
        {"folder", [](const QString& t, const QString&) { QDir().mkpath(t); },
         QString::fromLocal8Bit(strerror(EISDIR))},
        {"in a missing folder", [](const QString&, const QString&) {},
         QString::fromLocal8Bit(strerror(ENOENT))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString other = dir.filePath("other.txt");
        writeFile(other, "other\r\n");
        // Only the missing-folder case puts the target under missing/, which nothing creates, so
        // that write fails with ENOENT.
        const QString target = dir.filePath(QString(c.what) == "in a missing folder"
                                                ? "missing/RBM12345.045"
                                                : "RBM12345.045");
        c.plant(target, other);
        const QStringList before = entriesOf(dir.path());
        // A value of 0 here means no target existed before the write.
        const mode_t mode = modeBits(target);

        const FileError e = writeWholeFile(target, "new\r\n");
        EXPECT_EQ(e.reason, c.reason);
        EXPECT_EQ(fileBytes(other), "other\r\n");
        if (c.reason.isEmpty()) {
            EXPECT_EQ(fileBytes(target), "new\r\n");
            // A replaced file keeps its mode, so the planted 0664 is still 0664 afterwards.
            if (mode) {
                EXPECT_EQ(modeBits(target), mode);
            }
            QStringList after = before;
            // In the new-file case the earlier listing held only other.txt, so the expected list
            // becomes both names in sorted order.
            if (!after.contains("RBM12345.045")) after = QStringList{"RBM12345.045", "other.txt"};
            EXPECT_EQ(entriesOf(dir.path()), after);
        } else {
            EXPECT_EQ(e.path, target);
            // On failure the folder listing is as it was before, with the target and its mode
            // untouched.
            EXPECT_EQ(entriesOf(dir.path()), before);
            EXPECT_EQ(modeBits(target), mode);
        }
    }
}

// A write that crosses the limit comes back short; only the next one says why.
TEST(WholeFile, AFullDiskNamesItsCauseAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString source = dir.filePath("source"), target = dir.filePath("target");
    // The source is 64 KiB, eight times the 8192-byte limit, so the copy cannot fit, and the
    // direct write tries 64 KiB too.
    writeFile(source, QByteArray(64 * 1024, 'x'));
    writeFile(target, "old");
    const std::pair<const char*, std::function<FileError()>> writes[] = {
        {"whole", [&] { return writeWholeFile(target, QByteArray(64 * 1024, 'y')); }},
        {"copy", [&] { return copyWholeFile(source, target); }},
    };
    for (const auto& [what, write] : writes) {
        SCOPED_TRACE(what);
        FileError e;
        {
            test::FileSizeLimit full(8192);
            ASSERT_TRUE(full.set());
            e = write();
        }
        EXPECT_EQ(e.reason, QString::fromLocal8Bit(strerror(EFBIG)));
        // The error names the target, and the target still reads "old" with no work file beside
        // it.
        EXPECT_EQ(e.path, target);
        EXPECT_EQ(fileBytes(target), "old");
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{"source", "target"}));
    }
}

TEST(WholeFile, WorkFilesLeftByAnEarlierRunGoOnceStale) {
    QTemporaryDir dir;
    // Work file names here are a dot, the target name, ".tarvel-" and a suffix. One is set two
    // hours back and the other keeps the current time.
    const QString stale = dir.filePath(".W0000024.D00.tarvel-a1B2c3"),
                  fresh = dir.filePath(".W0000024.D00.tarvel-d4E5f6");
    writeFile(stale, "half");
    writeFile(fresh, "being written");
    {
        QFile f(stale);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600),
                                  QFileDevice::FileModificationTime));
    }
    // A write to another name in the same folder removes the two-hour-old work file and keeps the
    // fresh one. The report file appearing afterwards shows the FileError of a successful write
    // reads as false.
    ASSERT_FALSE(writeWholeFile(dir.filePath("RBM12345.045"), "report"));
    EXPECT_EQ(entriesOf(dir.path()),
              (QStringList{".W0000024.D00.tarvel-d4E5f6", "RBM12345.045"}));
}

TEST(ClockFileName, NamesThatLeaveTheirFolderOrNoSystemHoldsAreInvalid) {
    // All four valid names have eight characters, a dot and three more, and a space inside the
    // first block is taken. Slashes, backslashes, a colon, a question mark, a quote, a control
    // byte, wrong block lengths, a trailing space, asterisks, ".." and the empty name are refused.
    const std::pair<const char*, bool> cases[] = {
        {"04120712.045", true},
        {"AU24ABCD.001", true},
        {"0412 712.045", true},
        {"RBM2ABCD.045", true},
        {"********.***", false},
        {"0412/712.045", false},
        {"0412\\712.045", false},
        {"0412:712.045", false},
        {"0412?712.045", false},
        {"0412\"712.045", false},
        {"0412\x01" "712.045", false},
        {"04.", false},  // a first block of two characters
        {"04120712.04 ", false},
        {"RBM/../../ev", false},  // serial characters "/../." and flyer "/ev"
        {"..", false},
        {"", false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(isValidClockFileName(QString::fromLatin1(name)), valid) << name;
    // A Latin-1 letter outside ASCII, Ü, is accepted.
    EXPECT_TRUE(isValidClockFileName(QString::fromLatin1("M\xDCLLER.001")));
}
