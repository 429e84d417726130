#pragma once
// Text at the edge of the Win32 API: the job keeps UTF-8, the system takes
// UTF-16, so every name works whatever the ANSI code page is.

#include <string>

// UTF-8 to UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring WideOf(const std::string& text);
std::string Utf8Of(const std::wstring& text);

// path as the wide calls take it: an absolute path of 248 characters or more
// gets the "\\?\" form (slashes made backslashes, as that form takes no
// slash), so long paths work; anything else stays as it is.
std::wstring WidePath(const std::string& path);

// The system's text for a Win32 error code, without the closing line break.
std::string WinErrorText(unsigned long code);
