#include "CommandLine.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleOutput.h"
#include "VantrelVersion.h"

namespace {

constexpr const char* kUsage =
    "Usage: vantrel [--help | --version]\n"
    "Copy a random selection of files into numbered disk folders.\n"
    "\n"
    "Vantrel opens its window, in which you pick the files, the destination\n"
    "folder and the medium; F1 there opens the help.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and licence and exit\n";

constexpr const char* kLicence =
    "Copyright (C) 2026 The Vantrel developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

struct THeldMessage {
    QtMsgType Type;
    QByteArray File;
    int Line;
    QByteArray Function;
    QByteArray Category;
    QString Text;
};

QtMessageHandler g_previousHandler = nullptr;
std::vector<THeldMessage> g_held;

QByteArray Reason(const QString& fatal)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    // The platform plugin warns with the cause ("could not connect to display
    // :9") before Qt gives up with its report about plugins.
    for (const THeldMessage& held : g_held)
        if (held.Type == QtWarningMsg || held.Type == QtCriticalMsg)
            return held.Text.section(u'\n', 0, 0).trimmed().toLocal8Bit();
    return fatal.section(u'\n', 0, 0).trimmed().toLocal8Bit();
}

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        g_held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                          QByteArray(context.category), message});
        return;
    }
    std::fprintf(stderr, "vantrel: cannot open the window: %s\n", Reason(message).constData());
    std::fflush(stderr);
    // Nothing is torn down: the program has not started anything that needs it.
    std::_Exit(kNoDisplayExit);
}

}  // namespace

TCommandLineAction HandleCommandLine(int argc, char** argv)
{
    // Every other argument is left to Qt, which reads its own (-platform, -style, ...).
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintForTheUser(kUsage);
            return TCommandLineAction::PrintedHelp;
        }
        if (std::strcmp(argument, "--version") == 0) {
            PrintForTheUser("vantrel " + std::string(kVantrelVersion) + '\n' + kLicence);
            return TCommandLineAction::PrintedVersion;
        }
    }
    return TCommandLineAction::OpenWindow;
}

void ExitPlainlyWithoutDisplay()
{
    g_held.clear();
    g_previousHandler = qInstallMessageHandler(StartupMessages);
}

void DisplayOpened()
{
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    std::vector<THeldMessage> held;
    held.swap(g_held);
    for (const THeldMessage& message : held) {
        const QMessageLogContext context(message.File.isNull() ? nullptr : message.File.constData(), message.Line,
                                         message.Function.isNull() ? nullptr : message.Function.constData(),
                                         message.Category.isNull() ? nullptr : message.Category.constData());
        qt_message_output(message.Type, context, message.Text);
    }
}
