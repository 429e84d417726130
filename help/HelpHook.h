#pragma once
// The help hook: routes the application's help requests to the HTML Help
// control, and closes the help windows at the end.

#include "AppHelp.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <string>

class THookHelpSystem {
public:
    // Stores the settings, saves AppHelp().OnHelp and puts HelpHook in its
    // place. An empty windowDefinition means the file's default window. The
    // control is always called through its API inside our own process, so
    // there is no host kind to choose.
    THookHelpSystem(std::string helpFile, std::string windowDefinition);

    // The release: first CloseAllHelpWindows, then the saved
    // handler goes back into AppHelp().OnHelp, but only while that slot still
    // holds this hook's own handler. A hook released out of turn leaves the
    // slot alone and hands its saved handler to the hook that saved its own,
    // so no handler of a released hook is ever put back.
    ~THookHelpSystem();

    THookHelpSystem(const THookHelpSystem&) = delete;
    THookHelpSystem& operator=(const THookHelpSystem&) = delete;

    // Answers every request as handled (CallHelp false, result true), so no
    // default help runs while the hook is installed. HELP_CONTEXT opens topic
    // Data, or shows the "not installed" warning, or, when no window opens
    // because the help file is nowhere the control looks, the "not found"
    // warning; any other command shows nothing. The saved handler is never
    // called. Never throws.
    bool HelpHook(std::uint16_t Command, std::int32_t Data, bool& CallHelp) noexcept;

private:
    std::string m_helpFile;
    std::string m_windowDefinition;
    THelpEvent m_savedOnHelp;
};

// The help file in the language the window shows: "Vantrel_de.chm" for
// "Vantrel.chm" in German, when the control finds it; the English file as
// given otherwise (English, the source texts, or no file of that language).
std::string LanguageHelpFile(const std::string& helpFile);

// Sends the close-all request (only when the control is installed), then
// gives up the rest of the thread's time slice once. Never throws.
void CloseAllHelpWindows() noexcept;

// The modal warning shown on a help request when the control is missing.
// Both texts are shown in the language of the window (context "THookHelpSystem").
inline constexpr const char* kHtmlHelpNotInstalled =
    QT_TRANSLATE_NOOP("THookHelpSystem", "MS Html Help is not installed on this PC.");
void ShowHtmlHelpNotInstalled();

// The same warning box when the control is there but the help file is not
// where it looks (%1: the help file's name).
inline constexpr const char* kHelpFileMissing = QT_TRANSLATE_NOOP("THookHelpSystem", "The help file %1 was not found.");
void ShowHelpFileMissing(const std::string& helpFile);
QString HelpFileMissingText(const std::string& helpFile);
