/*
 * Builds the set-up window's controls and moves the five settings between the settings store, the
 * fields and the serial port. LoadSettings reads the store into the fields, gives the port its
 * number only while the port is closed, and then emits the caption. SaveSettings converts the
 * fields with storedForm and writes all five in one call before it emits the caption. Save stores
 * the fields, closes the port, reloads the fields and applies the port number, and hides the
 * window only when the number is accepted. Find Clock and the trace box act on the port and the
 * store directly, outside Save.
 */
#include "frmConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ClockSearch.h"
#include "DatabaseAddress.h"
#include "FieldRules.h"
#include "PortNames.h"
#include "Prompts.h"
#include "SerialPort.h"
#include "SettingsStore.h"
#include "TextConversions.h"
#include "TracingPort.h"

namespace tarvel {

namespace {

// Settings section that holds every value of this window, the trace flag included.
const QString kGroup = QStringLiteral("Config");
// Must be one of organisationCodes() for loadFields' fallback to select anything; otherwise
// findText gives -1 and the list shows no choice.
const QString kDefaultOrg = QStringLiteral("AU");

// Keys allowed in the concourse and combine codes: ASCII letters, whatever isDigitKey accepts, and
// underscore; accented letters are refused.
bool isWordKey(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || isDigitKey(c) || c == u'_';
}

}  // namespace

frmConfig::frmConfig(SettingsStore& settings, SerialPort& port, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings), port_(port), prompts_(prompts) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configuration/Set-Up"));

    // Labels and edits are parented to the window, so Qt deletes them with it, and each gets the
    // object name of its member.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        selectAllOnFocus(e);
        return e;
    };

    Label1 = label("Label1", QStringLiteral("National Organization"));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    // Typing would pick an entry by its letters; only the list may choose (a blank opens it).
    acceptKeys(Combo1, [](QChar c) { return c == u' '; });
    Label2 = label("Label2", QStringLiteral("Concourse"));
    concrs = edit("concrs");
    acceptKeys(concrs, isWordKey);
    combine = label("combine", QStringLiteral("Combine"));
    combn = edit("combn");
    acceptKeys(combn, isWordKey);
    Label3 = label("Label3", QStringLiteral("Combine Name"));
    cmbname = edit("cmbname");
    Label4 = label("Label4", QStringLiteral("Com Port"));
    txtComPort = edit("txtComPort");
    acceptKeys(txtComPort, isDigitKey);
    lblDevice = label("lblDevice", QString());
    chkTrace = new QCheckBox(QStringLiteral("&Trace the clock's bytes for support"), this);
    chkTrace->setObjectName(QStringLiteral("chkTrace"));
    chkTrace->setToolTip(QStringLiteral("Every byte sent to and received from the clock is added to ") +
                         programTraceFile());
    lblDatabase = label("lblDatabase", QString());
    lblDatabase->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cmdFindClock = new QPushButton(QStringLiteral("&Find Clock"), this);
    cmdFindClock->setObjectName(QStringLiteral("cmdFindClock"));
    cmdFindClock->setToolTip(QStringLiteral("Ask every serial port for the clock and put the port that answers in Com Port"));
    save_config = new QPushButton(QStringLiteral("Save"), this);
    save_config->setObjectName(QStringLiteral("save_config"));
    save_config->setDefault(true);

    Label1->setBuddy(Combo1);
    Label2->setBuddy(concrs);
    combine->setBuddy(combn);
    Label3->setBuddy(cmbname);
    Label4->setBuddy(txtComPort);
    setFieldTips({
        {Combo1, QStringLiteral("National organisation that new bird bands get: choose it "
                                "from the list.")},
        {concrs, QStringLiteral("Concourse code: 4 letters, digits or underscores, kept in "
                                "capitals; a shorter code is filled with 0, so 12 is kept as "
                                "1200.")},
        {combn, QStringLiteral("Combine code: 2 letters, digits or underscores, kept in "
                               "capitals; a shorter code is filled with 0, so 5 is kept as 50.")},
        {cmbname, QStringLiteral("Combine name: the first 20 characters are kept; an empty "
                                 "name is kept as Default.")},
        {txtComPort, QStringLiteral("Number of the serial port the clock is connected to: "
                                    "digits only.")},
    });

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(12);
    // Only the field column stretches, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    int row = 0;
    // One label and field pair per row; after them the device label sits in the field column under
    // Com Port, and the trace box and database line span both columns.
    for (auto [l, w] : {std::pair<QLabel*, QWidget*>{Label1, Combo1}, {Label2, concrs},
                        {combine, combn}, {Label3, cmbname}, {Label4, txtComPort}}) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        ++row;
    }
    grid->addWidget(lblDevice, row++, 1);
    grid->addWidget(chkTrace, row++, 0, 1, 2);
    grid->addWidget(lblDatabase, row++, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdFindClock);
    buttons->addStretch();
    buttons->addWidget(save_config);
    grid->addLayout(buttons, row, 0, 1, 2);
    // About 16 widths of "M", roughly the 20 characters a combine name keeps.
    cmbname->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);

    // The list is filled before any load, so loadFields' findText has entries to match.
    Combo1->addItems(organisationCodes());
    connect(save_config, &QPushButton::clicked, this, &frmConfig::save_config_Click);
    connect(txtComPort, &QLineEdit::textChanged, this, &frmConfig::txtComPort_Change);
    connect(cmdFindClock, &QPushButton::clicked, this, &frmConfig::cmdFindClock_Click);
    connect(chkTrace, &QCheckBox::clicked, this, &frmConfig::chkTrace_Click);
    // Fills the device label once before any number is loaded; the empty field counts as port 0
    // through toInt.
    txtComPort_Change();
}

