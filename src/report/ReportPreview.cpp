/*
 * Builds the report's plain-text preview from a ReportView and shows it in a read-only, maximized
 * window. previewText puts together an indented title, the header lines between two rules, a
 * column heading, one reportBodyLine per arrival and blank padding, with every line ended by CR
 * LF. frmPreview::showText turns those line ends into LF before it puts the text in its single
 * text box.
 */
#include "ReportPreview.h"

#include <QKeySequence>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

#include "TextConversions.h"

namespace tarvel {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Fits the text to width columns with spaces through PadText, so each body column starts at the
// same character in a fixed-pitch font.
QString left(const QString& text, int width) { return PadText(text, width, QStringLiteral(" "), true); }
}  // namespace

QString ruleLine() { return QString(62, QLatin1Char('_')); }

// Fixed columns: the entry right-justified in 4 plus ") " (entry 3 gives "   3) "), the name
// through left at 20 and then at 22, the band's first 14 characters in 15, the time in 9 and the
// date in 6.
QString reportBodyLine(int entry, const ReportArrival& a) {
    // The name as the list shows it, the band without its mark.
    return QString::number(entry).rightJustified(4) + QStringLiteral(") ") + left(left(a.name, 20), 22) +
           left(a.band.left(14), 15) + left(a.time, 9) + left(a.date, 6);
}

// A whole number, after trimming, is zero-padded to six digits, so " 4321" becomes "004321" and
// longer numbers keep all their digits. Text that is not a whole number comes back unchanged.
QString moduleNumberText(const QString& txtRBMSN) {
    bool ok = false;
    const qlonglong n = txtRBMSN.trimmed().toLongLong(&ok);
    return ok ? QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')) : txtRBMSN;
}

QString previewText(const ReportView& v) {
    const QString lead(2, QLatin1Char(' ')), wide(26, QLatin1Char(' '));
    QString t = QString(25, QLatin1Char(' ')) + QStringLiteral("Tarvel Race Results ") + kCrLf;
    t += QString(28, QLatin1Char(' ')) + v.lblRaceNum + kCrLf;
    t += lead + ruleLine() + kCrLf + kCrLf;
    t += lead + QStringLiteral("Race No.: ") + v.race + QStringLiteral("  Date: ") + v.txtRaceDate +
         QStringLiteral("  Liberation Point: ") + v.txtLiberationPoint + kCrLf + kCrLf;
    t += lead + QStringLiteral("Concourse: ") + v.txtConcourse + QStringLiteral("   Combine: ") +
         v.txtCombine + QStringLiteral("  Club: ") + v.txtClubNo + QStringLiteral("  Flyer: ") +
         v.txtFlyerNo + kCrLf + kCrLf;
    t += lead + QStringLiteral("Memory Module: ") + moduleNumberText(v.txtRBMSN) +
         QStringLiteral("   Clock Set Time: ") + v.txtClockStart + kCrLf;
    t += wide + QStringLiteral("Verified Time : ") + v.txtClockStop + kCrLf;
    t += wide + QStringLiteral("Clock Time    : ") + v.txtKnockOff + kCrLf;
    t += wide + QStringLiteral("Deviation Time: ") + v.txtDevAmount + QLatin1Char(' ') + v.txtDevLabel + kCrLf;
    t += lead + ruleLine() + kCrLf + kCrLf;
    t += lead + QStringLiteral("Pos  Flyer Name            Band Number    Time     Date       ") + kCrLf + kCrLf;
    // Entries are numbered from 1 in list order. Lists of 29 or more lines get no padding below.
    for (int i = 0; i < v.arrivals.size(); ++i) t += reportBodyLine(i + 1, v.arrivals[i]) + kCrLf;
    // Short reports fill the same height.
    for (qsizetype i = v.arrivals.size(); i < 29; ++i) t += kCrLf;
    return t;
}

// The window has no frame and holds a read-only, unwrapped text box in a typewriter-style 12-point
// font, so the columns built by previewText line up. The Esc shortcut closes it.
frmPreview::frmPreview(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmPreview"));
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("Courier New"), 12);
    mono.setStyleHint(QFont::TypeWriter);
    Text1->setFont(mono);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Text1);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void frmPreview::showText(const QString& text) {
    QString shown = text;
    // Only the box gets LF line ends. The caller's text keeps its CR LF.
    Text1->setPlainText(shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Maximized, not given the screen's area: the window manager keeps the title bar
    // and its close box inside the area, where a geometry of that size would push them off.
    showMaximized();
}

}  // namespace tarvel
