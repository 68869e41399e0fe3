// The Debian package as a user gets it: CPack makes it from this build's programs, dpkg-deb
// unpacks it under a temporary root, and the unpacked tarvel-cli runs there with a home of
// its own, as the installed program runs under /usr.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AdminDatabase.h"
#include "CliProcess.h"
#include "ClubStore.h"
#include "SettingsStore.h"

namespace tarvel::test {
namespace {

// The build's version serves three checks: it names the package file, it must match the Version
// control field, and it must start the --version output of the unpacked program.
const QString kVersion = QStringLiteral(TARVEL_PROJECT_VERSION);

// Each tool the suite starts goes through runProgram with the same CliLimits, 300000 in its first
// field and the caller's unset names in its last; the data test passes XDG_DATA_HOME,
// XDG_CONFIG_HOME and TARVEL_HOME there, so the folder comes from HOME.
CliRun run(const QString& program, const QStringList& args, const QMap<QString, QString>& env = {},
           const QStringList& unset = {}) {
    return runProgram(program, args, env, CliLimits{300000, {}, {}, unset});
}

// A file that cannot be opened yields an empty array, which never equals the 32-byte SHA-256
// result of a real file.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class Package : public ::testing::Test {
protected:
    // Shared by every test of the suite: work owns the temporary folder that holds both the built
    // package and its unpacked tree, deb is the package path and root is the unpacked tree.
    static QTemporaryDir* work;
    static QString deb, root;

