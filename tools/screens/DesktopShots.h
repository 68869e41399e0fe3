#pragma once
// The whole screen as a user sees it under a window manager: the program's real main
// window on the in-process clock simulator, with the report preview, a data window
// with a message over it, the progress window and the set-up window. For looking at where
// windows open:
//   xvfb-run -a -s '-screen 0 1280x800x24' sh -c 'openbox & sleep 1; tarvel-screens --desktop shots/ after'
// With a server's URI after the prefix the program runs on that club server.
#include <QDir>
#include <QString>

int desktopShots(const QDir& out, const QString& prefix, const QString& server = {});
