#include "TestSupport.h"
#include "TestSupportWin.h"
// The Windows side of the test support: files through the wide calls, Win32
// error codes, and a process that has ended.

#include <cstring>
#include <fstream>
#include <vector>

#include <windows.h>
#include <winioctl.h>

#include "system/FsResult.h"
#include "system/Win32Text.h"

void WriteSparse(const std::string& path, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& chunks)
{
    const HANDLE file =
        ::CreateFileW(PathOf(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + path);
    // Where the file system knows no holes the unwritten ranges read as zeros
    // all the same; under Wine on Linux they become holes.
    DWORD returned = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    bool ok = true;
    for (const auto& [offset, data] : chunks) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD written = 0;
        ok = ok && ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN)
            && ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr)
            && written == data.size();
    }
    LARGE_INTEGER end;
    end.QuadPart = size;
    ok = ok && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
    ::CloseHandle(file);
    if (!ok)
        throw std::runtime_error("cannot fill " + path);
}

bool SameContent(const std::string& a, const std::string& b)
{
    std::ifstream fa(PathOf(a), std::ios::binary), fb(PathOf(b), std::ios::binary);
    if (!fa || !fb)
        return false;
    static std::vector<char> ba(256 << 10), bb(256 << 10);
    while (true) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount() || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(fa.gcount())) != 0)
            return false;
        if (!fa || !fb)
            return fa.eof() && fb.eof();
    }
}

bool MakeFolder(const std::string& path)
{
    return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CopiesOfHolesAreCheap()
{
    return false;  // the copy layer writes every byte
}

int ErrorCode(const std::string& failure)
{
    return failure == "exists" ? ERROR_ALREADY_EXISTS : ERROR_IO_DEVICE;
}

std::string Reason(int code)
{
    return SystemErrorText(code);
}

unsigned long EndedProcessId()
{
    // This test program, asked for nothing: it ends at once.
    std::wstring self(MAX_PATH, L'\0');
    self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::wstring command = L"\"" + self + L"\" --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &process))
        throw std::runtime_error("cannot start a process");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return process.dwProcessId;
}

unsigned long LiveProcessId()
{
    return ::GetCurrentProcessId();
}

// Every Windows locale sorts as the German one does: nothing to set.
GermanCollation::GermanCollation() = default;
GermanCollation::~GermanCollation() = default;
