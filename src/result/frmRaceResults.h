#pragma once
// The race result window: a race of the race data folder's files, the liberation and the
// options typed, the result computed, then printed or saved as PDF or CSV. The window
// only gathers the options and shows the result; the figures come from computeRaceResult
// and their texts from the result's paper, so window, paper and file agree.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "RaceResult.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimeEdit;

namespace tarvel {

class AdminDatabase;
class PagePrinter;
class Prompts;
class frmLoftsAndSites;

class frmRaceResults final : public QWidget {
    Q_OBJECT
  public:
    // programFolder holds the administration database the owners and positions come from.
    frmRaceResults(const QString& programFolder, const QString& raceFolder, Prompts& prompts,
                   QWidget* parent = nullptr);
    ~frmRaceResults() override;

    // Lists the races of the folder; false (after a message) when there is none, and the
    // caller then closes the window.
    bool Form_Load();
    // A race chosen: its liberation date proposed, the result cleared.
    void cboRace_Click();
    void cmdCompute_Click();
    void cmdPrint_Click();
    void cmdSavePdf_Click();
    void cmdSaveCsv_Click();
    void cmdLofts_Click();
    // The printer jobs go to; the system's default printer unless set.
    void setPrinter(PagePrinter* printer);

    // The options as the controls give them.
    ResultOptions options() const;
    // The result shown; nullopt before a computation.
    const std::optional<RaceResult>& result() const { return result_; }
    frmLoftsAndSites* loftsWindow() const { return lofts_.data(); }

    QComboBox *cboRace, *cboUnit, *cboCorrection;
    QDateTimeEdit* dtpLiberation;
    QCheckBox* chkDeadTime;
    QTimeEdit *tmeDeadFrom, *tmeDeadTo;
    QSpinBox* spnCorrectOver;
    QTableWidget* grdResult;
    QListWidget *lstNotPlaced, *lstAudit;
    QLabel* lblStatus;
    QPushButton *cmdCompute, *cmdPrint, *cmdSavePdf, *cmdSaveCsv, *cmdLofts, *cmdClose;

  private:
    void showResult();
    const RaceGroup* chosenRace() const;
    QString initialPath(const QString& suffix) const;
    // The save dialog for a file of that kind ("PDF"), then write, which names what failed.
    void saveAs(const QString& kind, const std::function<QString(const QString&)>& write);

    const QString programFolder_;
    const QString raceFolder_;
    Prompts& prompts_;
    std::unique_ptr<AdminDatabase> db_;
    QList<RaceGroup> races_;
    std::optional<RaceResult> result_;
    QPointer<frmLoftsAndSites> lofts_;
    std::unique_ptr<PagePrinter> defaultPrinter_;
    PagePrinter* printer_;
};

}  // namespace tarvel
