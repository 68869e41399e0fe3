#pragma once
// The race file browser: the race files of the race data folder, training
// files marked " T"; a click chooses the file for the race report.
#include <QListWidget>
#include <QWidget>

class QComboBox;
class QLabel;

namespace tarvel {

// A folder list: ".." and the subfolders of the current folder; activating
// one moves there.
class FolderList final : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& path);

signals:
    void pathChanged(const QString& path);

private:
    QString path_;
};

class frmRacefiles final : public QWidget {
    Q_OBJECT
public:
    // selectedRaceFile is the program's SelectedRaceFile: set by a click here,
    // read by the report window.
    frmRacefiles(QString& selectedRaceFile, const QString& raceFolder, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Click();
    void Drive1_Change();
    void Dir1_Change();
    void List1_Click(QListWidgetItem* item);
    // Lists File1's folder as it is now; also when the window is brought back,
    // since race files may have been saved there meanwhile.
    void buildList();

    // File1's folder, ending in a separator.
    QString fileFolder() const;

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* List1;
    QLabel* Label3;
    QListWidget* File1;
    QComboBox* Drive1;
    FolderList* Dir1;

signals:
    // The file chosen for the race report.
    void raceFileChosen(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString& selectedRaceFile_;
    const QString raceFolder_;
    QString fileFolder_;
    bool placed_ = false;
};

}  // namespace tarvel
