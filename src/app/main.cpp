// The Tarvel clock program: the real port, dialogs, clock and settings,
// handed to the main window, whose loading runs the start-up.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "AdminDatabase.h"
#include "MonotonicClock.h"
#include "ProgramContext.h"
#include "ProgramFolders.h"
#include "ProgramVersion.h"
#include "QtPrompts.h"
#include "TracingPort.h"
#include "SettingsStore.h"
#include "WholeFile.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    using namespace tarvel;
    ignoreFileSizeSignal();  // before anything can write
    // Answered before any window system is asked for: a terminal without a display will do.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("tarvel %s\n", kTarvelVersion);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));

    SettingsStore settings;
    // The set-up window's trace switch is read each time the port opens.
    ClockPort port(settings, traceFromSettings(settings));
    QtPrompts prompts;
    // Without its database the program still starts; the window's start-up says why it
    // cannot open it.
    if (const QString failed = seedProgramFolder(QLatin1String(kDatabaseFileName)); !failed.isEmpty())
        prompts.message(failed, QStringLiteral("Tarvel"), PromptIcon::Warning);
    SteadyClock clock;
    ProgramContext context(settings, port.port(), prompts, clock, programFolder(),
                           &ProgramContext::openWithDesktop, programFilesFolder());

    frmMain main(context);
    prompts.setParent(&main);
    main.show();
    return app.exec();
}
