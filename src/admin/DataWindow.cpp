/*
 * Base for the administration windows: it builds their named widgets and runs an entry mode in
 * which the registered fields, Save and Cancel are enabled and the browse buttons are disabled. It
 * maps Enter and Escape onto Save, Cancel or End. Controls are registered with setPatternControls
 * and setKeyControls before beginEntry and endEntry are used. refreshLists is called on the
 * Refresh key, when the window is activated again, and after a record vanished. Database slots
 * opened through openSlots are held for this window, and closeEvent releases those in ownSlots_.
 */
#include "DataWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <QFileInfo>

#include "FailureReport.h"
#include "frmDataTrans.h"
#include "Prompts.h"

namespace tarvel {

DataWindow::DataWindow(AdminContext& context, const char* objectName, const QString& caption,
                       QWidget* parent)
    : QWidget(parent, Qt::Window),
      ctx_(context),
      db_(context.database),
      prompts_(context.prompts) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    // Qt deletes the window once it is closed, so no pointer to it may be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
}

void DataWindow::fillList(QListWidget* list, const QStringList& lines, const QString& placeholder) {
    list->clear();
    // An empty list shows only the placeholder and is disabled, so the placeholder cannot be
    // selected as a record; filling it with lines enables it again.
    if (lines.isEmpty()) {
        list->addItem(placeholder);
        list->setEnabled(false);
        return;
    }
    list->addItems(lines);
    list->setEnabled(true);
}

void DataWindow::setPatternControls(QList<QWidget*> fields, QPushButton* save, QPushButton* cancel,
                                    QList<QWidget*> browseButtons) {
    fields_ = std::move(fields);
    // beginEntry and endEntry use save_ and cancel_ without checking them, so setPatternControls
    // must run first.
    save_ = save;
    cancel_ = cancel;
    browseButtons_ = std::move(browseButtons);
}

void DataWindow::setKeyControls(QPushButton* end, QPushButton* edit, QListWidget* records) {
    end_ = end;
    edit_ = edit;
    // The first click of the two has selected the record, as a click on the list does.
    connect(records, &QListWidget::itemDoubleClicked, this, [this] {
        // A double-click edits only from idle, and it does so through the Edit button, so the edit
        // runs exactly as a click on Edit would; during entry a double-click does nothing.
        if (mode_ == Mode::Idle) edit_->click();
    });
}

void DataWindow::keyPressEvent(QKeyEvent* event) {
    // Keys held with Ctrl, Alt or Meta are left to the default handling.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool enter = plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    const bool escape = plain && event->key() == Qt::Key_Escape;
    // A button with the focus is the one Enter presses, as everywhere on the desktop.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); enter && button) {
        button->click();
        return;
    }
    // During entry, Enter saves and Escape cancels; in idle, Escape presses End. Each key acts
    // only once its button has been registered.
    if (save_ && mode_ != Mode::Idle && enter) {
        saveByKey();
        return;
    }
    if (save_ && mode_ != Mode::Idle && escape) {
        cancel_->click();
        return;
    }
    if (end_ && mode_ == Mode::Idle && escape) {
        end_->click();
        return;
    }
    // Refresh rereads the lists only in idle, so an entry in progress keeps its record.
    if (mode_ == Mode::Idle && event->matches(QKeySequence::Refresh)) {
        refreshLists();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DataWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // Deactivation is remembered, so that activation rereads the lists only after the window
        // has lost its turn.
        leftForAnother_ = true;
    } else if (event->type() == QEvent::WindowActivate && leftForAnother_) {
        leftForAnother_ = false;
        // Once the work that gave the window back its turn (a question, a transfer) is done:
        // a list read again in the middle of it would change what it works on.
        QTimer::singleShot(0, this, [this] {
            // The reread is skipped while an entry is open, a modal dialog is up or a transfer
            // window is visible; it is not retried, so the next return to the window is the next
            // chance.
            if (mode_ != Mode::Idle || QApplication::activeModalWidget()) return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmDataTrans*>(w) && w->isVisible()) return;
            refreshLists();
        });
    }
    return QWidget::event(event);
}

