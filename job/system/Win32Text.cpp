/*
 * Converts text between UTF-8 and UTF-16 for the wide Win32 calls, and builds on that long paths
 * and error messages. Both conversions call the system twice, first for the length and then for
 * the text. Empty input returns early, since the system calls take a length of 0 as an error.
 */
#include "system/Win32Text.h"

#include <windows.h>

std::wstring WideOf(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8Of(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring WidePath(const std::string& path)
{
    std::wstring wide = WideOf(path);
    // CreateDirectoryW stops at 248 characters, the other calls at 260.
    if (wide.size() < 248 || wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    // Only "C:\" or "C:/" counts as a drive path: "C:name" depends on the drive's current folder
    // and stays as it is.
    const bool drive = wide.size() >= 3 && wide[1] == L':' && (wide[2] == L'\\' || wide[2] == L'/');
    const bool unc = (wide[0] == L'\\' || wide[0] == L'/') && (wide[1] == L'\\' || wide[1] == L'/');
    if (!drive && !unc)
        return wide;
    // The long form takes the path literally: no "." or "..", no slashes.
    DWORD length = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    // With no buffer the call returns the length including the closing null; on success the second
    // call returns it without, so a result that reaches full.size() means failure.
    std::wstring full(length, L'\0');
    length = ::GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return wide;
    full.resize(length);
    if (drive)
        return L"\\\\?\\" + full;
    // Both leading backslashes go: "\\server\share" becomes "\\?\UNC\server\share".
    return L"\\\\?\\UNC\\" + full.substr(2);
}

std::string WinErrorText(unsigned long code)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, so it must go back through LocalFree. Inserts are ignored
    // because no arguments are passed for them.
    const DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty()
           && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "Windows error " + std::to_string(code);
    return Utf8Of(text);
}