// Built once, on the first call, from two-character slices of one string: 14 characters give seven
// codes, the first being "AU".
const QStringList& frmConfig::organisationCodes() {
    static const QStringList codes = [] {
        const QString all = QStringLiteral("AUCACUIFMXNPUS");
        QStringList out;
        for (int i = 0; i < all.size(); i += 2) out << all.mid(i, 2);
        return out;
    }();
    return codes;
}

// Example: "ab12" and "c" give "Tarvel", five blanks, then "Concourse = AB12 Combine = C".
QString frmConfig::mainCaption(const QString& concourse, const QString& combine) {
    return QStringLiteral("Tarvel") + QString(5, QLatin1Char(' ')) + QStringLiteral("Concourse = ") +
           concourse.toUpper() + QStringLiteral(" Combine = ") + combine.toUpper();
}

// Example: reason "x" gives "Error x. Cannot write configuration settings."
QString frmConfig::writeFailureText(const QString& reason) {
    return QStringLiteral("Error ") + reason + QStringLiteral(". ") +
           QStringLiteral("Cannot write configuration settings.");
}

// Only the codes and the name change; organisation and port pass through as typed. Following the
// field tips, concourse "12" is upper-cased and filled with "0" to "1200", and an empty combine
// name becomes "Default" filled with blanks to 20 characters.
ConfigSettings frmConfig::storedForm(const ConfigSettings& f) {
    const QString zero = QStringLiteral("0");
    const QString blank = QStringLiteral(" ");
    ConfigSettings s;
    s.NationalOrg = f.NationalOrg;
    s.Concourse = PadText(f.Concourse.toUpper(), 4, zero, true);
    s.Combine = PadText(f.Combine.toUpper(), 2, zero, true);
    s.CombineName = PadText(f.CombineName.isEmpty() ? QStringLiteral("Default") : f.CombineName,
                            20, blank, true);
    s.ComPort = f.ComPort;
    return s;
}

ConfigSettings frmConfig::currentSettings() const {
    // Same order as ConfigSettings' members: organisation, concourse, combine, name, port.
    return {Combo1->currentText(), concrs->text(), combn->text(), cmbname->text(),
            txtComPort->text()};
}

void frmConfig::loadFields() {
    // A hand-edited value that is no organisation code falls back to the default
    // rather than leaving the list without a choice.
    const QString org = settings_.value(kGroup, QStringLiteral("NationalOrg"), kDefaultOrg).trimmed();
    // MatchFixedString compares without regard to case, so a stored "au" still selects "AU".
    int index = Combo1->findText(org, Qt::MatchFixedString);
    if (index < 0) index = Combo1->findText(kDefaultOrg);
    Combo1->setCurrentIndex(index);
    combn->setText(settings_.value(kGroup, QStringLiteral("Combine"), QStringLiteral("00")));
    concrs->setText(settings_.value(kGroup, QStringLiteral("Concourse"), QStringLiteral("0000")));
    cmbname->setText(settings_.value(kGroup, QStringLiteral("CombineName"), QStringLiteral("Default")));
    txtComPort->setText(settings_.value(kGroup, QStringLiteral("Comports"), QStringLiteral("1")));
    // Only "1", after trimming, checks the box; any other stored text leaves it unchecked.
    chkTrace->setChecked(settings_.value(kGroup, kTraceSettingKey).trimmed() == QLatin1String("1"));
}

