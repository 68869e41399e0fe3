#pragma once
// The bird inventory window: pick a flyer, see his birds as fixed-width lines, add, edit
// or delete birds one at a time or delete a selection. The window keeps the ids of the
// flyers and birds its lists show and works through the bird store, whose add and edit
// test the band key (unique across all flyers) in the transaction that stores it. The
// transfer buttons belong to a higher subsystem, which attaches their work when the shell
// builds the window.
#include <functional>
#include <optional>

#include "AdminLists.h"
#include "DataWindow.h"
#include "TransferSite.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tarvel {

class frmBirdInventory final : public DataWindow, public TransferSite {
    Q_OBJECT
public:
    explicit frmBirdInventory(AdminContext& context, QWidget* parent = nullptr);
    // Runs the window's load; false when the database could not be opened.
    bool Form_Load();
    // The transfers behind "Send Birds" and "Receive Birds"; without one its button
    // stays disabled.
    void attachSend(std::function<void()> send);
    void attachReceive(std::function<void()> receive);

    // Operations the transfers call as well.
    void FillBirdFlyerList();
    void FillNatOrgList();
    void FillColourList();
    void UpdateSaveButton();
    void lstBIFlyerList_Click();
    void lstPigeonList_Click();
    void AddBird();
    void editbird();
    using DataWindow::reportError;

    QString LastSavedKey;
    int PositionFromEnd = 0;
    // The flyer chosen in the flyer list; 0 when none is.
    qint64 currentFlyerId() const { return flyerId_; }

    QGroupBox* Frame1;
    QLabel* lblBISearch;
    QLineEdit* txtBISearch;
    QListWidget* lstBIFlyerList;
    QLabel* lblBIFlyerListCount;
    QGroupBox* Frame3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* lstPigeonList;
    QLabel* lblPigeonList;
    QCheckBox* chkSendOnlySelectBirds;
    QPushButton* cmdSendBirds;
    QPushButton* cmdReceiveBirds;
    QGroupBox* Frame2;
    QLabel* lblOrg;
    QComboBox* cmbOrg;
    QLabel* lblYear;
    QLineEdit* txtYear;
    QLabel* lblClub;
    QLineEdit* txtClub;
    QLabel* lblNumber;
    QLineEdit* txtIdNumber;
    QLabel* lblColor;
    QComboBox* cmbColor;
    QRadioButton* optCock;
    QRadioButton* optHen;
    QPushButton* cmdBirdAddNew;
    QPushButton* cmdBirdEdit;
    QPushButton* cmdBirdSave;
    QPushButton* cmdBirdCancel;
    QPushButton* cmdBirdDelete;
    QPushButton* cmdBirdEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshLists() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cmdBirdAddNew_Click();
    void cmdBirdEdit_Click();
    void cmdBirdSave_Click();
    void cmdBirdCancel_Click();
    void cmdBirdDelete_Click();
    void txtBISearch_Change();

    // Add New's proposal; afterRefusal keeps the typed band and proposes its next number.
    void startAdding(bool afterRefusal);
    // The leave rules of the organisation and the year; false (message shown, focus
    // back in the field) when the text is refused.
    bool cmbOrg_Check();
    bool txtYear_Check();
    void leaveField(QWidget* field);
    bool anyBandTextEmpty() const;
    void clearBandTexts();
    // The bird the fields describe, in stored form; nullopt (with the message, the focus in
    // the colour box) when the colour text names no colour.
    std::optional<Bird> fieldsAsStored();
    // The id of the bird or flyer on a list row; 0 for none (a placeholder line).
    static qint64 idAt(const std::vector<qint64>& ids, int row);
    // After a store: the lists again, the stored bird selected and shown.
    void refreshAfterStore();
    void selectBird(int row);
    void setSendEnabled(bool enabled);
    void setColourPosition(int code);
    // The headings over the bird list's columns, in the list's font and frame.
    void alignHeadings();

    QHBoxLayout* headings_ = nullptr;
    std::function<void()> send_;
    std::function<void()> receive_;
    bool databaseOpen_ = false;
    bool filling_ = false;
    bool checking_ = false;
    // The ids behind the lines of the flyer list and the bird list, row for row.
    std::vector<qint64> flyerIds_;
    std::vector<qint64> birdIds_;
    qint64 flyerId_ = 0;
    bool flyerHasBirds_ = false;
    // The bird shown: the one Edit replaces and a single Delete removes; 0 when none is.
    qint64 shownId_ = 0;
    qint64 editedId_ = 0;
    // The bird stored last, selected again in the refreshed list.
    qint64 savedId_ = 0;

public:
    // The send's view of the window: the flyer chosen, the birds selected when only
    // those are to go, and the window's lists and buttons along the way.
    SendChoice sendChoice() const override;
    void transferProgress(Step step) override;
    void transferEnds() override;
    void transferFailed(const DbError& error) override;
    // The receive's: after the flyers were listed again, or the chosen flyer's birds
    // (the receive may have changed them), the listed flyer of that name is chosen and
    // his birds shown.
    enum class Relist { Flyers, ChosenFlyersBirds };
    void showFlyer(const QString& name, Relist relist);
};

}  // namespace tarvel