bool DataWindow::changeStored(const DbError& error) {
    // Any error other than a vanished row goes to succeeded; kNoCurrentRow means the row was
    // deleted elsewhere, and it is reported here in plain words instead of as a database failure.
    if (error.number != kNoCurrentRow) return succeeded(error);
    showMessage(QStringLiteral("This record was deleted meanwhile, on another PC or in another "
                               "window. Nothing was stored."));
    // Cancel takes the window back to idle by its own rules.
    if (cancel_ && mode_ != Mode::Idle) cancel_->click();
    refreshLists();
    // The lists are reread so the deleted record disappears, and false tells the caller that
    // nothing was stored.
    return false;
}

void DataWindow::saveByKey() {
    // The field is left first, as a click on Save leaves it, so that its own checks and
    // clean-ups run; a field that takes the focus back has said why, and nothing is saved.
    if (focusWidget() != save_) save_->setFocus(Qt::OtherFocusReason);
    if (focusWidget() == save_) save_->click();
}

void DataWindow::beginEntry(Mode mode) {
    mode_ = mode;
    for (QWidget* w : fields_) w->setEnabled(true);
    // Browse buttons are disabled during entry so the record under edit cannot change; endEntry
    // does not touch them.
    for (QWidget* w : browseButtons_) w->setEnabled(false);
    save_->setEnabled(true);
    cancel_->setEnabled(true);
}

void DataWindow::endEntry() {
    mode_ = Mode::Idle;
    for (QWidget* w : fields_) w->setEnabled(false);
    save_->setEnabled(false);
    cancel_->setEnabled(false);
}

void DataWindow::setEnabled(std::initializer_list<QWidget*> widgets, bool enabled) {
    for (QWidget* w : widgets) w->setEnabled(enabled);
}

QLabel* DataWindow::makeLabel(const char* name, const QString& caption, QWidget* buddy) {
    auto* l = new QLabel(caption, this);
    l->setObjectName(QString::fromLatin1(name));
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLineEdit* DataWindow::makeEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QPushButton* DataWindow::makeButton(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Auto-default is off, so focusing a button does not make it the default and Enter stays with
    // keyPressEvent.
    b->setAutoDefault(false);
    return b;
}

QListWidget* DataWindow::makeList(const char* name) {
    auto* l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    // Lists use a fixed-pitch font because the line layouts and ColumnHeading count columns by
    // character width.
    l->setFont(fixedPitchFont());
    return l;
}

QGroupBox* DataWindow::makeFrame(const char* name, const QString& caption) {
    auto* f = new QGroupBox(caption, this);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

QFont DataWindow::fixedPitchFont() {
    QFont font(QStringLiteral("Courier New"));
    // If Courier New is missing, the style hint and fixed-pitch flag let font matching choose
    // another monospaced font.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

bool DataWindow::confirmDelete(const QString& question) {
    // The question offers Yes and No, with No given as the default answer; only Yes returns true.
    return prompts_.ask(Prompt{question, QStringLiteral("Delete Record"), PromptIcon::Question,
                               PromptButtons::YesNo, PromptAnswer::No, false}) ==
           PromptAnswer::Yes;
}

void DataWindow::showInputError(const QString& text) {
    prompts_.message(text, QStringLiteral("Error"), PromptIcon::Critical);
}

void DataWindow::showMessage(const QString& text) { prompts_.message(text); }

void DataWindow::reportError(const DbError& error) {
    // errorCount_ counts the reports over the window's life, and each report's text includes the
    // count.
    ++errorCount_;
    prompts_.message(failureReportText(error, errorCount_));
}

bool DataWindow::openSlots(QList<Slot> slotsToOpen, const QString& workspace) {
    for (Slot slot : slotsToOpen) {
        // Slots open in the given order, and each opened slot is held for this window.
        const DbError e = db_.OpenAdminDatabase(slot, workspace);
        if (!e) {
            db_.holdSlot(slot, this);
            continue;
        }
        // A failure that has an on-open diagnosis gets the unavailable-database report with the
        // database's folder; any other failure gets the general report. Either way the loop stops
        // with false, and slots opened before it stay open and held.
        if (getsDatabaseDiagnosis(e, Diagnosed::OnOpen))
            ReportDatabaseUnavailable(prompts_, e.number,
                                      QFileInfo(db_.DatabasePath).absolutePath());
        else
            reportError(e);
        return false;
    }
    return true;
}

void DataWindow::closeEvent(QCloseEvent* event) {
    // Releases each slot in ownSlots_ for this window before the close goes on.
    for (Slot slot : ownSlots_) db_.releaseSlot(slot, this);
    QWidget::closeEvent(event);
}

}  // namespace tarvel
