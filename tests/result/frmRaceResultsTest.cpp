// The result window and the positions window on a fresh database and a race folder of
// three hand-made race files. The site sits on the lofts' meridian, so each distance is
// a meridian arc whose figure GeographicLib gives on its own.
#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QTableWidget>
#include <cmath>

#include "EntryFields.h"
#include "PdfText.h"
#include "PositionStore.h"
#include "ResultDatabase.h"
#include "ResultPage.h"
#include "WindowTestSupport.h"
#include "frmLoftsAndSites.h"
#include "frmRaceResults.h"

namespace tarvel::test {
namespace {

// Set 05/14/26 05:00:00, knock-off at 20:00:00 by the master, race 3 of 05/14 from MIDDLETN.
QByteArray header(const char* flyer, const char* clockAtKnockOff) {
    return QByteArray("12340501") + flyer + "00012345" + "051426050000" + "051426200000" +
           clockAtKnockOff + "03 05/14 MIDDLETN00";
}
// A bird basketed and not clocked has neither time nor date.
QByteArray arrival(const char* band, const char* time) {
    return QByteArray(band) + "0" + time + (QByteArray(time) == "000000" ? "0000" : "0514");
}

class ResultWindowTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(races.isValid());
        openSlot(FlyersSlot);
        anders = addFlyer("ANDERS K");
        baker = addFlyer("BAKER L");
        clark = addFlyer("CLARK M");
        PositionStore store(*db);
        for (const auto& [id, lat] :
             {std::pair{anders, "51"}, {baker, "50.5"}, {clark, "51:30:00.0N"}})
            ASSERT_FALSE(store.setLoft(id, *parsePosition(lat, "4", nullptr)));
        // ANDERS's clock is right at the knock-off, BAKER's 46 s fast; CLARK's was never
        // knocked off. One of ANDERS's birds was basketed and not clocked.
        write("00000001.003", {header("001", "051426200000"), arrival("AU26ABCD000101", "090000"),
                               arrival("AU26ABCD000102", "000000")});
        write("00000002.003", {header("002", "051426200046"), arrival("AU26ABCD000201", "081000")});
        write("00000003.003", {header("003", "000000000000").replace(31, 24, QByteArray(24, '0')),
                               arrival("AU26ABCD000301", "103000")});
    }
    void write(const QString& name, const QList<QByteArray>& lines) {
        QFile f(QDir(races.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QByteArray& l : lines) f.write(l + "\r\n");
    }
    void storeSite() {
        ASSERT_FALSE(PositionStore(*db).setSite(
            "MIDDLETN", *parsePosition("50:00:00.0N", "4 00 00.0 E", nullptr)));
    }
    std::unique_ptr<frmRaceResults> openWindow() {
        auto w = std::make_unique<frmRaceResults>(folder.path(), races.path(), prompts);
        EXPECT_TRUE(w->Form_Load());
        w->show();
        return w;
    }
    // The result computed apart from the window, with the window's options.
    RaceResult expected(const frmRaceResults& w) {
        return computeRaceResult(raceGroups(races.path()).first(),
                                 *parsePosition("50:00:00.0N", "4 00 00.0 E", nullptr), w.options(),
                                 databaseLoftOwners(*db));
    }
    static QStringList row(const QTableWidget* t, int r) {
        QStringList out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(r, c) ? t->item(r, c)->text() : QString());
        return out;
    }

    QTemporaryDir races;
    qint64 anders = 0, baker = 0, clark = 0;
};

