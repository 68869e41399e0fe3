/*
 * Sorts module blocks into kinds by length, reads clock fields as numbers, and pads 72-character
 * race headers for the race record types.
 */
#include "RaceRecords.h"

namespace tarvel {

BlockKind blockKind(const QByteArray& block) {
    const qsizetype n = block.size();
    if (n >= kRaceHeaderMinLength && n <= kRaceHeaderMaxLength) return BlockKind::RaceHeader;
    if (n >= kTrainingHeaderMinLength && n <= kTrainingHeaderMaxLength)
        return BlockKind::TrainingHeader;
    if (n >= kArrivalMinLength && n <= kArrivalMaxLength) return BlockKind::Arrival;
    return BlockKind::Other;
}

int fieldNumber(const QByteArray& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Stopping before a ninth digit keeps the value at most 999,999,999, which fits in an int.
        if (value > 99'999'999) break;  // fields are at most 8 digits
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

QByteArray extendShortHeader(const QByteArray& header, char fill) {
    // Only exactly 72 characters is extended; a 74-character header comes back unchanged.
    if (header.size() != 72) return header;
    return header + QByteArray(2, fill);
}

}  // namespace tarvel
