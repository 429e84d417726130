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

THelpHandle HtmlHelpA(THelpHandle caller, const char* file, unsigned command, std::uintptr_t data)
{
    try {
        NotifyHtmlHelpObserver(THtmlHelpRequest{caller, file ? std::string(file) : std::string(), command, data});
        const THtmlHelpEntry entry = Control().entry;
        if (!entry)
            return nullptr;
        switch (command) {
        case HH_HELP_CONTEXT: {
            // The file goes to the control exactly as given; a bare name is
            // looked for in the current folder and in the folders registered
            // under HKLM\SOFTWARE\Microsoft\Windows\HTML Help.
            if (!file)
                return nullptr;
            const HWND owner = caller ? static_cast<HWND>(caller.Native()) : GetDesktopWindow();
            return THelpHandle(entry(owner, file, HH_HELP_CONTEXT, data));
        }
        case HH_CLOSE_ALL:
            entry(static_cast<HWND>(caller.Native()), nullptr, HH_CLOSE_ALL, 0);
            return nullptr;
        default:
            return nullptr;
        }
    } catch (...) {
        // The control reports nothing to its caller but the missing window.
        return nullptr;
    }
}

void BringHelpWindowToFront(THelpHandle window)
{
    if (window)
        SetForegroundWindow(static_cast<HWND>(window.Native()));
}
