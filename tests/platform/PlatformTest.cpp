#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "PortNames.h"
#include "QtSerialPort.h"
#include "SettingsStore.h"

using namespace tarvel;

TEST(PortNames, NumbersMapToDevicesOrToNothing) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    settings.setValue("Ports", "COM13", "/dev/pts/7");
    settings.setValue("Ports", "com2", "/dev/ttyAMA0");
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
    EXPECT_EQ(settings.value("config", "COMPORTS"), "3");
    EXPECT_EQ(settings.value("Config", "Missing", "dflt"), "dflt");
    // Writing under another spelling replaces the key instead of adding a second one.
    ASSERT_TRUE(settings.setValue("Config", "ComPorts", "7"));
    EXPECT_EQ(settings.value("Config", "comports"), "7");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text.count("omports="), 0);
    EXPECT_EQ(text.count("ComPorts=7"), 1);
    // Trailing blanks of a stored value survive the round trip.
    settings.setValue("Config", "CombineName", "Default             ");
    EXPECT_EQ(SettingsStore(ini).value("Config", "CombineName"), "Default             ");
}

TEST(QtSerialPort, InvalidNumbersAndMissingDevices) {
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath("Tarvel.ini"));
    settings.setValue("Ports", "COM20", dir.filePath("no-such-device"));
    QtSerialPort port(settings);
    EXPECT_FALSE(port.setPortNumber(0));
    EXPECT_FALSE(port.setPortNumber(99));
    ASSERT_TRUE(port.setPortNumber(20));
    EXPECT_EQ(port.deviceName(), dir.filePath("no-such-device"));
    EXPECT_EQ(port.open(), PortError::InvalidPort);
    EXPECT_FALSE(port.isOpen());
}
