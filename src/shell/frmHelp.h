#pragma once
// The user's manual in a window of the program: Markdown pages in the program
// folder's "manual" folder, shown by a text browser with back, forward and home,
// so that help needs no viewer from the desktop.
#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace tarvel {

class frmHelp final : public QWidget {
    Q_OBJECT
public:
    explicit frmHelp(const QString& homePage, QWidget* parent = nullptr);

    // The manual's first page inside the program folder.
    static QString manualHome(const QString& programFolder);

    // The page shown: its first heading.
    QString pageTitle() const;
    // Brings up the first page again.
    void showHome();

    QTextBrowser* txtPage;
    QPushButton* cmdBack;
    QPushButton* cmdForward;
    QPushButton* cmdHome;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pageChanged();
    // Pictures wider than the page are drawn at the page's width, so that a window
    // picture never needs sideways scrolling.
    void fitPictures();

    QString homePage_;
};

}  // namespace tarvel
