/*
 * Answers --help and --version without an application object, and turns a failed start of the
 * window into one line on stderr. HandleCommandLine comes first and tells its caller whether to go
 * on. ExitPlainlyWithoutDisplay and DisplayOpened then bracket the construction of the application
 * object. Between them StartupMessages stores Qt's messages in g_held, and a fatal one makes it
 * print the cause Reason picks and end the process.
 */
#include "CommandLine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QTranslator>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ConsoleOutput.h"
#include "Languages.h"
#include "VantrelVersion.h"

namespace {

// QT_TRANSLATE_NOOP only marks the text for extraction; the lookup happens in Translated, under
// the same context. The English text is part of the key, so a word changed here no longer matches
// its catalogue entry and the text shows untranslated.
constexpr const char* kUsage =
    QT_TRANSLATE_NOOP("TCommandLine",
                      "Usage: vantrel [--help | --version]\n"
                      "Copy a random selection of files into numbered disk folders.\n"
                      "\n"
                      "Vantrel opens its window, in which you pick the files, the destination\n"
                      "folder and the medium; F1 there opens the help.\n"
                      "\n"
                      "  -h, --help     show this help and exit\n"
                      "      --version  show the version and licence and exit\n");

constexpr const char* kCannotOpenWindow = QT_TRANSLATE_NOOP("TCommandLine", "cannot open the window: %1");

constexpr const char* kLicence =
    "Copyright (C) 2026 The Vantrel developers\n"
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// A text of the command line in the user's language. The application
// object does not exist yet (or ever, for --help), so the language's
// catalogue is read here as the application would choose it.
QString Translated(const char* text)
{
    QTranslator catalogue;
    const QString language = ChooseLanguage(QLocale::system().uiLanguages());
    QString translated;
    if (!language.isEmpty() && catalogue.load(QStringLiteral(":/vantrel/translations/vantrel_%1.qm").arg(language)))
        translated = catalogue.translate("TCommandLine", text);
    // Empty covers three cases: no language chosen, a catalogue that did not load, and a text it
    // lacks. Each falls back to the English source.
    return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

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

// Picks the cause in a fixed order: missing display variables, then the earliest held warning or
// critical message, then the fatal text itself. Qt's texts are cut to their first line so the
// report stays on one.
QByteArray Reason(const QString& fatal)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return Translated(QT_TRANSLATE_NOOP("TCommandLine", "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"))
            .toLocal8Bit();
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
        // The context holds bare pointers owned by the caller, so their strings are copied to
        // outlive this call.
        g_held.push_back({type, QByteArray(context.file), context.line, QByteArray(context.function),
                          QByteArray(context.category), message});
        return;
    }
    const QByteArray line = Translated(kCannotOpenWindow).arg(QString::fromLocal8Bit(Reason(message))).toLocal8Bit();
    std::fprintf(stderr, "vantrel: %s\n", line.constData());
    std::fflush(stderr);
    // Nothing is torn down: the program has not started anything that needs it.
    std::_Exit(kNoDisplayExit);
}

}  // namespace

// The first option recognised decides: "--version --help" prints only the version.
TCommandLineAction HandleCommandLine(int argc, char** argv)
{
    // Every other argument is left to Qt, which reads its own (-platform, -style, ...).
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintForTheUser(Translated(kUsage).toStdString());
            return TCommandLineAction::PrintedHelp;
        }
        if (std::strcmp(argument, "--version") == 0) {
            PrintForTheUser("vantrel " + std::string(kVantrelVersion) + '\n' + kLicence);
            return TCommandLineAction::PrintedVersion;
        }
    }
    return TCommandLineAction::OpenWindow;
}

// Call it once before DisplayOpened: a second call would save StartupMessages itself as the
// previous handler.
void ExitPlainlyWithoutDisplay()
{
    g_held.clear();
    g_previousHandler = qInstallMessageHandler(StartupMessages);
}

void DisplayOpened()
{
    // The old handler must be back before the replay, or qt_message_output would hand each message
    // to StartupMessages, which would hold it again.
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    std::vector<THeldMessage> held;
    held.swap(g_held);
    for (const THeldMessage& message : held) {
        // A null QByteArray records a null pointer in the original context, so the replay passes
        // null there again, not an empty string.
        const QMessageLogContext context(message.File.isNull() ? nullptr : message.File.constData(), message.Line,
                                         message.Function.isNull() ? nullptr : message.Function.constData(),
                                         message.Category.isNull() ? nullptr : message.Category.constData());
        qt_message_output(message.Type, context, message.Text);
    }
}