TEST_F(ResultWindowTest, ComputesTheRaceOfTheFolder) {
    storeSite();
    auto w = openWindow();
    ASSERT_EQ(w->cboRace->count(), 1);
    EXPECT_EQ(w->cboRace->itemText(0), raceGroups(races.path()).first().choiceLine());
    // The race's date in the year the clocks were set, at seven.
    EXPECT_EQ(w->dtpLiberation->dateTime(), QDateTime(QDate(2026, 5, 14), QTime(7, 0), Qt::UTC));
    EXPECT_FALSE(w->chkDeadTime->isChecked());
    EXPECT_EQ(w->cboCorrection->currentText(), "pro rata");
    EXPECT_FALSE(w->cmdSaveCsv->isEnabled());

    click(w->cmdCompute);
    EXPECT_TRUE(takePrompts().isEmpty());
    const RaceResult want = expected(*w);
    ASSERT_EQ(want.placed.size(), 3);
    ASSERT_EQ(w->grdResult->rowCount(), 3);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row(w->grdResult, r), placedColumns(want.placed[r]));
    // ANDERS, one degree of meridian north of the site, clocked 2 h after the liberation
    // on a clock that was right: his velocity is the arc over 120 minutes.
    double arc = 0;
    GeographicLib::Geodesic::WGS84().Inverse(50, 4, 51, 4, arc);
    const QStringList first = row(w->grdResult, 0);
    EXPECT_EQ(first[1], "ANDERS K");
    EXPECT_EQ(first[3], QString::number(std::llround(arc * 1000) / 1000.0, 'f', 3));
    EXPECT_EQ(first[6], "2:00:00.000");
    EXPECT_EQ(first[7], QString::number(std::llround(arc * 1000) / 1000.0 / 120, 'f', 3));
    EXPECT_EQ(w->lstAudit->count(), 3);
    EXPECT_TRUE(w->cmdSaveCsv->isEnabled());
}

TEST_F(ResultWindowTest, SavesTheResultAsCsvAndPdf) {
    storeSite();
    auto w = openWindow();
    click(w->cmdCompute);
    const QString csv = QDir(races.path()).filePath("result.csv"),
                  pdf = QDir(races.path()).filePath("result.pdf");
    prompts.queueSaveFile(csv);
    click(w->cmdSaveCsv);
    prompts.queueSaveFile(pdf);
    click(w->cmdSavePdf);
    EXPECT_TRUE(prompts.unexpected().isEmpty());
    QFile c(csv), p(pdf);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = c.readAll();
    EXPECT_TRUE(csvBytes.startsWith(
        "place,flyer,band,distance_m,clocked,correction_s,arrival,flight_s,velocity\n"));
    EXPECT_EQ(csvBytes, resultCsv(expected(*w)));
    ASSERT_TRUE(p.open(QIODevice::ReadOnly));
    EXPECT_TRUE(p.readAll().startsWith("%PDF"));
    const QString shown = pdfWords(pdf);
    EXPECT_TRUE(shown.startsWith("Race Result"));
    EXPECT_TRUE(shown.contains(placedColumns(expected(*w).placed.first()).join(' ')))
        << shown.toStdString();
    // A cancelled dialog writes nothing.
    QFile::remove(csv);
    prompts.queueSaveFile(std::nullopt);
    click(w->cmdSaveCsv);
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(ResultWindowTest, ASiteWithoutPositionOffersTheLoftsAndSites) {
    auto w = openWindow();
    prompts.queueAnswer(PromptAnswer::No);
    click(w->cmdCompute);
    const QStringList asked = takePrompts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("MIDDLETN has no position")) << asked[0].toStdString();
    EXPECT_FALSE(w->result().has_value());
    EXPECT_EQ(w->loftsWindow(), nullptr);

    prompts.queueAnswer(PromptAnswer::Yes);
    click(w->cmdCompute);
    takePrompts();
    frmLoftsAndSites* lofts = w->loftsWindow();
    ASSERT_NE(lofts, nullptr);
    // The race's site is listed and chosen, ready for its position.
    EXPECT_EQ(lofts->lblSelected->text(), "Release site MIDDLETN");
    type(lofts->txtLatitude, "50:00:00.0N");
    type(lofts->txtLongitude, "4 00 00.0 E");
    click(lofts->cmdStore);
    EXPECT_TRUE(takePrompts().isEmpty());
    // Each loft now shows its distance from the site.
    double arc = 0;
    GeographicLib::Geodesic::WGS84().Inverse(50, 4, 51, 4, arc);
    ASSERT_EQ(lofts->grdLofts->rowCount(), 3);
    EXPECT_EQ(lofts->grdLofts->item(0, 0)->text(), "ANDERS K");
    EXPECT_EQ(lofts->grdLofts->item(0, 3)->text(), QString::number(arc / 1000, 'f', 3));
    click(w->cmdCompute);
    EXPECT_TRUE(takePrompts().isEmpty());
    EXPECT_EQ(w->grdResult->rowCount(), 3);
}

