#include "system/Locale.h"

#include <clocale>
#include <cstring>
#include <cwctype>

#include <locale.h>

namespace {

// Unicode's simple mappings, which C.UTF-8 carries whatever the user's
// locale is.
locale_t UnicodeLocale()
{
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return locale;
}

}  // namespace

bool CollatesInByteOrder()
{
    // C.UTF-8 collates by code point, which UTF-8 bytes keep.
    const std::string collation = std::setlocale(LC_COLLATE, nullptr);
    return collation == "C" || collation == "POSIX" || collation == "C.UTF-8" || collation == "C.utf8";
}

// One key per path is much cheaper than strcoll in every comparison, which
// redoes the locale's work each time.
std::string CollationKey(const std::string& text)
{
    std::string key(text.size() * 4 + 16, '\0');
    std::size_t length = std::strxfrm(key.data(), text.c_str(), key.size());
    if (length >= key.size()) {
        key.resize(length + 1);
        length = std::strxfrm(key.data(), text.c_str(), key.size());
    }
    key.resize(length);
    return key;
}

char32_t UpperCaseOf(char32_t code)
{
    const locale_t locale = UnicodeLocale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(code), locale)) : code;
}
