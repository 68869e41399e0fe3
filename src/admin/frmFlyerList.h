#pragma once
// The flyer window: lists the flyers by name, filters them by the beginning of the
// name, shows the chosen flyer with his club, adds, edits and deletes a flyer (with all
// of his birds). Flyer names are unique without regard to letter case, since every
// other window finds a flyer by name.
//
// The flyer shown is remembered by his FlyerID, and each listed flyer by his: Edit and
// Delete act on the flyer the user sees, whatever other windows do meanwhile.
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "DataWindow.h"
#include "Records.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class frmFlyerList final : public DataWindow {
    Q_OBJECT
  public:
    explicit frmFlyerList(AdminContext& context, QWidget* parent = nullptr);
    // Runs the window's load; false when the database could not be opened.
    bool Form_Load();

    // Fills cboClubList from the clubs table: "<ClubID> <ClubName>" per club, or the
    // single item "No Clubs Listed" with the box disabled; the first item is shown.
    // Failures are returned to the caller.
    DbError FillClubCombo();

    // The rest of an inventory receive whose owner is stored here as a new flyer.
    // When ReceiveAddsFlyer is set and a continuation is attached, storing the new
    // flyer hands his name to it, clears the flag and closes this window. Without
    // one, a new flyer is stored and shown as any other.
    void attachReceiveContinuation(std::function<void(const QString& flyerName)> continuation);

    QLabel* lblFlyerName;
    QLineEdit* txtFlyerName;
    QLabel* lblFlyerAddress;
    QLineEdit* txtFlyerAddress;
    QLabel* lblFlyerCity;
    QLineEdit* txtFlyerCity;
    QLabel* lblFlyerPhone;
    QLineEdit* txtFlyerPhone;
    QLabel* lblFlyerEmail;
    QLineEdit* txtFlyerEmail;
    QLabel* lblFlyerLongitude;
    QLineEdit* txtFlyerLongitude;
    QLabel* lblFlyerLatitude;
    QLineEdit* txtFlyerLatitude;
    QLabel* Label1;
    QComboBox* cboClubList;
    QPushButton* cmdFlyerAddNew;
    QPushButton* cmdFlyerSave;
    QPushButton* cmdFlyerEdit;
    QPushButton* cmdFlyerCancel;
    QPushButton* cmdFlyerErase;
    QPushButton* cmdFlyerEnd;
    QGroupBox* Frame1;
    QListWidget* lstFlyerList;
    QLabel* lblflyerlistCount;
    QLabel* lblSearch;
    QLineEdit* txtSearch;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshLists() override;

  private:
    void cmdFlyerAddNew_Click();
    void cmdFlyerEdit_Click();
    void cmdFlyerSave_Click();
    void cmdFlyerCancel_Click();
    void cmdFlyerErase_Click();
    void lstFlyerList_Click();
    void txtSearch_Change();

    void FillFlyerList();
    void add();
    void edit_entry();
    // Stores the fields as a new flyer (id 0) or over flyer id, unless another flyer has
    // the name (then the message); the flyer's id, 0 when nothing was stored.
    qint64 storeFlyer(qint64 id);
    // Back to idle with the stored flyer shown.
    void showStored(qint64 flyerId);

    // The clubs as box items, their number in listed; the box's enabled state and text
    // are left alone.
    DbError fillClubItems(int* listed = nullptr);
    // Shows "<ClubID> <ClubName>" in the box, refilling it when the club joined or was
    // renamed since the box was filled.
    void showClub(qint64 clubId, const QString& clubName);
    // A flyer whose club no longer exists joins the first club; false when there is none.
    bool mendMissingClub(qint64 flyerId);
    // The seven fields as stored, with the club of the box, as flyer id.
    Flyer enteredFlyer(qint64 id) const;
    // The cleaned name back in its field; false (with the message) when nothing is left.
    bool nameEntered();
    // The slots opened afresh before a write, so that a file made read-only or removed
    // since the window loaded gets its diagnosis and nothing is written.
    bool reopenSlots();
    // The flyers slot, opened again quietly when a failed re-open left it closed.
    bool flyersSlotReady();
    // A failed store: the database diagnosis for a file that cannot be used, the
    // failure report otherwise.
    void reportStoreError(const DbError& error);
    // Shows the flyer of that id, if he is listed.
    void selectFlyer(qint64 flyerId);
    void selectRow(int row);
    // The id of the selected list line; 0 when none is selected.
    qint64 selectedId() const;
    // The seven fields, each with the column it shows, in tab order.
    using Fields = std::array<std::pair<QLineEdit*, QString Flyer::*>, 7>;
    Fields fields() const;
    void clearFields();
    // Empties the search field without running its change handler.
    void clearSearch();
    void backToIdle();

    std::function<void(const QString&)> continueReceive_;
    qint64 shownFlyerId_ = 0;  // 0: no flyer shown
    std::vector<qint64> listedIds_;  // the FlyerID of each list line
    int flyersListed_ = 0;
    bool filling_ = false;

  public:
    // The receive's part in this window: the memory module's owner entered as a new
    // flyer. An entry under way gives way to him, and the window loads afresh.
    enum class OwnerEntry {
        Failed,      // the window cannot load or cannot add (it has said why)
        Stored,      // one club is listed: he was stored in it
        Refused,     // one club is listed but the store was refused (it has said why):
                     // he stays entered for the user to save
        ChooseClub,  // several clubs: he stays entered for the user to choose his club
    };
    OwnerEntry addOwnerAsFlyer(const QString& name);
  signals:
    // Cancel was pressed on an entry, once an owner has been entered here.
    void entryCancelled();
};

}  // namespace tarvel
