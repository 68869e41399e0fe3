#pragma once
// The liberation window: the races the clock is told about before they are flown
// (number, month and day, place, type), kept in the orte table through its store. The
// window remembers the point last selected by its id, which Edit and Delete act on.
#include <functional>

#include "DataWindow.h"
#include "Records.h"
#include "TransferSite.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class frmLiberations final : public DataWindow, public TransferSite {
    Q_OBJECT
public:
    explicit frmLiberations(AdminContext& context, QWidget* parent = nullptr);
    bool Form_Load();
    // The clock transfer behind "Send to Tarvel"; without it the button stays disabled.
    void attachSend(std::function<void()> send);
    // Operations the transfer calls as well. While a point is being added or edited the
    // fill leaves the buttons as the mode set them.
    void FillOrteList();
    // The end of a send: the five fields empty, the window idle (Edit, Delete, Save and
    // Cancel disabled; Add New, End and, with points listed, Send enabled).
    void returnToIdle();
    using DataWindow::reportError;

    QLabel* Label2;
    QLineEdit* txtRaceNumber;
    QLabel* Label4;
    QLabel* Label3;
    QLineEdit* txtRaceDateMonth;
    QLabel* Label7;
    QLabel* Label6;
    QLineEdit* txtRaceDateDay;
    QLabel* Label5;
    QLineEdit* txtRaceName;
    QLineEdit* txtRaceType;
    QPushButton* cmdOrteAddNew;
    QPushButton* cmdOrteEdit;
    QPushButton* cmdOrteDelete;
    QPushButton* cmdOrteSave;
    QPushButton* cmdOrteCancel;
    QPushButton* cmdOrteEnd;
    QPushButton* cmdSendOrte;
    QLabel* Label1;
    QListWidget* lstOrteList;
    QLabel* lblOrteList;
    QLabel* lblWinSpeed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void refreshLists() override;

private:
    void cmdOrteAddNew_Click();
    void cmdOrteEdit_Click();
    void cmdOrteSave_Click();
    void cmdOrteCancel_Click();
    void cmdOrteDelete_Click();
    void lstOrteList_Click();

    void UpdateOrteSaveButton();
    void OrteAdd();
    void OrteEdit();
    // The month or day check on leaving the field; false when the field was reset.
    bool checkDatePart(QLineEdit* field);
    bool anyFieldEmpty() const;
    // The fields as stored (number zero-padded, date as month and day), as the point shown.
    LiberationPoint storedPoint() const;
    void selectRow(int row);
    void backToIdle();
    void clearFields();
    void setSendEnabled(bool enabled);

    std::function<void()> send_;
    // The point the fields show since the last selection; 0 for none.
    qint64 shownId_ = 0;
    // How many points the last fill listed.
    size_t listed_ = 0;
    bool filling_ = false;
    bool checkingDate_ = false;

public:
    // The send's view of the window: the points listed afresh when it begins, the
    // window idle when it ends.
    void transferBegins() override;
    void transferProgress(Step step) override;
    void transferEnds() override;
    void transferFailed(const DbError& error) override;
};

}  // namespace tarvel
