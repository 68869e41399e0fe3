#pragma once
// The data windows' shared pattern. Fields are disabled while idle; Add and Edit
// enable the fields and Save/Cancel and disable the browsing buttons; Save runs add
// or edit by the mode; an empty list shows one disabled placeholder entry; a deletion
// asks Yes/No with No as the default. The keys of a desktop program come with it: while a
// record is entered Enter saves it and Esc cancels it, while idle Esc ends the window, and
// a double click on a record edits it, each by clicking the window's own button so that
// the same checks and messages run. Each window keeps only what is its own: which extra
// controls change with the mode, its list lines and its stores.
#include <QList>
#include <QString>
#include <QStringList>
#include <QFont>
#include <QWidget>
#include <initializer_list>

#include "AdminContext.h"
#include "AdminDatabase.h"
#include "FailureReport.h"

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tarvel {

class DataWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Idle, Adding, Editing };
    Mode mode() const { return mode_; }
    bool adding() const { return mode_ == Mode::Adding; }
    bool editing() const { return mode_ == Mode::Editing; }
    // Reported unexpected failures since the count was last reset.
    int reportedErrors() const { return errorCount_; }

    // Fills list with lines, or with the single disabled placeholder when there are none.
    static void fillList(QListWidget* list, const QStringList& lines, const QString& placeholder);

protected:
    DataWindow(AdminContext& context, const char* objectName, const QString& caption,
               QWidget* parent);

    // The controls the pattern moves: the entry fields, Save and Cancel, and the
    // buttons that are disabled while a record is entered (Add, Edit, Delete, End...).
    void setPatternControls(QList<QWidget*> fields, QPushButton* save, QPushButton* cancel,
                            QList<QWidget*> browseButtons);
    // The buttons that Esc while idle and a double click on a line of records press.
    // Enter and Esc while a record is entered press Save and Cancel.
    void setKeyControls(QPushButton* end, QPushButton* edit, QListWidget* records);
    // Fields and Save/Cancel enabled, browsing buttons disabled.
    void beginEntry(Mode mode);
    // Back to idle: fields and Save/Cancel disabled; the window enables what browsing offers.
    void endEntry();
    static void setEnabled(std::initializer_list<QWidget*> widgets, bool enabled);

    // Controls carry the object names by which the rest of the program and the tests find them.
    QLabel* makeLabel(const char* name, const QString& caption, QWidget* buddy = nullptr);
    QLineEdit* makeEdit(const char* name, int maxLength);
    QPushButton* makeButton(const char* name, const QString& caption);
    QListWidget* makeList(const char* name);
    QGroupBox* makeFrame(const char* name, const QString& caption);
    // The list font: fixed pitch, so that columns line up under their headings.
    static QFont fixedPitchFont();

    // "Delete Record", Yes/No with No the default: true only for Yes.
    bool confirmDelete(const QString& question);
    // Missing input: the text with title "Error" and the critical-stop icon.
    void showInputError(const QString& text);
    // A message with the OK button and no title of its own.
    void showMessage(const QString& text);
    // The unexpected-failure report: description, " #:", number, ".", running count,
    // a line break and the notice.
    void reportError(const DbError& error);
    void resetErrorCount() { errorCount_ = 0; }
    // Opens the window's slots in order with the workspace name, and holds each one opened
    // until the window closes. A file that cannot be used at all gets the database
    // diagnosis, anything else the failure report.
    bool openSlots(QList<Slot> slotsToOpen, const QString& workspace);
    // Runs a database step; a failure is reported and false returned.
    bool succeeded(const DbError& error) {
        if (!error) return true;
        reportError(error);
        return false;
    }

    // Slots the window opened; closing the window releases them, and each closes (ignoring
    // failures) unless another open window still holds it.
    void closeSlotsOnEnd(QList<Slot> owned) { ownSlots_ = std::move(owned); }
    void closeEvent(QCloseEvent* event) override;
    // Sees the keys no field took for itself: a field with its own rule for Enter or Esc
    // consumes the key before it gets here.
    void keyPressEvent(QKeyEvent* event) override;

    // Reads the window's lists again and shows again the record it showed, when that is
    // still there: another PC sharing the club's database, or another window, may have
    // changed them. Run while idle when the window is activated again after another window
    // had it, and by F5.
    virtual void refreshLists() {}
    // The store's answer to a change of the record shown. A record that is gone (deleted
    // meanwhile by another PC or window) is said so, nothing is stored, the entry is cancelled
    // and the lists are read again; other failures get the failure report. True when stored.
    bool changeStored(const DbError& error);
    bool event(QEvent* event) override;

    AdminContext& ctx_;
    AdminDatabase& db_;
    Prompts& prompts_;

private:
    void saveByKey();

    QList<QWidget*> fields_;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QList<QWidget*> browseButtons_;
    QPushButton* end_ = nullptr;
    QPushButton* edit_ = nullptr;
    QList<Slot> ownSlots_;
    Mode mode_ = Mode::Idle;
    int errorCount_ = 0;
    bool leftForAnother_ = false;
};

}  // namespace tarvel
