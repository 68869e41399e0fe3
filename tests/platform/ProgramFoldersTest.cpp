// Where the program keeps its data and finds its own files, run from a build folder and
// from an installed tree; the first start's copy of the empty database; the cure named
// for a serial device the user may not open.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>

#include "ProgramFolders.h"
#include "QtSerialPort.h"
#include "SettingsStore.h"

using namespace tarvel;

namespace {

// Sets (or, with nullopt, removes) a variable for the test's lifetime.
class EnvVar {
public:
    EnvVar(const char* name, std::optional<QString> value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) old_ = qEnvironmentVariable(name);
        if (value) qputenv(name, value->toLocal8Bit());
        else qunsetenv(name);
    }
    ~EnvVar() {
        if (old_) qputenv(name_, old_->toLocal8Bit());
        else qunsetenv(name_);
    }

private:
    const char* name_;
    std::optional<QString> old_;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A build folder (bin alone) and an installed tree (usr/bin beside usr/share/tarvel).
struct Trees : ::testing::Test {
    QTemporaryDir dir;
    QString build, installedBin, share, home;
    void SetUp() override {
        build = dir.filePath("build/bin");
        installedBin = dir.filePath("root/usr/bin");
        share = dir.filePath("root/usr/share/tarvel");
        home = dir.filePath("home");
        for (const QString& d : {build, installedBin, share, home}) ASSERT_TRUE(QDir().mkpath(d));
    }
};

TEST_F(Trees, TheProgramFolderByWhereTheProgramRunsAndTheEnvironment) {
    const QString xdg = dir.filePath("xdg");
    const QString tarvelHome = dir.filePath("mine");
    const struct {
        const char* what;
        QString executable;
        std::optional<QString> tarvelHome, xdgDataHome;
        QString folder, files;
    } cases[] = {
        {"build", build, std::nullopt, std::nullopt, build, build},
        {"build, data home set", build, std::nullopt, xdg, build, build},
        {"build, TARVEL_HOME", build, tarvelHome, std::nullopt, tarvelHome, build},
        {"installed", installedBin, std::nullopt, std::nullopt, home + "/.local/share/Tarvel", share},
        {"installed, data home set", installedBin, std::nullopt, xdg, xdg + "/Tarvel", share},
        // A relative data home is to be ignored, as the XDG rules say.
        {"installed, relative data home", installedBin, std::nullopt, QString("rel"),
         home + "/.local/share/Tarvel", share},
        {"installed, TARVEL_HOME", installedBin, tarvelHome, xdg, tarvelHome, share},
    };
    const EnvVar homeVar("HOME", home);
    for (const auto& c : cases) {
        const EnvVar t("TARVEL_HOME", c.tarvelHome);
        const EnvVar x("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ(programFolderFor(c.executable), c.folder) << c.what;
        EXPECT_EQ(programFilesFolderFor(c.executable), c.files) << c.what;
    }
    // Asking never makes a folder.
    EXPECT_FALSE(QFileInfo::exists(home + "/.local"));
}

TEST_F(Trees, TheFirstStartCopiesTheEmptyDatabaseAndNeverReplacesItsCopy) {
    const EnvVar homeVar("HOME", home);
    const EnvVar t("TARVEL_HOME", std::nullopt);
    const EnvVar x("XDG_DATA_HOME", std::nullopt);
    writeFile(share + "/empty.db", "EMPTY");
    ASSERT_TRUE(QFile::setPermissions(share + "/empty.db", QFile::ReadOwner | QFile::ReadGroup |
                                                                QFile::ReadOther));
    const QString copy = home + "/.local/share/Tarvel/empty.db";

    EXPECT_EQ(seedProgramFolderFor("empty.db", installedBin), "");
    EXPECT_EQ(readFile(copy), "EMPTY");
    EXPECT_TRUE(QFileInfo(copy).permissions() & QFile::WriteOwner);  // the user's own file
    EXPECT_EQ(QDir(home + "/.local/share/Tarvel").entryList(QDir::Files), QStringList{"empty.db"});

    writeFile(copy, "CLUB DATA");
    EXPECT_EQ(seedProgramFolderFor("empty.db", installedBin), "");
    EXPECT_EQ(readFile(copy), "CLUB DATA");
    // Nor does a newer package's empty database replace it.
    ASSERT_TRUE(QFile::setPermissions(share + "/empty.db", QFile::ReadOwner | QFile::WriteOwner));
    writeFile(share + "/empty.db", "NEW EMPTY");
    EXPECT_EQ(seedProgramFolderFor("empty.db", installedBin), "");
    EXPECT_EQ(readFile(copy), "CLUB DATA");
}

TEST_F(Trees, NothingIsCopiedForABuildOrTarvelHomeAndAFailureIsNamed) {
    const EnvVar homeVar("HOME", home);
    const EnvVar x("XDG_DATA_HOME", std::nullopt);
    writeFile(build + "/empty.db", "EMPTY");
    writeFile(share + "/empty.db", "EMPTY");
    {
        const EnvVar t("TARVEL_HOME", std::nullopt);
        EXPECT_EQ(seedProgramFolderFor("empty.db", build), "");
    }
    {
        const EnvVar t("TARVEL_HOME", dir.filePath("mine"));
        EXPECT_EQ(seedProgramFolderFor("empty.db", installedBin), "");
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("mine")));
    }
    EXPECT_FALSE(QFileInfo::exists(home + "/.local"));

