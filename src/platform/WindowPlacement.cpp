/*
 * Places each top-level window named "frm..." when it is shown and records its frame when it is
 * hidden, one entry per window in the "Windows" settings group. A WindowPlacer set as an
 * application-wide event filter turns a non-spontaneous Show into placeWindow and a Hide into
 * rememberWindow, and on the main window's Close it records every visible placed window.
 * placeWindow takes the remembered frame, or centres the window on the main window, then clamps it
 * into the available area of a screen through placedFrame. Frame margins convert between the
 * stored frame rectangle and the client size that resize takes.
 */
#include "WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "SettingsStore.h"

namespace tarvel {

namespace {

const QString kGroup = QStringLiteral("Windows");

// Left, top, width and height of the frame, as the settings keep them.
std::optional<QRect> rememberedFrame(const QWidget& window, const SettingsStore& settings) {
    // The entry is "x,y,w,h" as rememberWindow writes it, and each part is trimmed, so "100, 50,
    // 640, 480" also parses; any other count of parts or any non-integer gives nullopt and the
    // window is centred as on its first opening.
    const QStringList parts = settings.value(kGroup, window.objectName()).split(QLatin1Char(','));
    if (parts.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    // A zero or negative size would give an empty window, so such an entry counts as none.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

// The distance from each edge of the frame to the client area: the title bar on top and borders at
// the sides.
QMargins frameMargins(const QWidget& w) {
    const QRect f = w.frameGeometry(), g = w.geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

// A window not shown yet has no frame: it will get one like the main window's.
QMargins expectedMargins(const QWidget& window, const QWidget* mainWindow) {
    const QMargins own = frameMargins(window);
    // Margins that are not all zero mean the window already has a frame of its own; without a main
    // window to copy from, the zero margins are used as they are.
    if (!own.isNull() || !mainWindow) return own;
    return frameMargins(*mainWindow);
}

const QScreen* screenFor(const QRect& frame, const QWidget* mainWindow, const QWidget& window) {
    // The screen under the frame's centre comes first; a remembered frame that lies on no current
    // screen falls back to the main window's screen, then the window's own, then the primary one,
    // which may be null.
    if (const QScreen* s = QGuiApplication::screenAt(frame.center())) return s;
    if (mainWindow && mainWindow->screen()) return mainWindow->screen();
    if (window.screen()) return window.screen();
    return QGuiApplication::primaryScreen();
}

bool isPlaced(const QWidget& w, const QWidget* mainWindow) {
    // Only top-level windows other than the main window whose names begin with "frm" are placed;
    // frmDataTrans, a Qt::Tool named "frmDataTrans", is one of them.
    if (!w.isWindow() || &w == mainWindow) return false;
    if (!w.objectName().startsWith(QStringLiteral("frm"))) return false;
    const Qt::WindowType type = w.windowType();
    if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) return false;
    // A maximized window (the report preview) takes the whole area of its own accord.
    return !(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

}  // namespace

QRect placedFrame(const std::optional<QRect>& remembered, const QSize& frameSize,
                  const QRect& anchor, const QRect& available) {
    // Width and height are cut first, then the right and bottom edges pulled in, then the left and
    // top pushed out last, so the top-left wins. With 1920x1040 available at 0,0, a remembered
    // 1800,100,400,300 has its right edge at 2199, is moved right to 1919, and lands at 1520,100.
    QRect r = remembered ? *remembered : QRect(QPoint(), frameSize);
    if (!remembered) r.moveCenter(anchor.center());
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    r.moveRight(std::min(r.right(), available.right()));
    r.moveBottom(std::min(r.bottom(), available.bottom()));
    r.moveLeft(std::max(r.left(), available.left()));
    r.moveTop(std::max(r.top(), available.top()));
    return r;
}

void placeWindow(QWidget& window, const QWidget* mainWindow, SettingsStore& settings) {
    const QMargins margins = expectedMargins(window, mainWindow);
    const std::optional<QRect> remembered = rememberedFrame(window, settings);
    const QRect anchor = mainWindow ? mainWindow->frameGeometry() : QRect();
    const QSize frameSize = window.size().grownBy(margins);
    const QScreen* screen =
        screenFor(remembered ? *remembered : anchor, mainWindow, window);
    if (!screen) return;
    const QRect available = screen->availableGeometry();
    // Without a main window the available area itself is the anchor, so the window is centred on
    // the screen.
    QRect frame = placedFrame(remembered, frameSize, mainWindow ? anchor : available, available);
    // resize takes the client size, so the margins come off the frame size here and go back on
    // when the size is read back.
    window.resize(frame.size().shrunkBy(margins));
    // A window keeps its least size: placed again at the size it took.
    frame = placedFrame(QRect(frame.topLeft(), window.size().grownBy(margins)), {}, {}, available);
    window.move(frame.topLeft());
}

void rememberWindow(const QWidget& window, SettingsStore& settings) {
    // The frame includes the title bar, the same rectangle placedFrame works in, so a saved entry
    // reopens at the same spot.
    const QRect f = window.frameGeometry();
    // Where a window stands is no reason to trouble the user: a failed write is let be.
    settings.setValue(kGroup, window.objectName(),
                      QStringLiteral("%1,%2,%3,%4").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()));
}

WindowPlacer::WindowPlacer(QWidget* mainWindow, SettingsStore& settings)
    : QObject(mainWindow), main_(mainWindow), settings_(settings) {
    qApp->installEventFilter(this);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every other event passes untouched, and each path returns false, so no event is ever held
    // back from its target.
    if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::Close) return false;
    // Spontaneous events come from the window system rather than from the program's own show, hide
    // or close calls, and place and record nothing.
    if (!watched->isWidgetType() || event->spontaneous()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == main_ && type == QEvent::Close) {
        // The windows still open go with the program: where they stand now counts.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && isPlaced(*w, main_)) rememberWindow(*w, settings_);
        return false;
    }
    // A closed window is hidden by close, and that Hide records it, so a Close on any other window
    // does nothing here.
    if (type == QEvent::Close || !isPlaced(*widget, main_)) return false;
    if (type == QEvent::Show) placeWindow(*widget, main_, settings_);
    if (type == QEvent::Hide) rememberWindow(*widget, settings_);
    return false;
}

}  // namespace tarvel
