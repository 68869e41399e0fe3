#pragma once
// A loft's or a release site's position on the WGS-84 ellipsoid. The text stays as the
// user typed it (so a list shows what he entered and a correction starts from it); the
// decimal degrees are what distances are computed from.
//
// Accepted forms of one coordinate: signed decimal degrees ("51.219389", "-1.5"), and
// degrees, minutes and seconds (with decimals) with a hemisphere letter, the parts apart
// by ":", blanks or the degree, minute and second signs ("51:13:09.8N", "4 24 09.0 E",
// "51°13′09.8″N"). A coordinate out of range, a letter of the other axis, minutes or
// seconds of 60 or more, or degrees-minutes-seconds without a hemisphere are refused
// with a message that says which.
#include <QString>
#include <optional>

namespace tarvel {

enum class Axis { Latitude, Longitude };

struct GeoPosition {
    QString latitudeText, longitudeText;  // as typed, outer blanks removed
    double latitude = 0, longitude = 0;   // decimal degrees, north and east positive
};

// nullopt with the message in *error (which may be null) when text is not a coordinate
// of that axis.
std::optional<double> parseCoordinate(const QString& text, Axis axis, QString* error);
// Both coordinates; the message names the one that is refused.
std::optional<GeoPosition> parsePosition(const QString& latitude, const QString& longitude,
                                         QString* error);

}  // namespace tarvel
