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
    // A key of a UTF-8 locale's collation runs to six or seven bytes a
    // character (a weight of each level, the last one three bytes): written
    // into a scratch buffer of the thread that is large enough for nearly
    // every path, strxfrm runs once, and the key takes only what it needs.
    thread_local std::string scratch;
    const std::size_t room = text.size() * 8 + 32;
    if (scratch.size() < room)
        scratch.resize(room);
    std::size_t length = std::strxfrm(scratch.data(), text.c_str(), scratch.size());
    if (length >= scratch.size()) {
        scratch.resize(length + 1);
        length = std::strxfrm(scratch.data(), text.c_str(), scratch.size());
    }
    return scratch.substr(0, length);
}

char32_t UpperCaseOf(char32_t code)
{
    const locale_t locale = UnicodeLocale();
    return locale ? static_cast<char32_t>(::towupper_l(static_cast<wint_t>(code), locale)) : code;
}
