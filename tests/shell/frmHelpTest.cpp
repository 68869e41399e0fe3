/*
 * Tests the user manual the build copies beside the program, and the help window that shows it.
 * The first test checks the built copy against the source pages: every page is present and
 * unchanged, every link and picture target exists, and index.md links to every chapter. The second
 * test loads each built page into a frmHelp. It checks that the page has a title and that each
 * picture was loaded and fits the viewport. The SmallManual fixture writes a two-page manual into
 * a temporary program folder, so back, forward, home and Escape can be driven against known
 * titles.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTest>

#include "ShellTestSupport.h"
#include "frmHelp.h"

namespace tarvel::test {
namespace {

// An unreadable or missing file yields an empty string, so a missing copy compares unequal to its
// non-empty source page instead of failing here.
QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every target of a Markdown image (![..](x)) or page link ([..](x.md)) in the text.
QStringList targets(const QString& page, bool images) {
    // Captures the target of ![alt](target), up to the first ')' or whitespace, so a title written
    // after a space is not part of the target.
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    // The lookbehind drops image syntax. Because '#' cannot be part of the target, a link carrying
    // an anchor, as in "x.md#part" or "#part", does not match at all. Example: "See [the
    // flyers](flyers.md)." yields "flyers.md".
    static const QRegularExpression link(QStringLiteral(R"((?<!!)\[[^\]]*\]\(([^)\s#]+)\))"));
    QStringList out;
    for (const auto& m : (images ? image : link).globalMatch(page)) out << m.captured(1);
    return out;
}

// One picture as placed in the document: its resource name, the image the document holds for that
// name, and the width set on the image format.
struct ShownImage {
    QString name;
    QImage image;
    qreal width;  // as drawn; 0 for the picture's own width
};

// The pictures the browser placed in the page it shows, each as it loaded it.
QList<ShownImage> shownImages(const QTextBrowser& browser) {
    QList<ShownImage> out;
    for (QTextBlock b = browser.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            // Pictures live in fragments whose character format is an image format; text fragments
            // are skipped.
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            // value<QImage>() yields a null image when the resource under this name is not an
            // image, which the test then reports.
            const QString name = f.toImageFormat().name();
            out.append({name,
                        browser.document()->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>(),
                        f.toImageFormat().width()});
        }
    return out;
}

// The manual the build placed in the program folder: each page the contents link
// to is there, and each picture a page shows is there and is a picture.
TEST(Manual, TheProgramFolderHoldsEveryPageAndPictureItReferences) {
    // built is the folder beside the program and source the pages it is copied from, both fixed at
    // build time.
    const QDir built(QStringLiteral(TARVEL_MANUAL_DIR));
    const QDir source(QStringLiteral(TARVEL_MANUAL_SOURCE));
    const QStringList pages = source.entryList({QStringLiteral("*.md")}, QDir::Files);
    ASSERT_TRUE(pages.contains(QStringLiteral("index.md")));
    for (const QString& name : pages) {
        SCOPED_TRACE(name.toStdString());
        const QString page = read(built.filePath(name));
        // Stops the whole test at the first page whose copy is missing or differs, before its
        // targets are checked against a stale file.
        ASSERT_EQ(page, read(source.filePath(name))) << "stale or missing copy";
        for (const QString& target : targets(page, false))
            EXPECT_TRUE(QFileInfo::exists(built.filePath(target))) << target.toStdString();
        for (const QString& picture : targets(page, true))
            EXPECT_FALSE(QImage(built.filePath(picture)).isNull()) << picture.toStdString();
    }
    // Each chapter is reachable from the contents.
    const QStringList linked = targets(read(built.filePath(QStringLiteral("index.md"))), false);
    for (const QString& name : pages) {
        if (name == QLatin1String("index.md")) continue;
        EXPECT_TRUE(linked.contains(name)) << name.toStdString();
    }
}

TEST(Manual, TheHelpWindowShowsEveryPageWithItsPictures) {
    const QDir built(QStringLiteral(TARVEL_MANUAL_DIR));
    // manualHome gets the program folder, the parent of the manual folder; the title checks below
    // show that the window opens on the contents page.
    frmHelp help(frmHelp::manualHome(built.absoluteFilePath(QStringLiteral(".."))));
    help.resize(500, 600);  // narrower than the pictures
    help.show();
    EXPECT_EQ(help.pageTitle(), QStringLiteral("Tarvel User's Manual"));
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Tarvel Help - Tarvel User's Manual"));
    int pictures = 0;
    for (const QString& name : built.entryList({QStringLiteral("*.md")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        help.txtPage->setSource(QUrl::fromLocalFile(built.filePath(name)));
        EXPECT_FALSE(help.pageTitle().isEmpty());
        const auto shown = shownImages(*help.txtPage);
        // One shown picture per Markdown image: a picture that failed to become an image fragment
        // would make the count smaller.
        EXPECT_EQ(shown.size(), targets(read(built.filePath(name)), true).size());
        for (const ShownImage& picture : shown) {
            SCOPED_TRACE(picture.name.toStdString());
            EXPECT_FALSE(picture.image.isNull());
            // A format width of 0 means the picture is drawn at its own width, so that is the
            // width that must fit.
            const qreal drawn = picture.width > 0 ? picture.width : picture.image.width();
            EXPECT_LE(drawn, help.txtPage->viewport()->width());
        }
        pictures += int(shown.size());
    }
    // Keeps the test from passing when no page has any picture at all.
    EXPECT_GT(pictures, 0);
}

// A manual of two pages in a program folder of its own.
struct SmallManual : ::testing::Test {
    ShellFolders f;
    void SetUp() override {
        // The fixture's folder stands in as the program folder, and the pages go into its "manual"
        // subfolder.
        ASSERT_TRUE(QDir(f.dir.path()).mkpath(QStringLiteral("manual")));
        write("index.md", "# Club Manual\n\nSee [the flyers](flyers.md).\n");
        write("flyers.md", "# Flyers\n\nA flyer has a name.\n");
    }
    void write(const char* name, const QByteArray& text) {
        QFile file(f.dir.filePath(QStringLiteral("manual/") + QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(SmallManual, BackForwardAndContentsMoveThroughThePages) {
    frmHelp help(frmHelp::manualHome(f.dir.path()));
    help.show();
    EXPECT_EQ(help.pageTitle(), "Club Manual");
    // On the first page there is no history yet, so both history buttons start disabled.
    EXPECT_FALSE(help.cmdBack->isEnabled());
    EXPECT_FALSE(help.cmdForward->isEnabled());

    // Following the link as a click does.
    help.txtPage->setSource(help.txtPage->source().resolved(QUrl(QStringLiteral("flyers.md"))));
    EXPECT_EQ(help.pageTitle(), "Flyers");
    EXPECT_EQ(help.windowTitle(), "Tarvel Help - Flyers");
    ASSERT_TRUE(help.cmdBack->isEnabled());
    QTest::mouseClick(help.cmdBack, Qt::LeftButton);
    EXPECT_EQ(help.pageTitle(), "Club Manual");
    ASSERT_TRUE(help.cmdForward->isEnabled());
    QTest::mouseClick(help.cmdForward, Qt::LeftButton);
    EXPECT_EQ(help.pageTitle(), "Flyers");
    QTest::mouseClick(help.cmdHome, Qt::LeftButton);
    EXPECT_EQ(help.pageTitle(), "Club Manual");

    QTest::keyClick(&help, Qt::Key_Escape);
    EXPECT_FALSE(help.isVisible());
}

}  // namespace
}  // namespace tarvel::test
