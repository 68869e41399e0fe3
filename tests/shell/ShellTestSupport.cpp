#include "ShellTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace tarvel::test {

void ShellFolders::writeIni(const QByteArray& text) {
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(text);
}

// Qt's reader keeps files it has read and trusts them while size and time look the
// same, which two quick saves of equal length defeat: it reads a fresh copy each time.
namespace {
template <class Read>
auto readWithQt(const QString& iniPath, Read read) {
    QTemporaryDir copyDir;
    const QString copy = copyDir.filePath(QStringLiteral("copy.ini"));
    QFile::copy(iniPath, copy);
    QSettings raw(copy, QSettings::IniFormat);
    return read(raw);
}
}  // namespace

QString ShellFolders::rawValue(const QString& key) const {
    return readWithQt(iniPath, [&](QSettings& raw) { return raw.value(key).toString(); });
}

QStringList ShellFolders::rawKeys(const QString& group) const {
    return readWithQt(iniPath, [&](QSettings& raw) {
        raw.beginGroup(group);
        return raw.childKeys();
    });
}

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    device_ = QString::fromLocal8Bit(ptsname(master_));
}

PseudoTerminal::~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
}

}  // namespace tarvel::test

int main(int argc, char** argv) {
    // Headless always, also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
