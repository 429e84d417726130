#include "HelpControl.h"

#include <windows.h>

#include <string>

namespace {

using THtmlHelpEntry = HWND(WINAPI*)(HWND caller, LPCSTR file, UINT command, DWORD_PTR data);
using THtmlHelpWideEntry = HWND(WINAPI*)(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

struct TControl {
    bool loaded = false;  // LoadHtmlHelp ran and decided
    HMODULE library = nullptr;
    THtmlHelpEntry entry = nullptr;
    THtmlHelpWideEntry wideEntry = nullptr;  // for a folder of ours in any script
};

TControl& Control()
{
    static TControl control;
    return control;
}

// A name as HtmlHelpA reads it: in the system's ANSI code page.
std::wstring WideName(const std::string& name)
{
    if (name.empty())
        return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_ACP, 0, name.data(), int(name.size()), wide.data(), length);
    return wide;
}

bool IsBareName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:") == std::string::npos;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder of the running executable, with its separator at the end.
std::wstring ExecutableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// The folder registered for a bare help file name under the key where the
// system's control looks, with its separator at the end; empty when none.
std::wstring RegisteredFolder(const std::string& name)
{
    wchar_t folder[MAX_PATH + 1] = {};
    DWORD bytes = sizeof(folder) - sizeof(wchar_t);
    const std::wstring value = WideName(name);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\HTML Help", value.c_str(), RRF_RT_REG_SZ,
                     nullptr, folder, &bytes)
            != ERROR_SUCCESS
        || folder[0] == L'\0')
        return {};
    std::wstring path(folder);
    if (path.back() != L'\\' && path.back() != L'/')
        path += L'\\';
    return path;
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
    control.entry =
        reinterpret_cast<THtmlHelpEntry>(reinterpret_cast<void*>(GetProcAddress(control.library, "HtmlHelpA")));
    control.wideEntry =
        reinterpret_cast<THtmlHelpWideEntry>(reinterpret_cast<void*>(GetProcAddress(control.library, "HtmlHelpW")));
    return control.entry != nullptr;
}

void UnloadHtmlHelp()
{
    TControl& control = Control();
    // The help windows go first. The library itself stays loaded: the
    // control runs its windows on a thread of its own, HH_CLOSE_ALL returns
    // before that thread has let go of the library, and nothing tells when it
    // has. Freed under that thread, the code of a window still closing is
    // gone and the end of the program crashes; the system frees the library
    // with the process, after its last thread. A later LoadHtmlHelp (tests)
    // finds it still loaded.
    if (control.entry)
        control.entry(nullptr, nullptr, HH_CLOSE_ALL, 0);
    control = TControl{};
}

bool HtmlHelpInstalled()
{
    return Control().entry != nullptr;
}

THelpHandle ShowHelpTopic(THelpHandle caller, const char* file, std::uintptr_t data)
{
    // The file goes to the control exactly as given first; a bare name is
    // looked for in the current folder and in the folders registered under
    // HKLM\SOFTWARE\Microsoft\Windows\HTML Help.
    const HWND owner = caller ? static_cast<HWND>(caller.Native()) : GetDesktopWindow();
    if (const HWND window = Control().entry(owner, file, HH_HELP_CONTEXT, data))
        return THelpHandle(window);
    // A portable copy started from another folder: the file beside the
    // executable, by its full path (wide, as the folder may be named in any
    // script).
    const std::string request(file);
    const std::string::size_type window = request.find('>');
    const std::string name = request.substr(0, window);
    const std::wstring beside = ExecutableFolder() + WideName(name);
    if (!IsBareName(name) || !Control().wideEntry || !IsFile(beside))
        return nullptr;
    const std::wstring path =
        beside + (window == std::string::npos ? std::wstring() : WideName(request.substr(window)));
    return THelpHandle(Control().wideEntry(owner, path.c_str(), HH_HELP_CONTEXT, data));
}

void CloseAllHelpWindows(THelpHandle caller)
{
    Control().entry(static_cast<HWND>(caller.Native()), nullptr, HH_CLOSE_ALL, 0);
}

bool HelpFileFound(const char* file)
{
    if (!file)
        return false;
    const std::string request(file);
    const std::string name = request.substr(0, request.find('>'));
    if (name.empty())
        return false;
    const std::wstring wide = WideName(name);
    if (!IsBareName(name))
        return IsFile(wide);
    if (IsFile(wide) || IsFile(ExecutableFolder() + wide))
        return true;
    const std::wstring registered = RegisteredFolder(name);
    return !registered.empty() && IsFile(registered + wide);
}

void BringHelpWindowToFront(THelpHandle window)
{
    if (window)
        SetForegroundWindow(static_cast<HWND>(window.Native()));
}
