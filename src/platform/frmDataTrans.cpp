#include "frmDataTrans.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvel {

frmDataTrans::frmDataTrans(QWidget* parent) : QWidget(parent, Qt::Tool) {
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDataTrans);
    layout->addWidget(lblBirdsTransferred);
    setMinimumSize(280, 90);
}

void frmDataTrans::show() {
    setWindowTitle(QStringLiteral("Tarvel"));
    lblDataTrans->setText(QStringLiteral("Transferring Data..."));
    lblBirdsTransferred->clear();
    QWidget::show();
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

}  // namespace tarvel
