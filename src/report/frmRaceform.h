#pragma once
// The report window: one race or training toss of a race file, with the
// clock deviation check and one line per clocking; each report shown is also
// written as the report text file beside the race file.
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "RaceReport.h"
#include "ReportPreview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class AdminDatabase;
class PagePrinter;
class Prompts;

class frmRaceform final : public QWidget {
    Q_OBJECT
public:
    // selectedRaceFile is the program's SelectedRaceFile, the file to show;
    // programFolder holds the administration database the names come from.
    frmRaceform(const QString& selectedRaceFile, const QString& programFolder, Prompts& prompts,
                QWidget* parent = nullptr);
    ~frmRaceform() override;

    // Loads the race file and shows its first race. false (after a message)
    // when there is nothing to show; the caller then closes the window.
    bool Form_Load();
    void Combo1_Click();
    void Command1_Click();
    void fillform();
    void tfillform();
    // "&Preview": the report as text in a full-screen window.
    void cmdPrint_Click();
    // "Print": asks, then prints the report on the default printer; with no
    // printer, offers to save it as a PDF file instead.
    void cmdPrinter_Click();
    // "Save as PDF...": the printed page as a PDF file.
    void cmdSavePdf_Click();
    // The printer jobs go to; the system's default printer unless set.
    void setPrinter(PagePrinter* printer);

    // What the window shows, as the preview and the printed page read it.
    ReportView view() const;
    frmPreview* preview() const { return preview_.data(); }

    // The report shown last, and the report text file written for it.
    const RaceReport& report() const { return report_; }
    QString ReportTextFile() const { return reportTextFile_; }
    const RaceLists& lists() const { return loaded_.lists; }

    QLabel *Label1, *lblRaceNum, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8,
        *lblClockStart, *lblClockStop, *lblKnockOff, *Label12, *Label14, *Label15, *Label16, *Label17;
    QLineEdit *txtRaceDate, *txtLiberationPoint, *txtConcourse, *txtCombine, *txtClubNo, *txtFlyerNo,
        *txtRBMSN, *txtClockStart, *txtClockStop, *txtKnockOff, *txtDevAmount, *txtDevLabel;
    QListWidget* List1;
    QComboBox* Combo1;
    QPushButton *Command1, *cmdPrint, *cmdPrinter, *cmdSavePdf;

signals:
    // "&Browse": back to the race file browser.
    void browseRequested();
    // The preview replaces the race file browser on the screen.
    void previewOpened();

private:
    void showReport(bool training);

    const QString raceFile_;
    Prompts& prompts_;
    std::unique_ptr<AdminDatabase> db_;
    LoadedRaceFile loaded_;
    int selectedRace_ = 0;
    RaceReport report_;
    QString reportTextFile_;
    QPointer<frmPreview> preview_;
    std::unique_ptr<PagePrinter> defaultPrinter_;
    PagePrinter* printer_;
};

}  // namespace tarvel
