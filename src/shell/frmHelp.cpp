#include "frmHelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ProgramContext.h"

namespace tarvel {

frmHelp::frmHelp(const QString& homePage, QWidget* parent)
    : QWidget(parent, Qt::Window), homePage_(homePage) {
    setObjectName(QStringLiteral("frmHelp"));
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
    cmdBack->setEnabled(false);
    cmdForward->setEnabled(false);

    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    resize(60 * em, 45 * fontMetrics().height());
    txtPage->setSource(QUrl::fromLocalFile(homePage_), QTextDocument::MarkdownResource);
}

QString frmHelp::manualHome(const QString& programFolder) {
    return pathInFolder(programFolder, QStringLiteral("manual/index.md"));
}

QString frmHelp::pageTitle() const {
    for (QTextBlock b = txtPage->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().headingLevel() > 0) return b.text();
    return QString();
}

void frmHelp::showHome() {
    txtPage->setSource(QUrl::fromLocalFile(homePage_), QTextDocument::MarkdownResource);
}

void frmHelp::pageChanged() {
    const QString title = pageTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Tarvel Help")
                                   : QStringLiteral("Tarvel Help - ") + title);
}

void frmHelp::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tarvel
