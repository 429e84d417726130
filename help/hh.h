#pragma once
// The HTML Help control as Vantrel sees it. Linux has no system control, so
// ours is the CHM reading library (chmlib), loaded at run time, plus our own
// help window. Loading decides once whether "the control is installed";
// HtmlHelpA takes the two requests the program makes.
//
// Vantrel links nothing of chmlib: without the library it still starts, and F1
// reports the control as missing.

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// HTML Help commands we answer.
constexpr unsigned HH_HELP_CONTEXT = 15;
constexpr unsigned HH_CLOSE_ALL = 18;

// The library the control rests on, as the dynamic loader finds it.
inline constexpr const char* kChmLibraryName = "libchm.so.1";

// Module start-up: loads library and resolves chm_open, chm_close,
// chm_resolve_object, chm_retrieve_object and chm_enumerate. Decides once
// whether the control is installed; a second call without UnloadHtmlHelp in
// between changes nothing. Tests pass another library name to get the
// "not installed" case. Returns HtmlHelpInstalled().
bool LoadHtmlHelp(const char* library = kChmLibraryName);

// Module end: destroys any help window that is still there, closes its file
// and unloads the library. Call it only after the main window is destroyed.
void UnloadHtmlHelp();

// Whether the library and all its entry points were found.
bool HtmlHelpInstalled();

// The control's request entry point.
//   HH_HELP_CONTEXT: file is the help file (a bare name is looked for beside the
//     executable, then in the installed data folder, then in the current folder;
//     "file>window" names a window definition, which our viewer ignores), data
//     the context number. Shows that topic in the file's help window, raised and
//     activated, and returns the window; returns nullptr when the control is not
//     installed or the file or the context cannot be opened, and then shows nothing.
//   HH_CLOSE_ALL: closes and destroys every help window; returns nullptr.
// caller stands for the calling window (nullptr: the desktop); the help window
// is never owned by it. Never throws.
QWidget* HtmlHelpA(QWidget* caller, const char* file, unsigned command, std::uintptr_t data);

// One request as it reached HtmlHelpA; file is empty for a null file.
struct THtmlHelpRequest {
    QWidget* caller;
    std::string file;
    unsigned command;
    std::uintptr_t data;
};

// Test seam: called with every request before the control acts on it.
// An empty function removes the observer.
using THtmlHelpObserver = std::function<void(const THtmlHelpRequest&)>;
void SetHtmlHelpObserver(THtmlHelpObserver observer);
