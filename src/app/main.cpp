// The Tarvel clock program: the real port, dialogs, clock and settings,
// handed to the main window, whose loading runs the start-up.
#include <QApplication>

#include "MonotonicClock.h"
#include "ProgramContext.h"
#include "ProgramFolders.h"
#include "QtPrompts.h"
#include "TracingPort.h"
#include "SettingsStore.h"
#include "WholeFile.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    using namespace tarvel;
    ignoreFileSizeSignal();  // before anything can write
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));

    SettingsStore settings;
    // The set-up window's trace switch is read each time the port opens.
    ClockPort port(settings, traceFromSettings(settings));
    QtPrompts prompts;
    SteadyClock clock;
    ProgramContext context(settings, port.port(), prompts, clock, programFolder(),
                           &ProgramContext::openWithDesktop);

    frmMain main(context);
    prompts.setParent(&main);
    main.show();
    return app.exec();
}
