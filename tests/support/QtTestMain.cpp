// The test main of suites that need an application object: QProcess and
// QSerialPort want one on the main thread, the SQL driver plug-in is found
// through it, and the administration windows need a widget application.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Headless always, also when the test list is read at build time.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
