/*
 * Writes progress to standard error, rewriting one line with a carriage return and the terminal's
 * erase-to-end-of-line sequence.
 */
#include "ConsoleProgress.h"

#include <unistd.h>

#include <cstdio>

namespace tarvel {

void ConsoleProgress::show() {
    data_ = QStringLiteral("Transferring Data...");
    count_.clear();
    ofTotal_.clear();
    shown_ = true;
}

void ConsoleProgress::repaint() {
    // Nothing is drawn when standard error is not a terminal, so redirected output gets no
    // rewritten lines.
    if (!shown_ || !isatty(STDERR_FILENO)) return;
    std::fprintf(stderr, "\r%s %s%s\x1b[K", data_.toLocal8Bit().constData(),
                 count_.toLocal8Bit().constData(), ofTotal_.toLocal8Bit().constData());
    std::fflush(stderr);
}

void ConsoleProgress::setProgress(int done, int total) {
    ofTotal_ = total > 0 ? QStringLiteral("  (%1 of %2)").arg(done).arg(total) : QString();
}

void ConsoleProgress::hide() {
    if (shown_ && isatty(STDERR_FILENO)) std::fputs("\r\x1b[K", stderr);
    shown_ = false;
}

}  // namespace tarvel
