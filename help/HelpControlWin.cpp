#include "HelpControl.h"

#include <windows.h>

namespace {

using THtmlHelpEntry = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);

struct TControl {
    bool loaded = false;  // LoadHtmlHelp ran and decided
    HMODULE library = nullptr;
    THtmlHelpEntry entry = nullptr;
};

TControl& Control()
{
    static TControl control;
    return control;
}

}  // namespace

bool LoadHtmlHelp(const char* library)
{
    TControl& control = Control();
    if (control.loaded)
        return control.entry != nullptr;
    control.loaded = true;
    control.library = library ? LoadLibraryA(library) : nullptr;
    if (!control.library)
        return false;
    control.entry = reinterpret_cast<THtmlHelpEntry>(
        reinterpret_cast<void*>(GetProcAddress(control.library, "HtmlHelpA")));
    return control.entry != nullptr;
}

void UnloadHtmlHelp()
{
    TControl& control = Control();
    if (control.library)
        FreeLibrary(control.library);
    control = TControl{};
}

bool HtmlHelpInstalled()
{
    return Control().entry != nullptr;
}

THelpHandle ShowHelpTopic(THelpHandle caller, const char* file, std::uintptr_t data)
{
    // The file goes to the control exactly as given; a bare name is looked
    // for in the current folder and in the folders registered under
    // HKLM\SOFTWARE\Microsoft\Windows\HTML Help.
    const HWND owner = caller ? static_cast<HWND>(caller.Native()) : GetDesktopWindow();
    return THelpHandle(Control().entry(owner, file, HH_HELP_CONTEXT, data));
}

void CloseAllHelpWindows(THelpHandle caller)
{
    Control().entry(static_cast<HWND>(caller.Native()), nullptr, HH_CLOSE_ALL, 0);
}

void BringHelpWindowToFront(THelpHandle window)
{
    if (window)
        SetForegroundWindow(static_cast<HWND>(window.Native()));
}
