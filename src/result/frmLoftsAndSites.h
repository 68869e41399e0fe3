#pragma once
// The positions a result needs: every flyer's loft and every release site, typed as
// latitude and longitude, checked before anything is stored. With a site chosen, each
// loft's distance from it shows beside the loft, so a mistyped position stands out.
#include <QWidget>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "PositionStore.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace tarvel {

class Prompts;

// Opens each slot on the window's own connections; at the first failure tells why, as an
// open's failure is told, and returns false.
bool openWindowSlots(AdminDatabase& db, Prompts& prompts, std::initializer_list<Slot> toOpen);

class frmLoftsAndSites final : public QWidget {
    Q_OBJECT
  public:
    // programFolder holds the administration database.
    frmLoftsAndSites(const QString& programFolder, Prompts& prompts, QWidget* parent = nullptr);
    ~frmLoftsAndSites() override;

    // Reads the flyers, the sites and the liberation points; false (after a message) when
    // the database cannot be opened, and the caller then closes the window.
    bool Form_Load();
    // The chosen race's site joins the sites (stored or not) and is chosen.
    void setRaceSite(const QString& siteName);
    // A row of either list chosen: its position goes to the two text fields.
    void grdLofts_Click();
    void grdSites_Click();
    void cmdStore_Click();
    void cmdClear_Click();

    QTableWidget *grdLofts, *grdSites;
    QLabel* lblSelected;
    QLineEdit *txtLatitude, *txtLongitude;
    QPushButton *cmdStore, *cmdClear, *cmdClose;

  signals:
    void positionsChanged();

  private:
    struct SiteRow {
        QString name;
        std::optional<GeoPosition> position;
    };
    bool reload();
    void fillLofts();
    void fillSites();
    const SiteRow* chosenSite() const;
    void showChosen(const QString& caption, const std::optional<GeoPosition>& position);

    Prompts& prompts_;
    std::unique_ptr<AdminDatabase> db_;
    std::vector<LoftPosition> lofts_;
    std::vector<SiteRow> sites_;
    QString raceSite_;
    enum class Chosen { Nothing, Loft, Site } chosen_ = Chosen::Nothing;
};

}  // namespace tarvel
