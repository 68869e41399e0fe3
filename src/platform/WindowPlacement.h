#pragma once
// Where the program's windows open. The first time a window opens it is
// centred on the main window; after that it opens where the user left it,
// kept per window (by objectName) in the settings group "Windows". Either way
// it is put inside the screen's available area, title bar included, so a
// smaller screen or a panel at the edge never leaves a window out of reach.
//
// One WindowPlacer, watching the whole application, does this for every
// window named "frm..." other than the main window, so no window carries its
// own copy of the rule and a new window is placed without a line of its own.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <optional>

class QWidget;

namespace tarvel {

class SettingsStore;

// The frame rectangle a window opens in: the remembered one, or one of the
// given size centred on the anchor; then shrunk to fit the available area and
// moved inside it (its top-left corner wins when it cannot fit).
QRect placedFrame(const std::optional<QRect>& remembered, const QSize& frameSize,
                  const QRect& anchor, const QRect& available);

// Places one window by the rule above (called as it is about to be shown).
void placeWindow(QWidget& window, const QWidget* mainWindow, SettingsStore& settings);
// Remembers where a window stands (called as it is hidden or closed).
void rememberWindow(const QWidget& window, SettingsStore& settings);

class WindowPlacer final : public QObject {
public:
    // Watches every window of the application while it lives.
    WindowPlacer(QWidget* mainWindow, SettingsStore& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> main_;
    SettingsStore& settings_;
};

}  // namespace tarvel
