#pragma once
// The HTML Help control as Vantrel sees it. On Windows it is the system's
// control (hhctrl.ocx, HelpControlWin.cpp). Linux has no system control, so ours is the
// CHM reading library (chmlib) plus our own help window (HelpControl.cpp). Either is
// loaded at run time: loading decides once whether "the control is
// installed", and HtmlHelpA takes the two requests the program makes.
//
// Vantrel links nothing of either library: without it the program still
// starts, and F1 reports the control as missing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// HTML Help commands we answer.
constexpr unsigned HH_HELP_CONTEXT = 15;
constexpr unsigned HH_CLOSE_ALL = 18;

// The library the control rests on, as the system's loader finds it.
#ifdef _WIN32
inline constexpr const char* kHtmlHelpLibrary = "hhctrl.ocx";
#else
inline constexpr const char* kHtmlHelpLibrary = "libchm.so.1";
#endif

// A window as the control takes and returns it: the system's window handle
// on Windows, the help viewer's top-level widget on Linux. Empty stands for
// the desktop as a caller and for "no window" as a result.
class THelpHandle {
public:
    constexpr THelpHandle() = default;
    constexpr THelpHandle(std::nullptr_t) {}
    constexpr explicit THelpHandle(void* native) : m_native(native) {}
    void* Native() const { return m_native; }
    explicit operator bool() const { return m_native != nullptr; }
    bool operator==(const THelpHandle&) const = default;

private:
    void* m_native = nullptr;
};

// Module start-up: loads library and resolves the entry points the control
// needs. Decides once whether the control is installed; a second call
// without UnloadHtmlHelp in between changes nothing. Tests pass another
// library name to get the "not installed" case. Returns HtmlHelpInstalled().
bool LoadHtmlHelp(const char* library = kHtmlHelpLibrary);

// Module end: any help window still there is destroyed and the control
// forgotten (on Windows hhctrl.ocx stays loaded until the process ends, as
// its own thread may still be closing a window). Call it only after the main
// window is destroyed.
void UnloadHtmlHelp();

// Whether the library and all its entry points were found.
bool HtmlHelpInstalled();

// The control's request entry point.
//   HH_HELP_CONTEXT: file is the help file ("file>window" names a window
//     definition), data the context number. Shows that topic in a help window
//     and returns the window; returns an empty handle when the control is not
//     installed or the file or the context cannot be opened. The Linux control
//     looks for a bare name beside the executable, then in the installed data
//     folder, then in the current folder, ignores the window definition, and
//     raises and activates its window itself.
//   HH_CLOSE_ALL: closes every help window; returns an empty handle.
// caller is the calling window (empty: the desktop); the help window is never
// owned by it. Never throws.
THelpHandle HtmlHelpA(THelpHandle caller, const char* file, unsigned command, std::uintptr_t data);

// Whether the help file of an HH_HELP_CONTEXT request ("file" or
// "file>window") is where the control looks for it. On Windows a bare name
// is looked for in the current folder, beside the executable (HtmlHelpA
// tries there when the system's control does not find the bare name) and in
// the folder registered for it under HKLM\SOFTWARE\Microsoft\Windows\HTML Help;
// on Linux where HtmlHelpA looks for it. Tells a missing file from a topic
// the file does not have. Never throws.
bool HelpFileFound(const char* file);

// Brings a window that HtmlHelpA returned to the foreground.
void BringHelpWindowToFront(THelpHandle window);

// One request as it reached HtmlHelpA; file is empty for a null file.
struct THtmlHelpRequest {
    THelpHandle caller;
    std::string file;
    unsigned command;
    std::uintptr_t data;
};

// Test seam: called with every request before the control acts on it.
// An empty function removes the observer.
using THtmlHelpObserver = std::function<void(const THtmlHelpRequest&)>;
void SetHtmlHelpObserver(THtmlHelpObserver observer);

// What each system's control does for the two requests; HtmlHelpA
// (HelpControlShared.cpp) calls them only while the control is installed,
// after the observer has seen the request, and turns anything they throw
// into an empty handle.
//   ShowHelpTopic: HH_HELP_CONTEXT of file at context data; the help window,
//     or an empty handle when the file or the context cannot be opened.
//   CloseAllHelpWindows: HH_CLOSE_ALL.
THelpHandle ShowHelpTopic(THelpHandle caller, const char* file, std::uintptr_t data);
void CloseAllHelpWindows(THelpHandle caller);
