#pragma once
// "Restore Backup…": the backups of the database, newest first; the one picked is restored
// after a question (RestoreBackup).
#include <QList>
#include <QWidget>
#include <functional>

#include "DatabaseBackups.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace tarvel {

class frmRestoreBackup final : public QWidget {
    Q_OBJECT
  public:
    // restore runs the restore of one backup; true when it was restored.
    using Restore = std::function<bool(const DatabaseBackup&)>;
    frmRestoreBackup(const DatabaseFile& database, Restore restore, QWidget* parent = nullptr);

    // Fills the list from the backups now beside the database.
    void Form_Load();

    QLabel* lblBackups;
    QListWidget* lstBackups;
    QPushButton* cmdRestore;
    QPushButton* cmdCancel;

  private:
    void cmdRestore_Click();

    DatabaseFile database_;
    Restore restore_;
    QList<DatabaseBackup> backups_;
};

}  // namespace tarvel
