#pragma once
// The club window: lists the clubs, filters them by the beginning of the name, adds a
// club and renames one. Clubs are never deleted.
//
// The club shown is remembered by its ClubID, and each listed club by his: a rename goes
// to the club the user sees, whatever other windows and the transfers do meanwhile.
#include <vector>

#include "DataWindow.h"
#include "Records.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class frmClubData final : public DataWindow {
    Q_OBJECT
public:
    explicit frmClubData(AdminContext& context, QWidget* parent = nullptr);
    // Runs the window's load; false when the database could not be opened.
    bool Form_Load();

    QGroupBox* Frame2;
    QLabel* lblClubID;
    QLineEdit* txtClubID;
    QLabel* lblClubName;
    QLineEdit* txtClubName;
    QPushButton* cmdClubAddNew;
    QPushButton* cmdClubSave;
    QPushButton* cmdClubEdit;
    QPushButton* cmdClubCancel;
    QPushButton* cmdClubDelete;
    QPushButton* cmdClubEnd;
    QGroupBox* Frame1;
    QListWidget* lstClubList;
    QLabel* lblClubList;
    QLabel* lblClubSearch;
    QLineEdit* txtClubSearch;
    QLabel* lblClubLabel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshLists() override;

private:
    void cmdClubAddNew_Click();
    void cmdClubEdit_Click();
    void cmdClubSave_Click();
    void cmdClubCancel_Click();
    void lstClubList_Click();
    void txtClubSearch_Change();

    // Lists the clubs the search finds into clubs; their number.
    int ClubCountRecords(std::vector<Club>& clubs);
    void clublistrecords();
    void clubadd();
    void clubedit();
    bool nameEntered();
    void selectRow(int row);
    void showIdle();

    // Set while the list is filled or selected by the window itself.
    bool filling_ = false;
    qint64 shownClubId_ = 0;  // 0: no club shown
    std::vector<qint64> listedIds_;  // the ClubID of each list line

public:
    // Starts adding a club as Add New does, unless one is being added already or Add
    // New is not offered.
    void startAddingClub();
};

}  // namespace tarvel
