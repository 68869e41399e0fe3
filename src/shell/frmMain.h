#pragma once
// The main window: loading it runs the program's start-up; its menu bar opens
// every other window; closing it ends the program.
#include <QMainWindow>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>

#include "AdminContext.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTimer;

namespace tarvel {

struct ProgramContext;
class frmConfig;
class frmDataTrans;
class frmRacefiles;
class frmRaceform;
class frmRaceResults;
class frmLoftsAndSites;
class frmRestoreBackup;
class frmHelp;
class frmBirdInventory;
class frmClubData;
class frmFlyerList;
class frmImportFiles;
class frmLiberations;
class ReceiveWindows;

class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(ProgramContext& context, QWidget* parent = nullptr);
    ~frmMain() override;

    // The set-up window, loaded hidden at start-up: the current settings.
    frmConfig& config() { return *config_; }
    QString helpFile() const { return helpFile_; }
    // False once the start-up open found the database unusable.
    bool databaseAvailable() const { return databaseAvailable_; }
    // The administration windows while they are loaded; null otherwise.
    frmClubData* clubWindow() const;
    frmLiberations* liberationWindow() const;
    frmFlyerList* flyerWindow() const;
    frmBirdInventory* birdWindow() const;
    frmRacefiles* raceFilesWindow() const;
    frmRaceform* raceReportWindow() const;
    frmRaceResults* raceResultsWindow() const;
    frmLoftsAndSites* loftsAndSitesWindow() const;
    // The race file chosen in the race file browser, for the race report.
    QString SelectedRaceFile;
    frmRestoreBackup* restoreWindow() const;
    frmImportFiles* importWindow() const;
    // The manual's window while it is open; null otherwise.
    frmHelp* helpWindow() const;
    // Status bar panel 1 to 12.
    QString panelText(int panel) const;

    void ShowClockStatus();

    QStatusBar* StatusBar1;
    std::array<QLabel*, 12> panels{};
    QWidget* background;
    QLabel* lblProgram;
    QLabel* lblCoName;
    QFrame* Line1;

    QMenu* file;
    QAction* mnuImportDOS;
    QAction* hyphen6;
    QAction* exit;
    QMenu* mnuAdmin;
    QAction* clubdata;
    QAction* FlyerData;
    QAction* BirdList;
    QAction* liberationdata;
    QAction* mnuLoftsAndSites;
    QMenu* mnuRaceData;
    QAction* mnuWinSpeed;
    QAction* hyphen7;
    QAction* mnuRaceReport;
    QAction* mnuDOSRaceData;
    QAction* mnuRaceResults;
    QMenu* options;
    QAction* configsetup;
    QAction* mnuCompactDatabase;
    QAction* mnuRepairDatabase;
    QAction* mnuRestoreBackup;
    QMenu* help;
    QAction* mnuHelp;
    QAction* mnuAbout;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void Form_Load();
    void Form_Resize();
    void Form_Click();
    void exit_Click();
    void configsetup_Click();
    void clubdata_Click();
    void liberationdata_Click();
    void FlyerData_Click();
    void BirdList_Click();
    void mnuDOSRaceData_Click();
    void mnuRaceReport_Click();
    void mnuRaceResults_Click();
    void mnuLoftsAndSites_Click();
    // Brings a result window up again, or creates and loads it (and drops it when the
    // load says there is nothing to show).
    template <class Window>
    void openResultWindow(QPointer<Window>& window, const std::function<Window*()>& make);
    void mnuImportDOS_Click();
    // The report window over SelectedRaceFile, in place of one already open.
    void openRaceReport();
    // Brings a loaded window up again, or creates and loads it.
    template <class Window>
    void openDataWindow(QPointer<Window>& window);
    // The transfers behind the data windows' clock buttons (send and receive, and the
    // flyer window's part in a receive), attached when the window is built.
    void attachTransfers(frmBirdInventory& window);
    void attachTransfers(frmLiberations& window);
    void attachTransfers(frmFlyerList& window);
    void attachTransfers(QWidget&) {}
    void mnuHelp_Click();
    void mnuAbout_Click();
    void mnuWinSpeed_Click();
    void mnuCompactDatabase_Click();
    void mnuRepairDatabase_Click();
    void mnuRestoreBackup_Click();
    // Runs a maintenance command with the main window's own connection put aside (a data
    // window's connections stay: the command refuses while one is open).
    bool runMaintenance(const std::function<bool()>& command);
    frmDataTrans& progressWindow();

    void centreOnScreen();
    void openStartupDatabase();
    void reportStartupError(int number, const QString& description);
    // Enables what has been built, less what needs the database when it is unusable.
    void refreshCommands();
    QRect screenRect() const;

    ProgramContext& ctx_;
    AdminContext admin_;
    frmConfig* config_ = nullptr;
    QPointer<frmClubData> clubWindow_;
    QPointer<frmLiberations> liberationWindow_;
    QPointer<frmFlyerList> flyerWindow_;
    QPointer<frmBirdInventory> birdWindow_;
    QPointer<frmRacefiles> raceFilesWindow_;
    QPointer<frmRestoreBackup> restoreWindow_;
    QPointer<frmRaceform> raceReportWindow_;
    QPointer<frmRaceResults> raceResultsWindow_;
    QPointer<frmLoftsAndSites> loftsWindow_;
    frmDataTrans* progress_ = nullptr;
    std::unique_ptr<ReceiveWindows> receive_;
    QPointer<frmImportFiles> importWindow_;
    QPointer<frmHelp> helpWindow_;
    QTimer* clockTimer_ = nullptr;
    QString helpFile_;
    bool databaseAvailable_ = true;
    int startupErrors_ = 0;
};

}  // namespace tarvel
