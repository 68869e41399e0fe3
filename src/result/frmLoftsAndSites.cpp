/*
 * A window listing each flyer's loft and each release site with its latitude and longitude, where
 * the user picks one row and stores or clears its position. The constructor only builds the
 * widgets. Form_Load opens the flyers and sites slots, and then reload reads lofts, stored sites
 * and liberation points into lofts_ and sites_ and refills both tables. Choosing a row runs
 * grdLofts_Click or grdSites_Click, which set chosen_ and fill the entry fields. cmdStore_Click
 * and cmdClear_Click write through PositionStore for whichever kind chosen_ names, reread
 * everything and emit positionsChanged. The selected site also supplies the loft table's distance
 * column.
 */
#include "frmLoftsAndSites.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

#include "FailureReport.h"
#include "FieldRules.h"
#include "LiberationStore.h"
#include "Prompts.h"
#include "RaceResult.h"

namespace tarvel {

namespace {

const QString kTitle = QStringLiteral("Lofts and Sites");

// Every table is read-only with one whole row selectable, which selectedRow relies on.
QTableWidget* table(QWidget* parent, const char* name, const QStringList& headings) {
    auto* t = new QTableWidget(parent);
    t->setObjectName(QLatin1String(name));
    t->setColumnCount(int(headings.size()));
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Column 3 is right-aligned for the loft table's distances; the sites table has only three
// columns, so it never reaches it.
void setRow(QTableWidget* t, int row, const QStringList& texts) {
    for (int c = 0; c < texts.size(); ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c == 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setItem(row, c, item);
    }
}

// The chosen row, or -1: the selection, not the current cell, is what the user sees.
int selectedRow(const QTableWidget* t) {
    // With whole-row, single selection every selected item lies in one row, so the first item's
    // row is that row.
    const QList<QTableWidgetItem*> chosen = t->selectedItems();
    return chosen.isEmpty() ? -1 : chosen.first()->row();
}

// Always two texts, empty without a position, so callers can index both and append them to a row.
QStringList positionTexts(const std::optional<GeoPosition>& p) {
    if (!p) return {QString(), QString()};
    return {p->latitudeText, p->longitudeText};
}

}  // namespace

// db_ is only created here; no slot is opened until Form_Load.
frmLoftsAndSites::frmLoftsAndSites(const QString& programFolder, Prompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      db_(std::make_unique<AdminDatabase>(programFolder)) {
    setObjectName(QStringLiteral("frmLoftsAndSites"));
    setWindowTitle(kTitle);
    grdLofts = table(this, "grdLofts",
                     {QStringLiteral("Flyer"), QStringLiteral("Latitude"),
                      QStringLiteral("Longitude"), QStringLiteral("Distance km")});
    grdSites = table(
        this, "grdSites",
        {QStringLiteral("Release site"), QStringLiteral("Latitude"), QStringLiteral("Longitude")});
    lblSelected = new QLabel(QStringLiteral("Choose a loft or a site."), this);
    lblSelected->setObjectName(QStringLiteral("lblSelected"));
    txtLatitude = new QLineEdit(this);
    txtLatitude->setObjectName(QStringLiteral("txtLatitude"));
    txtLatitude->setPlaceholderText(QStringLiteral("51:13:09.8N or 51.219389"));
    txtLongitude = new QLineEdit(this);
    txtLongitude->setObjectName(QStringLiteral("txtLongitude"));
    txtLongitude->setPlaceholderText(QStringLiteral("4 24 09.0 E or 4.4025"));
    setFieldTips({
        {txtLatitude, QStringLiteral("Latitude: decimal degrees, south negative (51.219389, "
                                     "-33.5), or degrees, minutes and seconds with N or S "
                                     "(51:13:09.8N, 51 13 09.8 N).")},
        {txtLongitude, QStringLiteral("Longitude: decimal degrees, west negative (4.4025, "
                                      "-1.5), or degrees, minutes and seconds with E or W "
                                      "(4:24:09.0E, 4 24 09.0 E).")},
    });
    // A fixed-pitch font keeps coordinate texts and digits aligned in the tables and fields.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (QWidget* w :
         std::initializer_list<QWidget*>{grdLofts, grdSites, txtLatitude, txtLongitude})
        w->setFont(fixed);
    cmdStore = new QPushButton(QStringLiteral("&Store"), this);
    cmdStore->setObjectName(QStringLiteral("cmdStore"));
    cmdClear = new QPushButton(QStringLiteral("C&lear"), this);
    cmdClear->setObjectName(QStringLiteral("cmdClear"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Lofts:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Release sites:"), this), 0, 1);
    grid->addWidget(grdLofts, 1, 0);
    grid->addWidget(grdSites, 1, 1);
    grid->addWidget(lblSelected, 2, 0, 1, 2);
    auto* entry = new QHBoxLayout;
    // Each label is the buddy of its field, so its & mnemonic moves the focus to that field.
    for (auto [caption, field] : {std::pair{QStringLiteral("La&titude:"), txtLatitude},
                                  std::pair{QStringLiteral("Lo&ngitude:"), txtLongitude}}) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        entry->addWidget(label);
        entry->addWidget(field);
    }
    for (QPushButton* b : {cmdStore, cmdClear}) entry->addWidget(b);
    entry->addStretch();
    entry->addWidget(cmdClose);
    grid->addLayout(entry, 3, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    resize(1000, 500);
    // Nothing is chosen yet; showChosen enables these once a row is picked.
    cmdStore->setEnabled(false);
    cmdClear->setEnabled(false);

    // These fire on every selection change, including ones made in code, which is why refills and
    // selections made in code block the tables' signals.
    connect(grdLofts, &QTableWidget::itemSelectionChanged, this, &frmLoftsAndSites::grdLofts_Click);
    connect(grdSites, &QTableWidget::itemSelectionChanged, this, &frmLoftsAndSites::grdSites_Click);
    connect(cmdStore, &QPushButton::clicked, this, &frmLoftsAndSites::cmdStore_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmLoftsAndSites::cmdClear_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

// Closes the two slots that Form_Load opens.
frmLoftsAndSites::~frmLoftsAndSites() {
    db_->closeSlot(FlyersSlot);
    db_->closeSlot(OrteSlot);
}

// Opens the slots in the order given and stops at the first failure, leaving the ones before it
// open. A failure with a database diagnosis is reported with the database's folder, any other as a
// failure report, and false is returned.
bool openWindowSlots(AdminDatabase& db, Prompts& prompts, std::initializer_list<Slot> toOpen) {
    for (Slot slot : toOpen) {
        if (const DbError e = db.OpenAdminDatabase(slot, QStringLiteral("vbdemoworkspace"))) {
            if (getsDatabaseDiagnosis(e, Diagnosed::OnOpen))
                ReportDatabaseUnavailable(prompts, e.number,
                                          QFileInfo(db.DatabasePath).absolutePath());
            else
                prompts.message(failureReportText(e, 1));
            return false;
        }
    }
    return true;
}

bool frmLoftsAndSites::Form_Load() {
    // reload runs only when both slots opened; false means the window could not be filled.
    return openWindowSlots(*db_, prompts_, {FlyersSlot, OrteSlot}) && reload();
}

bool frmLoftsAndSites::reload() {
    std::vector<SitePosition> stored;
    std::vector<LiberationPoint> points;
    // Each read runs only if the ones before it succeeded. The first error is shown and ends the
    // reload before either table is refilled.
    DbError e = PositionStore(*db_).listLofts(lofts_);
    if (!e) e = PositionStore(*db_).listSites(stored);
    if (!e) e = LiberationStore(*db_).list(points);
    if (e) {
        prompts_.message(e.description, kTitle, PromptIcon::Critical);
        return false;
    }
    // The stored sites, and the names a result may ask for that have no position yet.
    sites_.clear();
    for (const SitePosition& s : stored) sites_.push_back({s.siteName, s.position});
    QStringList names;
    for (const LiberationPoint& p : points) names << p.racename.trimmed();
    names << raceSite_;
    // A name joins sites_ without a position only when it is not empty and no entry has it yet,
    // compared case-insensitively. Each added name becomes an entry, so a name given twice is
    // added once.
    for (const QString& name : names) {
        const bool known = std::any_of(sites_.begin(), sites_.end(), [&](const SiteRow& s) {
            return s.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!name.isEmpty() && !known) sites_.push_back({name, std::nullopt});
    }
    std::sort(sites_.begin(), sites_.end(), [](const SiteRow& a, const SiteRow& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // The selections are read before the tables are refilled. The site to select again is taken by
    // name: from the chosen row, or else raceSite_.
    const int loftRow = selectedRow(grdLofts), siteRow = selectedRow(grdSites);
    const QString siteName = chosenSite() ? chosenSite()->name : raceSite_;
    {
        // Signals are blocked so that refilling and reselecting do not run the click handlers,
        // which would change chosen_ and overwrite the entry fields.
        const QSignalBlocker a(grdLofts), b(grdSites);
        fillSites();
        int row = siteRow;
        // The last row whose name matches wins. Without a match, the previous row number is kept
        // when it is still in range.
        for (int i = 0; i < int(sites_.size()); ++i)
            if (sites_[size_t(i)].name.compare(siteName, Qt::CaseInsensitive) == 0) row = i;
        if (row >= 0 && row < int(sites_.size())) grdSites->selectRow(row);
        // Sites are filled and selected first because fillLofts reads chosenSite() for its
        // distance column.
        fillLofts();
        // A loft row is selected again by its number, and only when a loft was the chosen kind.
        if (chosen_ == Chosen::Loft && loftRow >= 0 && loftRow < int(lofts_.size()))
            grdLofts->selectRow(loftRow);
    }
    return true;
}

// The pointer points into sites_ and stays valid only until reload rebuilds it.
const frmLoftsAndSites::SiteRow* frmLoftsAndSites::chosenSite() const {
    const int row = selectedRow(grdSites);
    return row >= 0 && row < int(sites_.size()) ? &sites_[size_t(row)] : nullptr;
}

void frmLoftsAndSites::fillLofts() {
    const SiteRow* site = chosenSite();
    grdLofts->setRowCount(int(lofts_.size()));
    for (int row = 0; row < int(lofts_.size()); ++row) {
        const LoftPosition& l = lofts_[size_t(row)];
        QStringList texts = QStringList{l.flyerName} + positionTexts(l.position);
        // A distance needs both positions; 123456.7 metres shows as 123.457.
        texts << (site && site->position && l.position
                      ? QString::number(
                            geodesicMetres(site->position->latitude, site->position->longitude,
                                           l.position->latitude, l.position->longitude) /
                                1000.0,
                            'f', 3)
                      : QString());
        setRow(grdLofts, row, texts);
    }
    grdLofts->horizontalHeaderItem(3)->setText(site ? QStringLiteral("km from ") + site->name
                                                    : QStringLiteral("Distance km"));
    grdLofts->resizeColumnsToContents();
}

void frmLoftsAndSites::fillSites() {
    grdSites->setRowCount(int(sites_.size()));
    for (int row = 0; row < int(sites_.size()); ++row)
        setRow(grdSites, row,
               QStringList{sites_[size_t(row)].name} + positionTexts(sites_[size_t(row)].position));
    grdSites->resizeColumnsToContents();
}

// The site selection is cleared without signals so that reload, finding no chosen site, selects
// raceSite_ by name. Unless a loft is the chosen kind, that site is then shown in the entry
// fields.
void frmLoftsAndSites::setRaceSite(const QString& siteName) {
    raceSite_ = siteName;
    {
        const QSignalBlocker b(grdSites);
        grdSites->clearSelection();
    }
    reload();
    if (chosen_ != Chosen::Loft) grdSites_Click();
}

void frmLoftsAndSites::showChosen(const QString& caption,
                                  const std::optional<GeoPosition>& position) {
    lblSelected->setText(caption);
    const QStringList texts = positionTexts(position);
    txtLatitude->setText(texts[0]);
    txtLongitude->setText(texts[1]);
    cmdStore->setEnabled(true);
    // Store is enabled for any chosen row, so a position can be entered where none exists; Clear
    // is enabled only when there is a position to clear.
    cmdClear->setEnabled(position.has_value());
}

void frmLoftsAndSites::grdLofts_Click() {
    const int row = selectedRow(grdLofts);
    // A cleared selection gives -1 and changes nothing.
    if (row < 0 || row >= int(lofts_.size())) return;
    chosen_ = Chosen::Loft;
    showChosen(QStringLiteral("Loft of ") + lofts_[size_t(row)].flyerName,
               lofts_[size_t(row)].position);
}

void frmLoftsAndSites::grdSites_Click() {
    const SiteRow* site = chosenSite();
    if (!site) return;
    chosen_ = Chosen::Site;
    showChosen(QStringLiteral("Release site ") + site->name, site->position);
    // The loft selection is cleared without running grdLofts_Click, and fillLofts recomputes the
    // distances from the new site.
    const QSignalBlocker b(grdLofts);
    grdLofts->clearSelection();
    fillLofts();
}

void frmLoftsAndSites::cmdStore_Click() {
    QString error;
    // On unreadable input parsePosition fills error, and nothing is written.
    const std::optional<GeoPosition> position =
        parsePosition(txtLatitude->text(), txtLongitude->text(), &error);
    if (!position) {
        prompts_.message(error, kTitle, PromptIcon::Warning);
        return;
    }
    DbError e;
    // A loft is written by its FlyerID only when a loft is the chosen kind and still selected.
    // Otherwise the chosen site is written by name, which also stores a position for a name listed
    // without one. With neither, nothing happens.
    if (const int row = selectedRow(grdLofts); chosen_ == Chosen::Loft && row >= 0)
        e = PositionStore(*db_).setLoft(lofts_[size_t(row)].FlyerID, *position);
    else if (const SiteRow* site = chosenSite(); chosen_ == Chosen::Site && site)
        e = PositionStore(*db_).setSite(site->name, *position);
    else
        return;
    // A database error is shown, but the tables are reread and positionsChanged is sent either
    // way.
    if (e) prompts_.message(e.description, kTitle, PromptIcon::Critical);
    reload();
    emit positionsChanged();
}

void frmLoftsAndSites::cmdClear_Click() {
    DbError e;
    // A site is removed by name. After reload it comes back without a position if a liberation
    // point or raceSite_ still names it.
    if (const int row = selectedRow(grdLofts); chosen_ == Chosen::Loft && row >= 0)
        e = PositionStore(*db_).clearLoft(lofts_[size_t(row)].FlyerID);
    else if (const SiteRow* site = chosenSite(); chosen_ == Chosen::Site && site)
        e = PositionStore(*db_).removeSite(site->name);
    else
        return;
    if (e) prompts_.message(e.description, kTitle, PromptIcon::Critical);
    reload();
    // reload keeps the selection with signals blocked, so showChosen does not run again; the entry
    // fields and Clear are reset here instead.
    txtLatitude->clear();
    txtLongitude->clear();
    cmdClear->setEnabled(false);
    emit positionsChanged();
}

}  // namespace tarvel
