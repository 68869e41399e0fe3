/*
 * Builds the transfer progress window (a bold status line, a count line and a progress bar kept
 * hidden until a total is known, stacked vertically) and carries out Progress by passing each call
 * to these widgets. show resets the texts and hides the bar each time, so every transfer starts in
 * a clean window. repaint draws at once and then lets pending events other than user input
 * through, so windows stay drawn while the calling thread works.
 */
#include "frmDataTrans.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tarvel {

frmDataTrans::frmDataTrans(QWidget* parent) : QWidget(parent, Qt::Tool) {
    // The "frm" prefix of this name is what makes WindowPlacer place and remember the window.
    setObjectName(QStringLiteral("frmDataTrans"));
    setWindowTitle(QStringLiteral("Tarvel"));
    lblDataTrans = new QLabel(this);
    lblDataTrans->setObjectName(QStringLiteral("lblDataTrans"));
    lblBirdsTransferred = new QLabel(this);
    lblBirdsTransferred->setObjectName(QStringLiteral("lblBirdsTransferred"));
    for (QLabel* l : {lblDataTrans, lblBirdsTransferred}) l->setAlignment(Qt::AlignCenter);
    QFont f = lblDataTrans->font();
    f.setBold(true);
    lblDataTrans->setFont(f);
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    // %v is the value and %m the maximum, so 12 of a total of 40 reads "12 of 40".
    barProgress->setFormat(QStringLiteral("%v of %m"));
    barProgress->setAlignment(Qt::AlignCenter);
    barProgress->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDataTrans);
    layout->addWidget(lblBirdsTransferred);
    layout->addWidget(barProgress);
    // Placement keeps this least size even when a remembered frame is smaller.
    setMinimumSize(280, 90);
}

void frmDataTrans::show() {
    setWindowTitle(QStringLiteral("Tarvel"));
    lblDataTrans->setText(QStringLiteral("Transferring Data..."));
    lblBirdsTransferred->clear();
    barProgress->hide();
    QWidget::show();
    // Drawn right away, so the window appears before the blocking transfer begins.
    repaint();
}

void frmDataTrans::setDataText(const QString& text) { lblDataTrans->setText(text); }
void frmDataTrans::setCountText(const QString& text) { lblBirdsTransferred->setText(text); }

void frmDataTrans::repaint() {
    QWidget::repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmDataTrans::hide() { QWidget::hide(); }
void frmDataTrans::setCaption(const QString& text) { setWindowTitle(text); }

void frmDataTrans::setProgress(int done, int total) {
    // With a total of 0 both ends of the range are 0, and the bar shows a busy indicator instead
    // of "n of m".
    barProgress->setRange(0, total);
    barProgress->setValue(done);
    barProgress->show();
}

}  // namespace tarvel
