#include "ConsoleOutput.h"

#include <cstdio>

#include <windows.h>

namespace {

std::wstring Wide(const std::string& text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

bool Write(const std::string& text)
{
    return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
}

}  // namespace

void PrintForTheUser(const std::string& text)
{
    // Redirected to a file or a pipe, standard output is there as it is.
    const DWORD type = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE));
    if ((type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE) && Write(text))
        return;
    // Started from a console: the system gave a window program none, so the
    // text goes to the one of the program that started it. cmd.exe does not
    // wait for a window program, so it may stand after the next prompt.
    if (AttachConsole(ATTACH_PARENT_PROCESS) && std::freopen("CONOUT$", "w", stdout) && Write(text))
        return;
    // NUL or another device the user chose takes it as it is.
    if (type == FILE_TYPE_CHAR && Write(text))
        return;
    // Started without any (a shortcut, Explorer): a box shows it.
    MessageBoxW(nullptr, Wide(text).c_str(), L"Vantrel", MB_OK | MB_ICONINFORMATION);
}
