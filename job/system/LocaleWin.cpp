#include "system/Locale.h"

#include <windows.h>

#include "system/Win32Text.h"

bool CollatesInByteOrder()
{
    return false;  // Windows sorts by the user's locale, never by code point
}

// The sort key of the user's locale: its byte order is CompareStringEx's order.
std::string CollationKey(const std::string& text)
{
    const std::wstring wide = WideOf(text);
    const int size = static_cast<int>(wide.size());
    const int length =
        ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, wide.c_str(), size, nullptr, 0, nullptr, nullptr, 0);
    if (length <= 0)
        return text;
    std::string key(static_cast<std::size_t>(length), '\0');
    ::LCMapStringEx(LOCALE_NAME_USER_DEFAULT, LCMAP_SORTKEY, wide.c_str(), size, reinterpret_cast<LPWSTR>(key.data()),
                    length, nullptr, nullptr, 0);
    while (!key.empty() && key.back() == '\0')
        key.pop_back();
    return key;
}

char32_t UpperCaseOf(char32_t code)
{
    if (code < 0x80)
        return code >= U'a' && code <= U'z' ? code - 32 : code;
    // The invariant locale: names compare the same whoever is logged on.
    wchar_t in[2], out[2];
    int units = 1;
    if (code >= 0x10000) {
        in[0] = static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
        in[1] = static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        units = 2;
    } else {
        in[0] = static_cast<wchar_t>(code);
    }
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, in, units, out, units, nullptr, nullptr, 0) != units)
        return code;
    if (units == 2)
        return 0x10000 + ((static_cast<char32_t>(out[0]) - 0xD800) << 10) + (static_cast<char32_t>(out[1]) - 0xDC00);
    return out[0];
}
