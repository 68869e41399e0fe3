#include "GeoPosition.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace tarvel {

namespace {

// What stands between degrees, minutes and seconds. Besides the proper signs the user types
// what his keyboard has: an apostrophe and a double quote for minutes and seconds, the
// ordinal sign for degrees. A degree sign that reached us as the wrong 8-bit text counts
// too: UTF-8 read as Latin-1 ("Â°", the "Â" passed over below) or a Latin-1 byte read as
// UTF-8 (the replacement character).
bool isSeparator(QChar c) {
    switch (c.unicode()) {
        case u':':
        case u' ':
        case u'\t':
        case u'\'':
        case u'"':
        case 0x00B0:  // degree sign
        case 0x00BA:  // masculine ordinal, the degree of some keyboards
        case 0x2032:  // prime
        case 0x2033:  // double prime
        case 0x2019:  // right single quotation mark, what editors make of '
        case 0x201D:  // right double quotation mark, what editors make of "
        case 0xFFFD:
            return true;
        default:
            return false;
    }
}

bool isNumberChar(QChar c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

}  // namespace

std::optional<double> parseCoordinate(const QString& text, Axis axis, QString* error) {
    const bool latitude = axis == Axis::Latitude;
    const QString typed = text.trimmed();
    const QString name = latitude ? QStringLiteral("latitude") : QStringLiteral("longitude");
    const auto refuse = [&](const QString& why) -> std::optional<double> {
        if (error) *error = QStringLiteral("The %1 \"%2\" %3.").arg(name, typed, why);
        return std::nullopt;
    };
    if (typed.isEmpty()) {
        if (error) *error = QStringLiteral("The %1 is empty.").arg(name);
        return std::nullopt;
    }

    // The text as its parts: at most three numbers, a sign before the first, and one
    // hemisphere letter before or after them all.
    QStringList numbers;
    QChar sign, hemisphere;
    bool letterFirst = false;
    for (qsizetype i = 0; i < typed.size();) {
        const QChar c = typed.at(i);
        if (c == QChar(0x00C2) && i + 1 < typed.size() && typed.at(i + 1) == QChar(0x00B0)) {
            i += 2;
        } else if (isSeparator(c)) {
            ++i;
        } else if (c == u'+' || c == u'-') {
            if (!numbers.isEmpty() || !sign.isNull() || !hemisphere.isNull() ||
                i + 1 >= typed.size() || !isNumberChar(typed.at(i + 1)))
                return refuse(
                    QStringLiteral("is not a coordinate: a sign stands only before the "
                                   "degrees"));
            sign = c;
            ++i;
        } else if (isNumberChar(c)) {
            if (!hemisphere.isNull() && !letterFirst)
                return refuse(
                    QStringLiteral("is not a coordinate: the hemisphere letter comes "
                                   "after the numbers"));
            qsizetype end = i;
            while (end < typed.size() && isNumberChar(typed.at(end))) ++end;
            numbers << typed.mid(i, end - i);
            i = end;
        } else if (QStringLiteral("NSEWnsew").contains(c)) {
            if (!hemisphere.isNull())
                return refuse(QStringLiteral("is not a coordinate: it has two hemisphere letters"));
            hemisphere = c.toUpper();
            letterFirst = numbers.isEmpty();
            ++i;
        } else {
            return refuse(QStringLiteral("is not a coordinate: \"%1\" has no place in one").arg(c));
        }
    }

    static const QRegularExpression number(QStringLiteral("^([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    if (numbers.isEmpty()) return refuse(QStringLiteral("is not a coordinate: it has no degrees"));
    if (numbers.size() > 3)
        return refuse(
            QStringLiteral("is not a coordinate: degrees, minutes and seconds are at "
                           "most three numbers"));
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        if (!number.match(numbers[i]).hasMatch())
            return refuse(
                QStringLiteral("is not a coordinate: \"%1\" is no number").arg(numbers[i]));
        if (i + 1 < numbers.size() && numbers[i].contains(u'.'))
            return refuse(
                QStringLiteral("is not a coordinate: only the last of its numbers may "
                               "have decimals"));
    }
    if (!hemisphere.isNull() && !sign.isNull())
        return refuse(QStringLiteral("has both a sign and a hemisphere letter: give one of them"));
    if (hemisphere.isNull() && numbers.size() > 1)
        return refuse(QStringLiteral("has minutes or seconds but no hemisphere letter (%1)")
                          .arg(latitude ? QStringLiteral("N or S") : QStringLiteral("E or W")));
    const bool ofLatitude = hemisphere == u'N' || hemisphere == u'S';
    if (!hemisphere.isNull() && ofLatitude != latitude)
        return refuse(
            QStringLiteral("has the hemisphere letter %1, which belongs to a %2")
                .arg(hemisphere)
                .arg(latitude ? QStringLiteral("longitude") : QStringLiteral("latitude")));

    const double minutes = numbers.size() > 1 ? numbers[1].toDouble() : 0;
    const double seconds = numbers.size() > 2 ? numbers[2].toDouble() : 0;
    if (minutes >= 60) return refuse(QStringLiteral("has 60 minutes or more"));
    if (seconds >= 60) return refuse(QStringLiteral("has 60 seconds or more"));
    const double degrees = numbers[0].toDouble() + minutes / 60 + seconds / 3600;
    const double most = latitude ? 90 : 180;
    if (!(degrees <= most))
        return refuse(
            QStringLiteral("is out of range: at most %1 degrees %2")
                .arg(most)
                .arg(latitude ? QStringLiteral("north or south") : QStringLiteral("east or west")));
    const bool negative = sign == u'-' || hemisphere == u'S' || hemisphere == u'W';
    return negative ? -degrees : degrees;
}

std::optional<GeoPosition> parsePosition(const QString& latitude, const QString& longitude,
                                         QString* error) {
    const std::optional<double> lat = parseCoordinate(latitude, Axis::Latitude, error);
    if (!lat) return std::nullopt;
    const std::optional<double> lon = parseCoordinate(longitude, Axis::Longitude, error);
    if (!lon) return std::nullopt;
    return GeoPosition{latitude.trimmed(), longitude.trimmed(), *lat, *lon};
}

}  // namespace tarvel
