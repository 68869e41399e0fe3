#pragma once
// The import window: the user picks a club file of the older DOS program, sees which of its
// flyers are in the database already, chooses the club the new ones join, and imports them
// with their birds. The folder chooser stands for the drive and folder lists. What lies
// beyond the administration windows (the club window, the set-up window, the database's
// backup copy) the shell attaches through the hooks below.
#include <QStringList>
#include <functional>
#include <vector>

#include "DataWindow.h"
#include "DosImport.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class frmImportFiles final : public DataWindow {
    Q_OBJECT
public:
    explicit frmImportFiles(AdminContext& context, QWidget* parent = nullptr);
    // Runs the window's load; false when there is nothing to import into (no club, no database).
    bool Form_Load();

    // Opens the club window and starts adding a club there.
    std::function<void()> startAddingClub;
    // Puts concourse and combine into the set-up window's fields and presses its "Save".
    std::function<void(const QString& concourse, const QString& combine)> updateConfiguration;
    // The database's backup copy before an import writes (DosImportJob::backupBeforeImport).
    std::function<bool()> backupBeforeImport;
    // The folder searched when the window loads: the race data folder.
    QString startFolder;

    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Dir1;
    QLineEdit* txtFolder;
    QLabel* Label4;
    QListWidget* lstAdminFiles;
    QLabel* Label1;
    QLabel* Label5;
    QLabel* Label6;
    QListWidget* lstImportFlyers;
    QLabel* Label7;
    QLabel* Label8;
    QListWidget* lstClubs;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QPushButton* cmdSend;
    QPushButton* cmdCancel;
    QLabel* lblImportSummary;

    // The folder whose club files are listed.
    QString folder() const { return folder_; }

private:
    void Dir1_Click();
    void Dir1_Change(const QString& folder);
    void lstAdminFiles_Click();
    void cmdSend_Click();
    // Fills lstAdminFiles from the folder; returns the number of club files.
    int listClubFiles();
    qint64 chosenClubId() const;

    QString folder_;
    QStringList files_;  // File1: the club files of folder_, in list order
    // The chosen file's records, its folder (the bird files lie beside it) and name.
    std::vector<DosFlyerRecord> records_;
    QString recordsFolder_;
    QString recordsFile_;
    int newFlyers_ = 0;
};

}  // namespace tarvel
