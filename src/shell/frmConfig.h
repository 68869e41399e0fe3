#pragma once
// The set-up window. Its fields are the program's current settings: it is
// created hidden at start-up and stays loaded, and other windows read the
// values through currentSettings().
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvel {

struct DatabaseAddress;

class Prompts;
class SerialPort;
class SettingsStore;

struct ConfigSettings {
    QString NationalOrg;
    QString Concourse;
    QString Combine;
    QString CombineName;
    QString ComPort;
};

class frmConfig final : public QWidget {
    Q_OBJECT
public:
    frmConfig(SettingsStore& settings, SerialPort& port, Prompts& prompts,
              QWidget* parent = nullptr);

    // Fields into the controls, port number into the serial port, and the
    // main window caption (through captionChanged).
    void LoadSettings();
    // Writes the five settings in their stored forms, all or none, and sets the
    // main window caption from what was stored. False (after its message, with
    // the store's reason) when the store cannot be written.
    bool SaveSettings();

    // The values as the fields show them.
    ConfigSettings currentSettings() const;
    // Shown under the fields, so that a user with more than one knows which one he works on.
    void setDatabaseFile(const QString& path);
    // The club's server in use instead, named without any password.
    void setDatabaseServer(const DatabaseAddress& server);

    static const QStringList& organisationCodes();
    static QString mainCaption(const QString& concourse, const QString& combine);
    // What SaveSettings writes for the given field texts.
    static ConfigSettings storedForm(const ConfigSettings& fields);
    // The message when the settings cannot be written, with the store's reason.
    static QString writeFailureText(const QString& reason);

    QLabel* Label1;
    QComboBox* Combo1;
    QLabel* Label2;
    QLineEdit* concrs;
    QLabel* combine;
    QLineEdit* combn;
    QLabel* Label3;
    QLineEdit* cmbname;
    QLabel* Label4;
    QLineEdit* txtComPort;
    QLabel* lblDevice;
    QCheckBox* chkTrace;
    QLabel* lblDatabase;
    QPushButton* cmdFindClock;
    QPushButton* save_config;

signals:
    void captionChanged(const QString& caption);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void save_config_Click();
    void txtComPort_Change();
    void cmdFindClock_Click();
    void chkTrace_Click(bool on);
    // The stored values into the fields, leaving the port alone.
    void loadFields();
    bool applyPortNumber();

    SettingsStore& settings_;
    SerialPort& port_;
    Prompts& prompts_;
};

}  // namespace tarvel
