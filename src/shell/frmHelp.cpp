/*
 * Shows the Markdown manual in a text browser with back, forward and contents buttons. The
 * browser's history signals enable and disable the back and forward buttons. Each change of page
 * retitles the window from the page's first heading and refits the pictures, and a resize refits
 * them too. Escape closes the window.
 */
#include "frmHelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>
#include <QVBoxLayout>

#include "ProgramContext.h"

namespace tarvel {

frmHelp::frmHelp(const QString& homePage, QWidget* parent)
    : QWidget(parent, Qt::Window), homePage_(homePage) {
    setObjectName(QStringLiteral("frmHelp"));
    // Buttons are not auto-default, so Enter in the page never presses one; a shortcut is bound
    // only when a standard key is given.
    auto button = [this](const char* name, const QString& caption, QKeySequence::StandardKey key) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        if (key != QKeySequence::UnknownKey) b->setShortcut(QKeySequence(key));
        return b;
    };
    cmdBack = button("cmdBack", QStringLiteral("&Back"), QKeySequence::Back);
    cmdForward = button("cmdForward", QStringLiteral("&Forward"), QKeySequence::Forward);
    cmdHome = button("cmdHome", QStringLiteral("&Contents"), QKeySequence::UnknownKey);
    txtPage = new QTextBrowser(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    // The pages link only to each other; anything else would need a web browser.
    txtPage->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdBack, cmdForward, cmdHome}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(txtPage, 1);

    connect(cmdBack, &QPushButton::clicked, txtPage, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, txtPage, &QTextBrowser::forward);
    connect(cmdHome, &QPushButton::clicked, this, &frmHelp::showHome);
    connect(txtPage, &QTextBrowser::backwardAvailable, cmdBack, &QWidget::setEnabled);
    connect(txtPage, &QTextBrowser::forwardAvailable, cmdForward, &QWidget::setEnabled);
    connect(txtPage, &QTextBrowser::sourceChanged, this, &frmHelp::pageChanged);
    // Disabled from the start, since a new browser has no history; the history signals turn them
    // on later.
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // About 80 widths of "M" by 45 lines, cut down to 85% of the screen's free area when the
    // window has a screen.
    QSize size(80 * em, 45 * fontMetrics().height());
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() * 0.85);
    resize(size);
    // Loading emits sourceChanged, so the first page gets its title and fitted pictures through
    // pageChanged like any other page.
    txtPage->setSource(QUrl::fromLocalFile(homePage_), QTextDocument::MarkdownResource);
}

QString frmHelp::manualHome(const QString& programFolder) {
    return pathInFolder(programFolder, QStringLiteral("manual/index.md"));
}

QString frmHelp::pageTitle() const {
    // Blocks are walked in order and the first one with a heading level wins: a paragraph followed
    // by "# Birds" gives "Birds"; a page without headings gives an empty string.
    for (QTextBlock b = txtPage->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0) return b.text();
    return QString();
}

void frmHelp::showHome() {
    txtPage->setSource(QUrl::fromLocalFile(homePage_), QTextDocument::MarkdownResource);
}

void frmHelp::pageChanged() {
    fitPictures();
    const QString title = pageTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tarvel Help")
                                   : QStringLiteral("Tarvel Help - ") + title);
}

void frmHelp::fitPictures() {
    QTextDocument* document = txtPage->document();
    // Usable width is the viewport less both document margins and 4 more pixels: a 600-pixel
    // viewport with margin 4 gives 588.
    const qreal room = txtPage->viewport()->width() - 2 * document->documentMargin() - 4;
    // A viewport that is not laid out yet leaves no room, and nothing changes.
    if (room <= 0) return;
    struct Picture {
        int position, length;
        QTextImageFormat format;
    };
    // Positions are collected first and the formats applied afterwards, so the block walk never
    // runs over a document that is being edited.
    QList<Picture> pictures;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append({it.fragment().position(), it.fragment().length(),
                                 it.fragment().charFormat().toImageFormat()});
    for (Picture& p : pictures) {
        const QVariant stored = document->resource(QTextDocument::ImageResource, QUrl(p.format.name()));
        const QSize natural = stored.value<QImage>().size();
        // An image that is not among the document's resources has no size and is left as it is.
        if (natural.isEmpty()) continue;
        // Pictures are only ever narrowed. With room 588, a 400-pixel picture stays 400, and a
        // 1200 by 600 picture becomes 588 by 294.
        const qreal width = std::min<qreal>(natural.width(), room);
        // A picture already at that width is skipped, so a resize does not rewrite unchanged
        // formats.
        if (qFuzzyCompare(p.format.width(), width)) continue;
        p.format.setWidth(width);
        p.format.setHeight(natural.height() * width / natural.width());
        // The cursor selects exactly the picture's fragment, so only that picture's format is
        // replaced.
        QTextCursor cursor(document);
        cursor.setPosition(p.position);
        cursor.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(p.format);
    }
}

void frmHelp::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so the viewport has its new width before the pictures are
    // measured.
    QWidget::resizeEvent(event);
    fitPictures();
}

void frmHelp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tarvel
