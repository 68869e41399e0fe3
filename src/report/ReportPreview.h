#pragma once
// The report as the preview shows it: built from what the report window
// shows, its header fields and its list lines, in a fixed-pitch layout.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "RaceReport.h"

class QPlainTextEdit;

namespace tarvel {

// What the report window shows, as the preview and the printed page read it.
struct ReportView {
    QString race;  // the race box
    QString lblRaceNum, txtRaceDate, txtLiberationPoint, txtConcourse, txtCombine, txtClubNo,
        txtFlyerNo, txtRBMSN, txtClockStart, txtClockStop, txtKnockOff, txtDevAmount, txtDevLabel;
    QList<ReportArrival> arrivals;  // the lines of the list
};

// 62 "_".
QString ruleLine();
// One body line for a line of the window's list; entry counts them from 1.
QString reportBodyLine(int entry, const ReportArrival& arrival);
// The memory module number with at least six digits.
QString moduleNumberText(const QString& txtRBMSN);
// The whole preview text, lines ended by CR LF.
QString previewText(const ReportView& view);

// The preview: one text box and nothing else, maximized; Esc closes it.
class frmPreview final : public QWidget {
    Q_OBJECT
public:
    explicit frmPreview(QWidget* parent = nullptr);
    void showText(const QString& text);
    QPlainTextEdit* Text1;
};

}  // namespace tarvel
