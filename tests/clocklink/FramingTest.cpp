/*
 * Pins the checksum, command framing and connection help text to literal byte values, so any
 * change in frame layout fails here.
 */
#include <gtest/gtest.h>

#include "Protocol.h"

using namespace tarvel;

namespace {
QByteArray bytes(std::initializer_list<int> codes) {
    QByteArray b;
    for (int c : codes) b.append(char(c));
    return b;
}
}  // namespace

TEST(Framing, ChecksumRaisesControlRangeBytes) {
    // The pair is the low then the high byte of the sum; here the high byte always gains 128, and
    // a control-range low byte such as 0 or 5 gains 128 too.
    EXPECT_EQ(FrameChecksum("v"), bytes({118, 128}));
    EXPECT_EQ(FrameChecksum("S1"), bytes({132, 128}));
    EXPECT_EQ(FrameChecksum(""), bytes({128, 128}));
    EXPECT_EQ(FrameChecksum(bytes({5})), bytes({133, 128}));   // low byte 5
    EXPECT_EQ(FrameChecksum(QByteArray(2, char(255))), bytes({254, 129}));  // sum 510
}

TEST(Framing, CommandsAreFramedWithPrefixAndCheckPair) {
    const QByteArray module = moduleAddress();
    // The 129 address byte comes first and is summed with the command: 129+118=247.
    EXPECT_EQ(FrameCommand("v", module), bytes({2, 129, 118, 247, 128, 3}));
    EXPECT_EQ(FrameCommand("v", {}), bytes({2, 118, 118, 128, 3}));
    EXPECT_EQ(FrameCommand("S1", {}), bytes({2, 'S', '1', 132, 128, 3}));
    EXPECT_EQ(FrameCommand("W", module), bytes({2, 129, 'W', 216, 128, 3}));  // 129+87=216
    // Single ACK, NAK or EOT bytes go out bare, without STX, address or check pair.
    for (char raw : {ACK, NAK, EOT}) EXPECT_EQ(FrameCommand(QByteArray(1, raw), module), QByteArray(1, raw));
    EXPECT_EQ(FrameCommand(QByteArray(1, ESC), {}), bytes({2, 27, 155, 128, 3}));
    // An empty command yields the error text E0 instead of a frame.
    EXPECT_EQ(FrameCommand("", module), "E0");
}

TEST(Framing, ConnectionHelpTextIsExact) {
    EXPECT_EQ(connectionHelpText(),
              "\r\n"
              "\r\n"
              "Assure all of the following: \r\n"
              "\r\n"
              "1) The correct COMM Port is entered on the Configuration screen\r\n"
              "\r\n"
              "2) The appropriate cable is used \r\n"
              "    a) Cable # 5170 for the ZELTA \r\n"
              "    b) USB for the BRIVO\r\n"
              "\r\n"
              "3) The TARVEL power is on, the RBM is inserted AND the\r\n"
              "    TARVEL is ready for logging or Race Entry");
}
