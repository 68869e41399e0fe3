#pragma once
// The words of a PDF file as the text extractor reads them, blanks run together: the
// extractor keeps the words of a line, not the count of blanks between them.
#include <QProcess>
#include <QString>

namespace tarvel::test {

inline QString pdfWords(const QString& path) {
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text.waitForFinished(30000)) return {};
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

}  // namespace tarvel::test