TEST_F(ResultWindowTest, NothingPlacedAndNoRaceFilesAreSaid) {
    storeSite();
    auto w = openWindow();
    // Liberated after every clocking: no bird can be placed.
    w->dtpLiberation->setDateTime(QDateTime(QDate(2026, 5, 14), QTime(11, 0), Qt::UTC));
    click(w->cmdCompute);
    const QStringList said = takePrompts();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("No bird of this race is placed")) << said[0].toStdString();
    EXPECT_EQ(w->grdResult->rowCount(), 0);
    EXPECT_EQ(w->lstNotPlaced->count(), 3) << items(w->lstNotPlaced).join("\n").toStdString();

    QTemporaryDir empty;
    frmRaceResults none(folder.path(), empty.path(), prompts);
    EXPECT_FALSE(none.Form_Load());
    const QStringList told = takePrompts();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith("There are no race files in the race data folder"))
        << told[0].toStdString();
}

TEST_F(ResultWindowTest, EveryEntryFieldSaysWhatItTakes) {
    frmRaceResults results(folder.path(), races.path(), prompts);
    frmLoftsAndSites lofts(folder.path(), prompts);
    for (const QWidget* w : {(QWidget*)&results, (QWidget*)&lofts}) {
        const EntryFields fields = entryFields(w);
        EXPECT_GE(fields.all.size(), 2) << w->objectName().toStdString();
        EXPECT_EQ(fields.untipped, QStringList{}) << w->objectName().toStdString();
    }
    EXPECT_EQ(results.dtpLiberation->toolTip(),
              "When the birds were liberated: month/day/year and hours:minutes:seconds on the "
              "24-hour clock.");
    // Both forms the coordinate takes, with the hemisphere letters of its own axis.
    EXPECT_EQ(lofts.txtLatitude->toolTip(),
              "Latitude: decimal degrees, south negative (51.219389, -33.5), or degrees, "
              "minutes and seconds with N or S (51:13:09.8N, 51 13 09.8 N).");
}

TEST_F(ResultWindowTest, ABadCoordinateIsRefusedAndNothingStored) {
    frmLoftsAndSites w(folder.path(), prompts);
    ASSERT_TRUE(w.Form_Load());
    w.show();
    ASSERT_EQ(w.grdLofts->rowCount(), 3);
    w.grdLofts->selectRow(1);
    EXPECT_EQ(w.lblSelected->text(), "Loft of BAKER L");
    EXPECT_EQ(w.txtLatitude->text(), "50.5");
    for (const char* bad : {"91", "51:13:09.8", "51:13:09.8E"}) {
        type(w.txtLatitude, bad);
        click(w.cmdStore);
        EXPECT_EQ(takePrompts().size(), 1) << bad;
    }
    std::optional<GeoPosition> stored;
    ASSERT_FALSE(PositionStore(*db).loft(baker, stored));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->latitudeText, "50.5");

    type(w.txtLatitude, "50:30:00.0N");
    click(w.cmdStore);
    EXPECT_TRUE(takePrompts().isEmpty());
    ASSERT_FALSE(PositionStore(*db).loft(baker, stored));
    EXPECT_EQ(stored->latitudeText, "50:30:00.0N");
    EXPECT_EQ(w.grdLofts->item(1, 1)->text(), "50:30:00.0N");
    click(w.cmdClear);
    ASSERT_FALSE(PositionStore(*db).loft(baker, stored));
    EXPECT_FALSE(stored.has_value());
}

}  // namespace
}  // namespace tarvel::test