bool frmConfig::applyPortNumber() {
    // toInt gives 0 for empty or non-numeric text; setPortNumber alone decides whether a number is
    // accepted.
    if (port_.setPortNumber(txtComPort->text().toInt())) return true;
    prompts_.message(QStringLiteral("Invalid comport number") + txtComPort->text() +
                     QStringLiteral("\r\n") +
                     QStringLiteral("Check to see that the Tarvel is connected and turned on."));
    return false;
}

void frmConfig::LoadSettings() {
    loadFields();
    // An open port keeps its number. When a closed port refuses the number, the message is shown
    // and the caption is not emitted.
    if (!port_.isOpen() && !applyPortNumber()) return;
    emit captionChanged(mainCaption(concrs->text(), combn->text()));
}

bool frmConfig::SaveSettings() {
    const ConfigSettings s = storedForm(currentSettings());
    // The five stand or fall together: one write of the whole file.
    if (!settings_.setValues(kGroup, {{QStringLiteral("NationalOrg"), s.NationalOrg},
                                      {QStringLiteral("Concourse"), s.Concourse},
                                      {QStringLiteral("Combine"), s.Combine},
                                      {QStringLiteral("CombineName"), s.CombineName},
                                      {QStringLiteral("ComPorts"), s.ComPort}})) {
        prompts_.message(writeFailureText(settings_.errorString()));
        return false;
    }
    // What was stored, as the next LoadSettings shows it; nothing stored, nothing changes.
    emit captionChanged(mainCaption(s.Concourse, s.Combine));
    return true;
}

void frmConfig::save_config_Click() {
    // Nothing typed is lost: the window stays open when the store refused it.
    if (!SaveSettings()) return;
    // As in LoadSettings, the number is only applied to a closed port; the port is not reopened
    // here.
    if (port_.isOpen()) port_.close();
    // Reloading shows the stored forms, so a typed "12" now reads "1200".
    loadFields();
    // An invalid number is stored as typed, but the window stays up to correct it.
    if (!applyPortNumber()) return;
    hide();
}

void frmConfig::closeEvent(QCloseEvent* event) {
    // The close box stores too, but the port keeps its number until "Save".
    if (SaveSettings()) loadFields();
    // The close is accepted whether or not the store took the values.
    event->accept();
}

void frmConfig::txtComPort_Change() {
    // Looked up on every change of the text; empty or non-digit text counts as port 0.
    const QString device = deviceForPort(txtComPort->text().toInt(), settings_);
    lblDevice->setText(QStringLiteral("Device: ") +
                       (device.isEmpty() ? QStringLiteral("no such port") : device));
}

void frmConfig::setDatabaseFile(const QString& path) {
    lblDatabase->setText(QStringLiteral("Database file: ") + QDir::toNativeSeparators(path));
}

void frmConfig::setDatabaseServer(const DatabaseAddress& server) {
    lblDatabase->setText(QStringLiteral("Database server: ") + server.shown());
}

void frmConfig::cmdFindClock_Click() {
    // The program's own open port would be passed over as held by another program.
    if (port_.isOpen()) port_.close();
    // The search runs inside this call, so the wait cursor is the only sign of work; it is
    // restored before any message appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QList<PortTried> tried = findClocks(settings_, machineSerialDevices(), traceFromSettings(settings_));
    QApplication::restoreOverrideCursor();
    QString text = searchVerdict(tried);
    // Offered, not taken: Save stores it, as for a number typed by hand.
    if (const std::optional<int> found = offeredPort(tried)) {
        txtComPort->setText(QString::number(*found));
        text += QStringLiteral(" Press Save to use it.");
    }
    // The list of ports tried follows the verdict only when at least one port was tried.
    if (!tried.isEmpty()) text += QStringLiteral("\n\nTried:\n") + searchLines(tried).join(u'\n');
    prompts_.message(text, QStringLiteral("Find Clock"));
}

void frmConfig::chkTrace_Click(bool on) {
    // Takes effect when the port next opens; the five settings wait for Save, this does not.
    if (settings_.setValue(kGroup, kTraceSettingKey, on ? QStringLiteral("1") : QStringLiteral("0"))) return;
    // Puts the box back to the state that is still stored.
    chkTrace->setChecked(!on);
    prompts_.message(writeFailureText(settings_.errorString()));
}

}  // namespace tarvel
