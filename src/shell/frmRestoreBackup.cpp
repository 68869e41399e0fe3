/*
 * Lists the backups found beside a database and restores the one picked through the Restore
 * callback supplied by the window's owner. The constructor only builds and wires the widgets;
 * Form_Load must run before anything is listed, and it fills backups_ and the list row for row, so
 * a list row index picks the matching backup. A restore that succeeds closes the window, which
 * then deletes itself; one that fails reloads the list and selects the same backup again by its
 * path.
 */
#include "frmRestoreBackup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvel {

frmRestoreBackup::frmRestoreBackup(const DatabaseFile& database, Restore restore, QWidget* parent)
    : QWidget(parent, Qt::Window), database_(database), restore_(std::move(restore)) {
    setObjectName(QStringLiteral("frmRestoreBackup"));
    setWindowTitle(QStringLiteral("Restore Backup"));
    // Closing deletes the window, so an owner holding it in a QPointer sees null afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    lblBackups = new QLabel(QStringLiteral("Backups of the database, newest first:"), this);
    lblBackups->setObjectName(QStringLiteral("lblBackups"));
    lstBackups = new QListWidget(this);
    lstBackups->setObjectName(QStringLiteral("lstBackups"));
    lblBackups->setBuddy(lstBackups);
    cmdRestore = new QPushButton(QStringLiteral("&Restore"), this);
    cmdRestore->setObjectName(QStringLiteral("cmdRestore"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRestore);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblBackups);
    layout->addWidget(lstBackups);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(cmdRestore, &QPushButton::clicked, this, &frmRestoreBackup::cmdRestore_Click);
    connect(lstBackups, &QListWidget::itemDoubleClicked, this, &frmRestoreBackup::cmdRestore_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

void frmRestoreBackup::Form_Load() {
    backups_ = listBackups(database_);
    lstBackups->clear();
    for (const DatabaseBackup& b : backups_) lstBackups->addItem(backupLine(b));
    const bool any = !backups_.isEmpty();
    // The placeholder row is not a backup; the list and the Restore button are disabled so it
    // cannot be picked.
    if (!any) lstBackups->addItem(QStringLiteral("No backups available"));
    lstBackups->setEnabled(any);
    cmdRestore->setEnabled(any);
    if (any) lstBackups->setCurrentRow(0);
}

void frmRestoreBackup::cmdRestore_Click() {
    const int row = lstBackups->currentRow();
    // currentRow is -1 with no selection, and with no backups the placeholder row 0 still fails
    // the check against backups_.size().
    if (row < 0 || row >= backups_.size()) return;
    // The path is copied first because Form_Load below replaces backups_.
    const QString picked = backups_.at(row).path;
    if (restore_(backups_.at(row))) {
        close();
        return;
    }
    // A failed restore may have made a backup of the database: the list is read again.
    Form_Load();
    // If the picked backup is no longer listed, the selection stays on row 0 as Form_Load left it.
    for (int i = 0; i < backups_.size(); ++i)
        if (backups_.at(i).path == picked) lstBackups->setCurrentRow(i);
}

}  // namespace tarvel
