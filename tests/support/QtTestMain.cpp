// The test main of suites that need an application object: QProcess and
// QSerialPort want one on the main thread, and the SQL driver plug-in is
// found through it.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
