#pragma once
// The race result as the club reads it, on paper and in the result window: the race and
// its options, one line per placed bird, the birds not placed with their reasons, and the
// clock audit. Each column's text is made once (placedColumns) for the window's table and
// the printed lines alike, so the two never disagree on a figure.
#include <QList>
#include <QString>
#include <QStringList>

#include "PrintedPage.h"
#include "RaceResult.h"

namespace tarvel {

// "1:02:03.456": hours past 24 stay hours, as a flight over a night runs on.
QString flightText(qint64 milliseconds);
// "+12.345", "-0.500", "0.000": seconds with 3 decimals and the sign of a correction.
QString correctionText(qint64 milliseconds);

// The column headings of the placed birds: place, flyer, band, distance, arrival,
// correction, flight, velocity; the distance and velocity name the unit.
QStringList placedHeadings(DistanceUnit unit);
// The texts of those columns for one bird.
QStringList placedColumns(const PlacedBird& bird);
// "SMITH A              AU24ABCD001234  flyer not in the database"
QString notPlacedLine(const NotPlacedBird& bird);
// The race's lines above the table: race, date, site and its position, liberation, options.
QStringList resultHeader(const RaceResult& result);

// The printed result, in a fixed-pitch font; a line wider than the table (an audit line)
// is broken at a blank and goes on below, indented.
QList<PrintLine> resultLines(const RaceResult& result);
// The printed result as a PDF file; an empty text or what went wrong.
QString writeResultPdf(const QString& path, const RaceResult& result);

}  // namespace tarvel
