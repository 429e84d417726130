// Start-up and end of Vantrel.

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

#include "AppHelp.h"
#include "CommandLine.h"
#include "EndSignals.h"
#ifdef VANTREL_STARTUP_WARMUP
#include "StartupWarmUp.h"
#endif
#include "Application.h"
#include "MainWindow.h"
#include "VantrelVersion.h"
#include "HelpControl.h"
#include "HelpHook.h"
#include "system/OpenFiles.h"

int main(int argc, char* argv[])
{
    // --help and --version answer on the terminal, with no window system needed.
    if (HandleCommandLine(argc, argv) != TCommandLineAction::OpenWindow)
        return 0;
    // File names are ordered with strcoll, so collation follows the user's locale.
    std::setlocale(LC_ALL, "");
#ifdef VANTREL_STARTUP_WARMUP
    // After the locale is set: the thread reads files in it.
    const TWarmUp fontConfig(ReadFontConfiguration);
#endif
    // A large run holds a file per copy under way and folders beside the
    // window's own; the usual soft limit of 1,024 is lower than it need be.
    RaiseOpenFileLimit();
#ifdef SIGXFSZ
    // Under a file-size limit a copy must fail and be reported, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // The help control is loaded before any window exists and unloaded only
    // after the main window is gone.
    LoadHtmlHelp();

    ExitPlainlyWithoutDisplay();
    TApplication application(argc, argv);
    DisplayOpened();
    TApplication::setApplicationName(QStringLiteral("Vantrel"));
    TApplication::setApplicationVersion(QString::fromLatin1(kVantrelVersion));
#ifdef VANTREL_STARTUP_WARMUP
    const TWarmUp fontDatabase(FillFontDatabase);
    const TWarmUp sessionBus(ConnectSessionBus);
#endif
    InstallHelpKey();

    Form1 = new TForm1;
    // A run under way stops after the copy in progress, then the program ends
    // through the same steps as after closing the window.
    RouteEndSignals([]() {
        if (Form1)
            Form1->EndProgram();
    });
    // Asked twice to end while a stopped run still waits for a stalled
    // medium: the run's thread cannot be joined, so the window goes and the
    // process ends without the destructors that would wait for it.
    QObject::connect(Form1, &TForm1::RunAbandoned, [](const QString& why) {
        Form1->hide();
        QGuiApplication::sync();  // the window is unmapped before the process goes
        std::fprintf(stderr, "vantrel: %s\n", why.toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    });
    // The help windows go with the window, while the event loop still runs:
    // the control's windows then close as any other (on Windows they run on
    // the control's own thread, which talks to ours as they close), and the
    // end after the loop finds nothing of them left to wait for.
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, [] { CloseAllHelpWindows(); });
    Form1->show();
    const int result = application.exec();

    // FormDestroy runs here, while the application object still exists.
    delete Form1;
    Form1 = nullptr;
    UnloadHtmlHelp();
    return result;
}
