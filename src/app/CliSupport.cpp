#include "CliSupport.h"

#include <cstdio>

namespace tarvel {

void printLines(const QStringList& lines) {
    for (const QString& line : lines) {
        const QByteArray text = line.toLocal8Bit();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

}  // namespace tarvel