    // A package without the file: said, and no half copy left to be taken for the database.
    const EnvVar t("TARVEL_HOME", std::nullopt);
    const QString failed = seedProgramFolderFor("missing.db", installedBin);
    EXPECT_TRUE(failed.contains(share + "/missing.db")) << failed.toStdString();
    EXPECT_TRUE(QDir(home + "/.local/share/Tarvel").isEmpty());
}

// The device's owning group named, whoever runs the test: as root the file is given to
// dialout (as serial devices are), else it has the user's own group.
TEST(SerialGroupCure, NamesTheGroupThatOwnsTheDevice) {
    QTemporaryDir dir;
    const QString device = dir.filePath("ttyUSB0");
    writeFile(device, "");
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = (::geteuid() == 0 && dialout) ? dialout->gr_gid : ::getegid();
    ASSERT_EQ(::chown(QFile::encodeName(device).constData(), uid_t(-1), gid), 0);
    const QString name = QString::fromLocal8Bit(::getgrgid(gid)->gr_name);
    EXPECT_EQ(deviceGroupCure(QFileInfo(device)),
              "To use " + device + ", your user account must be in the group " + name +
                  " that owns it, then log out and log in again.");
    // Reached through a link (/dev/serial/by-id/...), the device's own group counts.
    const QString link = dir.filePath("by-id");
    ASSERT_TRUE(QFile::link(device, link));
    EXPECT_TRUE(deviceGroupCure(QFileInfo(link)).contains(" group " + name + " that owns it"));
}

// Only a device the user may not open gets the cure; one that fails for another reason
// (here a file that is no terminal) does not. The first half means nothing to root, whom
// no file mode stops, so it runs only for other users.
TEST(SerialGroupCure, OnlyAPermissionRefusalGetsIt) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    const QString device = dir.filePath("ttyS7");
    writeFile(device, "");
    settings.setValue("Ports", "COM21", device);
    QtSerialPort port(settings);
    ASSERT_TRUE(port.setPortNumber(21));

    ASSERT_TRUE(QFile::setPermissions(device, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_NE(port.open(), PortError::None);
    EXPECT_EQ(port.openCure(), "");

    if (::geteuid() == 0) GTEST_SKIP() << "root opens any file whatever its mode";
    ASSERT_TRUE(QFile::setPermissions(device, {}));
    EXPECT_EQ(port.open(), PortError::Busy);
    EXPECT_EQ(port.openCure(), deviceGroupCure(QFileInfo(device)));
    EXPECT_FALSE(port.openCure().isEmpty());
}

}  // namespace
