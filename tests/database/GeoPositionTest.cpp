// Coordinates as a user types them: decimal degrees, or degrees, minutes and seconds with a
// hemisphere, and every refusal naming the coordinate and its fault.
#include <gtest/gtest.h>

#include "GeoPosition.h"

namespace tarvel {
namespace {

// Short aliases keep each case of the tables on one line.
constexpr Axis Lat = Axis::Latitude, Lon = Axis::Longitude;

// Degrees, minutes and seconds convert as d + m/60 + s/3600. For example, 51:13:09.8N gives 51 +
// 0.216667 + 0.002722 = 51.219389. S and W make the result negative.
TEST(GeoPosition, AcceptedFormsGiveDecimalDegreesNorthAndEastPositive) {
    struct Case {
        QString have;
        Axis axis;
        double want;
    } cases[] = {
        {"51.219389", Lat, 51.219389},
        {"-1.5", Lon, -1.5},
        {"+12.5", Lon, 12.5},
        {"90", Lat, 90},
        {"-180", Lon, -180},
        {".5", Lat, 0.5},
        {"51:13:09.8N", Lat, 51 + 13 / 60.0 + 9.8 / 3600},
        {"4 24 09.0 E", Lon, 4 + 24 / 60.0 + 9.0 / 3600},
        {"4 24 09.0 e", Lon, 4 + 24 / 60.0 + 9.0 / 3600},
        {"51°13′09.8″N", Lat, 51 + 13 / 60.0 + 9.8 / 3600},
        {"51\u00b013'09.8\"S", Lat, -(51 + 13 / 60.0 + 9.8 / 3600)},
        // A UTF-8 degree sign read as Latin-1, and a Latin-1 one read as UTF-8.
        {"51Â°13'09.8\"N", Lat, 51 + 13 / 60.0 + 9.8 / 3600},
        {"1\uFFFD30'W", Lon, -1.5},
        {"  0:30W ", Lon, -0.5},
        {"N 51 30", Lat, 51.5},
        {"51:13.5N", Lat, 51 + 13.5 / 60},
        {"51.5N", Lat, 51.5},
        {"180:00:00E", Lon, 180},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<double> got = parseCoordinate(c.have, c.axis, &error);
        // ASSERT keeps *got from being read when it is empty, and the stream shows the refusal
        // text.
        ASSERT_TRUE(got) << c.have.toStdString() << ": " << error.toStdString();
        // The expected values are computed in double, so a tight tolerance is enough.
        EXPECT_NEAR(*got, c.want, 1e-12) << c.have.toStdString();
    }
}

TEST(GeoPosition, RefusalsNameTheCoordinateAndTheFault) {
    struct Case {
        QString have;
        Axis axis;
        const char* fault;
    } cases[] = {
        {"", Lat, "The latitude is empty"},
        {"   ", Lon, "The longitude is empty"},
        {"90.000001", Lat, "out of range"},
        {"-91", Lat, "out of range"},
        {"180.5", Lon, "out of range"},
        {"90:00:01N", Lat, "out of range"},
        {"51:60:00N", Lat, "60 minutes"},
        {"51:13:60N", Lat, "60 seconds"},
        {"4 24 09.0 E", Lat, "belongs to a longitude"},
        {"51:13:09.8N", Lon, "belongs to a latitude"},
        {"51:13:09.8", Lat, "no hemisphere letter (N or S)"},
        {"4 24", Lon, "no hemisphere letter (E or W)"},
        {"-51:13:09.8N", Lat, "both a sign and a hemisphere"},
        {"abc", Lat, "is not a coordinate"},
        {"51,2", Lat, "is not a coordinate"},
        {"51.2.3", Lat, "is no number"},
        {"51.5:30N", Lat, "only the last"},
        {"1 2 3 4 N", Lat, "at most three"},
        {"51N13", Lat, "after the numbers"},
        {"N", Lat, "no degrees"},
        {"5-1", Lat, "a sign stands only before"},
        {"51:13NS", Lat, "two hemisphere letters"},
    };
    // The range is checked on the converted value. 90:00:01N is about 90.000278, so it is refused.
    // Minutes and seconds must stay below 60, and the other axis's letter is refused. Colon forms
    // without a sign need a letter, and a sign together with a letter is refused.
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(parseCoordinate(c.have, c.axis, &error)) << c.have.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.fault))) << error.toStdString();
        EXPECT_TRUE(error.contains(c.axis == Lat ? "latitude" : "longitude"))
            << error.toStdString();
        // The typed text is compared trimmed. For "   " that is the empty string, which any
        // message contains.
        EXPECT_TRUE(error.contains(c.have.trimmed())) << error.toStdString();
    }
}

// parsePosition parses both coordinates and keeps each text as typed, less its outer blanks.
TEST(GeoPosition, APositionKeepsTheTextsAsTypedAndNamesTheCoordinateItRefuses) {
    QString error;
    const std::optional<GeoPosition> p = parsePosition(" 51:13:09.8N ", "-1.5", &error);
    ASSERT_TRUE(p) << error.toStdString();
    EXPECT_EQ(p->latitudeText, "51:13:09.8N");
    EXPECT_EQ(p->longitudeText, "-1.5");
    // 51 + 13/60 + 9.8/3600 = 51.21938888…
    EXPECT_NEAR(p->latitude, 51.2193888888889, 1e-12);
    EXPECT_EQ(p->longitude, -1.5);

    EXPECT_FALSE(parsePosition("51.2", "200", &error));
    EXPECT_TRUE(error.startsWith("The longitude \"200\"")) << error.toStdString();
    // "4E" is a valid longitude but not a latitude, so only the latitude is named.
    EXPECT_FALSE(parsePosition("4E", "4E", &error));
    EXPECT_TRUE(error.startsWith("The latitude \"4E\"")) << error.toStdString();
    // A null error pointer is allowed and changes nothing about the result.
    EXPECT_FALSE(parsePosition("x", "1", nullptr));  // no place for the message: still refused
}

}  // namespace
}  // namespace tarvel
