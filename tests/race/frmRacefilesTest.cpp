// The race file browser on its real widgets, over a copy of the fixture folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "RaceTestSupport.h"
#include "RawFileNames.h"
#include "frmRacefiles.h"

namespace tarvel::test {
namespace {

// The window is built over selected and folder, and the tests read selected after a click, so the
// window writes its chosen path into the rig's string; window is declared last and so is destroyed
// before dir.
struct BrowserRig {
    QTemporaryDir dir;
    // The trailing slash lets folder + name form a path directly and is the form that fileFolder()
    // is compared against.
    QString folder = dir.filePath(QStringLiteral("TRV")) + QLatin1Char('/');
    QString selected;
    std::unique_ptr<frmRacefiles> window;

    void copyFixtures() {
        // QFile::copy does not create folders, so the race folder has to exist before the first
        // copy.
        ASSERT_TRUE(QDir().mkpath(folder));
        const QDir from(raceData("racefiles"));
        for (const QString& name : from.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(from.filePath(name), folder + name)) << name.toStdString();
    }
    // Form_Load runs only when called, after construction; waiting until the window is exposed
    // makes the later mouse and key clicks land on mapped widgets.
    void load() {
        window = std::make_unique<frmRacefiles>(selected, folder);
        // Without this, closing the window would free it while the unique_ptr still holds it,
        // deleting it twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);  // the rig owns it
        window->Form_Load();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    template <class W>
    W* control(const char* name) const {
        // findChild matches both the objectName and the type, and gives nullptr when either
        // differs.
        return window->findChild<W*>(QString::fromLatin1(name));
    }
    QStringList lines(const char* list) const {
        QStringList out;
        const QListWidget* w = control<QListWidget>(list);
        for (int i = 0; i < w->count(); ++i) out << w->item(i)->text();
        return out;
    }
    void click(const QString& line) {
        QListWidget* list = control<QListWidget>("List1");
        // Exactly one exact match is required; the scroll keeps the item's rectangle inside the
        // viewport, and the click goes to its centre in viewport coordinates, so the window's own
        // click handling runs.
        const auto found = list->findItems(line, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << line.toStdString();
        list->scrollToItem(found[0]);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found[0]).center());
    }
    void enterFolder(const QString& name) {
        QListWidget* dirs = control<QListWidget>("Dir1");
        const auto found = dirs->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // The folder is entered as a user would, by making it current and pressing Return in the
        // focused folder list.
        dirs->setCurrentItem(found[0]);
        dirs->setFocus();
        QTest::keyClick(dirs, Qt::Key_Return);
    }
};

// List1's lines in the order the window lists them, which ignores case: "LongTrainingName" falls
// between "empty" and "mixedCase". A trailing " T" marks a training file.
const QStringList kFixtureLines{"04120712.045",   "comma.003",  "empty.004", "LongTrainingName.1 T",
                                "mixedCase.7z",   "quoted.008 T", "TRAIN001.002 T"};

TEST(frmRacefiles, LoadListsTheRaceFilesOfTheFolder) {
    BrowserRig rig;
    rig.copyFixtures();
    // Dir1 shows this folder, as checked below, though its name looks like a race file.
    ASSERT_TRUE(QDir().mkpath(rig.folder + "folder.005"));  // a folder, never a race file
    rig.load();

    EXPECT_EQ(rig.window->windowTitle(), "Tarvel Race  Report");
    EXPECT_EQ(rig.control<QLabel>("Label1")->text(), "Available Race Files");
    EXPECT_EQ(rig.control<QLabel>("Label2")->text(), "T = Training");
    EXPECT_EQ(rig.lines("List1"), kFixtureLines);
    EXPECT_EQ(rig.control<QLabel>("Label3")->text(), "7 file(s) listed");
    EXPECT_TRUE(rig.control<QListWidget>("List1")->isEnabled());
    // The file list holds the pattern's names, skipped ones too.
    EXPECT_EQ(rig.lines("File1").size(), 13);
    // RBM0012.045 is among File1's thirteen names while List1 leaves it out.
    EXPECT_TRUE(rig.lines("File1").contains("RBM0012.045"));
    EXPECT_TRUE(rig.lines("Dir1").contains("folder.005"));
    EXPECT_GT(rig.control<QComboBox>("Drive1")->count(), 0);
    EXPECT_EQ(rig.window->fileFolder(), rig.folder);

    // The frame's top left is the screen's origin plus half the spare width and height, halved as
    // integers: a 1920 by 1080 screen at (0,0) and a 600 by 400 frame give (660, 340).
    const QRect s = rig.window->screen()->geometry();
    const QRect f = rig.window->frameGeometry();
    EXPECT_EQ(f.topLeft(), QPoint(s.x() + (s.width() - f.width()) / 2,
                                  s.y() + (s.height() - f.height()) / 2));
}

TEST(frmRacefiles, AClickKeepsTheFilesWholePathWithoutTheTrainingMark) {
    BrowserRig rig;
    rig.copyFixtures();
    rig.load();
    QSignalSpy chosen(rig.window.get(), &frmRacefiles::raceFileChosen);
    const std::pair<QString, QString> cases[] = {
        {"TRAIN001.002 T", "TRAIN001.002"},
        // Longer than eight and three: the mark is no part of the name.
        {"LongTrainingName.1 T", "LongTrainingName.1"},
        // Shorter: the first twelve characters would take in the mark.
        {"quoted.008 T", "quoted.008"},
        {"04120712.045", "04120712.045"},
    };
    // Each click adds one emission and takeLast removes the newest, so every case checks the path
    // of its own click; the ASSERT before it stops the loop if the signal was not sent.
    for (const auto& [line, name] : cases) {
        rig.click(line);
        EXPECT_EQ(rig.selected, rig.folder + name);
        ASSERT_FALSE(chosen.isEmpty());
        EXPECT_EQ(chosen.takeLast().at(0).toString(), rig.folder + name);
    }
}

// A race file copied from a club's old disk may have a Latin-1 name: it is listed, read (its
// training mark comes from its first line) and chosen by the name shown.
TEST(frmRacefiles, AFileWithALatin1NameIsListedReadAndChosen) {
    // Only a first line is written, 60 bytes with an asterisk at offset 44, and the window lists
    // the file with the " T" training mark for it.
    BrowserRig rig;
    ASSERT_TRUE(QDir().mkpath(rig.folder));
    QByteArray training(60, '0');
    training[44] = '*';
    // The name is written as raw bytes; 0xC9 is É in Latin-1, the name the list then shows.
    ASSERT_TRUE(writeRawNamed(rig.folder, "TRAIN\xC9.002", training + "\r\n"));
    rig.load();
    const QString name = QString::fromUtf8("TRAINÉ.002");
    EXPECT_EQ(rig.lines("List1"), QStringList{name + " T"});
    rig.click(name + " T");
    EXPECT_EQ(rig.selected, rig.folder + name);
}

TEST(frmRacefiles, EmptyOrMissingFolderListsNothingAndDisablesTheList) {
    // Each pass builds its own rig and temporary folder, so in the second pass the race folder
    // never exists before the load.
    for (bool make : {true, false}) {
        SCOPED_TRACE(make);
        BrowserRig rig;
        if (make) {
            ASSERT_TRUE(QDir().mkpath(rig.folder));
        }
        rig.load();
        EXPECT_EQ(rig.lines("List1"), QStringList{});
        EXPECT_EQ(rig.control<QLabel>("Label3")->text(), "0 file(s) listed");
        EXPECT_FALSE(rig.control<QListWidget>("List1")->isEnabled());
        EXPECT_TRUE(QDir(rig.folder).exists());  // the race data folder is made when missing
        // With nothing listed, nothing is selected.
        EXPECT_EQ(rig.selected, "");
    }
}

TEST(frmRacefiles, TheListFollowsTheFolderSoAClickNamesTheFileShown) {
    BrowserRig rig;
    rig.copyFixtures();
    ASSERT_TRUE(QDir().mkpath(rig.folder + "2024"));
    // The only race file inside the subfolder, so the list after entering it shows this one alone.
    writeBytes(rig.folder + "2024/06142512.045", "041207120450012ABCD\r\n");
    rig.load();

    rig.enterFolder("2024");
    // Entering a folder moves fileFolder() one level down, keeping the trailing slash, and a
    // click's path is built from it.
    EXPECT_EQ(rig.window->fileFolder(), rig.folder + "2024/");
    EXPECT_EQ(rig.lines("List1"), QStringList{"06142512.045"});
    EXPECT_EQ(rig.control<QLabel>("Label3")->text(), "1 file(s) listed");
    rig.click("06142512.045");
    EXPECT_EQ(rig.selected, rig.folder + "2024/06142512.045");

    // ".." returns to the race folder and refills the list with the fixture lines.
    rig.enterFolder("..");
    EXPECT_EQ(rig.window->fileFolder(), rig.folder);
    EXPECT_EQ(rig.lines("List1"), kFixtureLines);
}

}  // namespace
}  // namespace tarvel::test
