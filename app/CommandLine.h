#pragma once
// The few things the program does before, or instead of, opening its window:
// --help and --version, and a plain reason when no window can be opened.

// What main does with its arguments.
enum class TCommandLineAction {
    OpenWindow,      // no option of ours: start as usual (Qt's own options pass through)
    PrintedHelp,     // --help / -h showed the usage (PrintForTheUser): end with 0
    PrintedVersion,  // --version showed the version: end with 0
};

// The exit code when no window system could be reached.
inline constexpr int kNoDisplayExit = 1;

// Reads the options meant for Vantrel; prints what they ask for.
TCommandLineAction HandleCommandLine(int argc, char** argv);

// Until the application object exists: a failure to reach the window system
// ends the program with one line naming the reason and kNoDisplayExit,
// instead of Qt's report about its plugins and an abort. Qt's messages of
// that time are held back: the first warning is the reason shown in that
// line, and when the window system answers they all go out as usual.
void ExitPlainlyWithoutDisplay();
// The application object is there: the held messages and all later ones go
// their usual way.
void DisplayOpened();