    // One package for the suite: making it strips and scans every program.
    static void SetUpTestSuite() {
        // Made with new so the folder outlives this function; TearDownTestSuite deletes it, and
        // with it the package and the tree.
        work = new QTemporaryDir;
        const CliRun made = run(QStringLiteral(TARVEL_CPACK),
                                {"--config", TARVEL_CPACK_CONFIG, "-G", "DEB", "-B", work->filePath("out")});
        // A failing ASSERT here only leaves this function early. deb then stays empty, or root
        // stays absent, and SetUp skips every test instead of running it on a tree that is not
        // there.
        ASSERT_EQ(made.exitCode, 0) << made.out.toStdString() << made.err.toStdString();
        // The expected name joins package, version and architecture, so a version of 1.2.0 is
        // looked for as out/tarvel_1.2.0_amd64.deb.
        deb = work->filePath("out/tarvel_" + kVersion + "_amd64.deb");
        ASSERT_TRUE(QFileInfo::exists(deb)) << made.out.toStdString();
        root = work->filePath("root");
        const CliRun unpacked = run("dpkg-deb", {"-x", deb, root});
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete work;
        work = nullptr;
    }
    void SetUp() override {
        if (deb.isEmpty() || !QFileInfo::exists(root)) GTEST_SKIP() << "the package was not made";
    }
    // Paths are written as they are installed, so inRoot("/usr/bin/tarvel") gives that same path
    // under the unpacked tree.
    static QString inRoot(const QString& path) { return root + path; }
};

QTemporaryDir* Package::work = nullptr;
QString Package::deb, Package::root;

TEST_F(Package, HoldsTheProgramsTheirFilesAndNamesWhatTheyNeed) {
    for (const char* path :
         {"/usr/bin/tarvel", "/usr/bin/tarvel-cli", "/usr/bin/tarvel-clocksim",
          "/usr/share/tarvel/zevorizovu.mdb", "/usr/share/tarvel/manual/index.md",
          "/usr/share/tarvel/manual/config.png", "/usr/share/tarvel/scenarios/demo.sim",
          "/usr/share/applications/tarvel.desktop", "/usr/share/icons/hicolor/scalable/apps/tarvel.svg",
          "/usr/share/metainfo/org.tarvel.tarvel.metainfo.xml", "/usr/share/man/man1/tarvel.1.gz",
          "/usr/share/man/man1/tarvel-cli.1.gz", "/usr/share/man/man1/tarvel-clocksim.1.gz",
          "/usr/share/doc/tarvel/copyright", "/usr/share/doc/tarvel/README",
          "/usr/share/doc/tarvel/changelog.gz"})
        EXPECT_TRUE(QFileInfo(inRoot(path)).isFile()) << path;
    for (const char* program : {"tarvel", "tarvel-cli", "tarvel-clocksim"})
        EXPECT_TRUE(QFileInfo(inRoot(QStringLiteral("/usr/bin/") + program)).isExecutable()) << program;
    // The README tells the serial port's cure.
    QFile readme(inRoot("/usr/share/doc/tarvel/README"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    EXPECT_TRUE(readme.readAll().contains("usermod -a -G dialout"));

    // dpkg-deb -f prints the named control fields as "Name: value" lines, and the checks below
    // search that text.
    const CliRun fields = run("dpkg-deb", {"-f", deb, "Package", "Version", "Architecture", "Depends",
                                           "Recommends", "Section", "Maintainer"});
    ASSERT_EQ(fields.exitCode, 0);
    EXPECT_TRUE(fields.out.contains("Package: tarvel\n"));
    EXPECT_TRUE(fields.out.contains("Version: " + kVersion + "\n"));
    EXPECT_TRUE(fields.out.contains("Architecture: amd64\n"));
    EXPECT_TRUE(fields.out.contains("Section: "));
    EXPECT_TRUE(fields.out.contains("Maintainer: "));
    // Found by dpkg-shlibdeps, and named by hand for what is loaded at run time.
    for (const char* dependency : {"libqt6core6", "libqt6serialport6", "libqt6sql6 ", "fonts-liberation",
                                   "qt6-qpa-plugins", "libqt6sql6-sqlite"})
        EXPECT_TRUE(fields.out.contains(dependency)) << dependency << "\n" << fields.out.toStdString();
    EXPECT_TRUE(fields.out.contains("Recommends: libqt6sql6-psql"));
}

TEST_F(Package, DesktopEntryAndMetainfoValidate) {
    for (const auto& [tool, args] :
         {std::pair{QStringLiteral("desktop-file-validate"),
                    QStringList{inRoot("/usr/share/applications/tarvel.desktop")}},
          std::pair{QStringLiteral("appstreamcli"),
                    QStringList{"validate", "--no-net",
                                inRoot("/usr/share/metainfo/org.tarvel.tarvel.metainfo.xml")}}}) {
        // A validator that is not installed counts as a failure, not a skip, so a machine without
        // it cannot pass this test.
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool.toStdString() << " is not installed";
            continue;
        }
        const CliRun r = run(tool, args);
        EXPECT_EQ(r.exitCode, 0) << tool.toStdString() << "\n" << r.out.toStdString() << r.err.toStdString();
    }
}

// The first run puts the empty database in the user's own folder; the second finds it
// there, with what was stored in between, and leaves it as it was.
TEST_F(Package, TheUnpackedProgramKeepsItsDataInTheUsersFolder) {
    QTemporaryDir home;
    const QMap<QString, QString> env{{"HOME", home.path()}};
    // With these three removed and HOME pointing at a fresh folder, the data folder is expected at
    // HOME/.local/share/Tarvel.
    const QStringList unset{"XDG_DATA_HOME", "TARVEL_HOME", "XDG_CONFIG_HOME"};
    const QString cli = inRoot("/usr/bin/tarvel-cli");
    const QString folder = home.path() + "/.local/share/Tarvel";
    const QString database = folder + "/zevorizovu.mdb";

    const CliRun version = run(cli, {"--version"}, env, unset);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("tarvel-cli " + kVersion)) << version.out.toStdString();

    const CliRun first = run(cli, {"clubs"}, env, unset);
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    // The shipped database holds no clubs, so the first listing prints nothing.
    EXPECT_EQ(first.out, "");
    ASSERT_TRUE(QFileInfo(database).isFile());
    // The first run copies the shared database into the user's folder byte for byte.
    EXPECT_EQ(digest(database), digest(inRoot("/usr/share/tarvel/zevorizovu.mdb")));

    {
        // The block ends the AdminDatabase and ClubStore objects before the digest and time are
        // read, so the stored club is on disk when the second run starts.
        AdminDatabase db(folder);
        ASSERT_FALSE(db.OpenAdminDatabase(ClubsSlot, "vbclubdata"));
        ASSERT_FALSE(ClubStore(db).add("Hawks"));
    }
    const QByteArray stored = digest(database);
    // The digest and modification time are taken together, so the second run must leave both the
    // contents and the time of the file alone.
    const QDateTime modified = QFileInfo(database).lastModified();

    const CliRun second = run(cli, {"clubs"}, env, unset);
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, "  1 - Hawks\n");
    EXPECT_EQ(digest(database), stored);
    EXPECT_EQ(QFileInfo(database).lastModified(), modified);

    // The status names that file, also when no clock answers on the port.
    const QString ini = home.filePath("Tarvel.ini");
    // Port 21 is mapped to a path that does not exist, so no clock can answer.
    SettingsStore(ini).setValue("Ports", "COM21", home.filePath("no-such-device"));
    const CliRun json = run(cli, {"--settings", ini, "--port", "21", "status", "--json"}, env, unset);
    // Exit code 1 marks the absent clock, yet the JSON output still carries the database path.
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_TRUE(json.out.contains("\"databaseFile\":\"" + database + "\"")) << json.out.toStdString();
}

}  // namespace
}  // namespace tarvel::test
