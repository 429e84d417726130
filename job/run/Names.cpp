/*
 * Turns a copy's name into one the destination's file system accepts, compares names as that
 * system does, and numbers copies and folders. Names are first split into characters that remember
 * whether their bytes were valid UTF-8; replacing, measuring, shortening and upper-casing then
 * work on whole characters, so no multi-byte sequence is cut in half. The limits and the case rule
 * come in with each call as TNameRules, and nothing is kept between calls.
 */
#include "run/Names.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "system/Locale.h"
#include "system/Paths.h"

namespace {

// "%3.3d": at least three digits with leading zeros, never cut.
std::string Number3(std::int32_t n)
{
    // Room for the longest int: "-2147483648" is 11 characters plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%3.3d", static_cast<int>(n));
    return text;
}

// One character of a name: its bytes, and the code point when they are UTF-8.
struct TChar {
    std::string_view bytes;
    // Stays 0 for a byte that is no UTF-8, so valid must be tested to tell it from a real NUL.
    char32_t code = 0;
    bool valid = false;
};

// Decodes the character at at, which must lie inside text. Whatever fails a check comes back as a
// single invalid byte, so decoding resumes at the very next one. The bytes C3 A4 give 3, then 3 *
// 64 + 0x24 = U+00E4.
TChar NextChar(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {text.substr(at, 1), lead, true};
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4
        : lead >= 0xE0 && lead <= 0xEF                      ? 3
        : lead >= 0xC2 && lead < 0xE0                       ? 2
                                                            : 0;
    // Must come before the loop below, which would otherwise read past the end of a sequence cut
    // short.
    if (length == 0 || at + length > text.size())
        return {text.substr(at, 1)};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {text.substr(at, 1)};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms and surrogates are no UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return {text.substr(at, 1)};
    return {text.substr(at, length), code, true};
}

// The pieces are views into text, which must outlive them; joined again they give text byte for
// byte.
std::vector<TChar> Split(std::string_view text)
{
    std::vector<TChar> chars;
    for (std::size_t at = 0; at < text.size(); at += chars.back().bytes.size())
        chars.push_back(NextChar(text, at));
    return chars;
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool RefusedOnWindows(const TChar& c)
{
    if (!c.valid || c.code < 0x20)
        return true;
    constexpr std::string_view kRefused = "\\/:*?\"<>|";
    // Without the range test the cast would cut U+013A down to 0x3A and refuse it as a colon.
    return c.code < 0x80 && kRefused.find(static_cast<char>(c.code)) != std::string_view::npos;
}

std::size_t Utf16Units(const TChar& c)
{
    return c.valid && c.code >= 0x10000 ? 2 : 1;
}

bool Fits(const std::vector<TChar>& chars, const TNameRules& rules)
{
    std::size_t bytes = 0, units = 0;
    for (const auto& c : chars) {
        bytes += c.bytes.size();
        units += Utf16Units(c);
    }
    // A MaxNameUtf16 of 0 means no limit in units.
    return bytes <= rules.MaxNameBytes && (rules.MaxNameUtf16 == 0 || units <= rules.MaxNameUtf16);
}

}  // namespace

std::string MediumSafeName(const std::string& name, const TNameRules& rules, std::size_t keepPrefix)
{
    keepPrefix = std::min(keepPrefix, name.size());
    std::vector<TChar> chars = Split(std::string_view(name).substr(keepPrefix));
    const TChar underscore{"_", U'_', true};
    if (rules.WindowsNames) {
        for (auto& c : chars) {
            if (RefusedOnWindows(c))
                c = underscore;
        }
        // Windows drops dots and spaces at the end of a name, so "Intro..." becomes "Intro___".
        for (auto it = chars.rbegin(); it != chars.rend() && (it->code == U'.' || it->code == U' '); ++it)
            *it = underscore;
    }

    TNameRules rest = rules;
    // The prefix counts one unit per byte in both limits, which holds for ASCII such as "001_":
    // 255 leaves 251.
    rest.MaxNameBytes = rules.MaxNameBytes > keepPrefix ? rules.MaxNameBytes - keepPrefix : 0;
    if (rules.MaxNameUtf16 != 0)
        rest.MaxNameUtf16 = rules.MaxNameUtf16 > keepPrefix ? rules.MaxNameUtf16 - keepPrefix : 0;
    if (!Fits(chars, rest)) {
        // The extension tells players what the file is; the middle of the
        // title is what a reader misses least.
        std::size_t stemEnd = chars.size();
        for (std::size_t i = chars.size(); i-- > 1;) {
            if (chars[i].code == U'.' && chars[i].valid) {
                // A longer tail, dot included, is taken as part of the title and shortened with
                // it.
                if (chars.size() - i <= 16)
                    stemEnd = i;
                break;
            }
        }
        while (stemEnd > 0 && !Fits(chars, rest)) {
            // "abcde" loses c, then d: both ends of the stem survive longest.
            chars.erase(chars.begin() + static_cast<std::ptrdiff_t>(stemEnd / 2));
            --stemEnd;
        }
        while (!chars.empty() && !Fits(chars, rest))
            chars.pop_back();
    }

    std::string safe = name.substr(0, keepPrefix);
    for (const auto& c : chars)
        safe += c.bytes;
    return safe;
}

std::string NameKey(std::string_view name, const TNameRules& rules)
{
    if (!rules.IgnoresCase)
        return std::string(name);
    std::string key;
    key.reserve(name.size());
    for (const auto& c : Split(name)) {
        if (!c.valid) {
            // Kept as it is, so names differing only in broken bytes get different keys.
            key += c.bytes;
        } else if (c.code < 0x80) {
            key += static_cast<char>(c.code >= U'a' && c.code <= U'z' ? c.code - 32 : c.code);
        } else {
            AppendUtf8(key, UpperCaseOf(c.code));
        }
    }
    return key;
}

std::size_t Utf16Length(std::string_view name)
{
    std::size_t units = 0;
    for (const auto& c : Split(name))
        units += Utf16Units(c);
    return units;
}

std::string NumberPrefix(std::int32_t number)
{
    // IsRunCopyName knows earlier copies by this form, three or more digits and "_"; the two must
    // change together.
    return Number3(number) + "_";
}

std::string DiskFolder(const std::string& destination, std::int32_t diskNo)
{
    // The folder checks in RunChecks.cpp look for the same words, "Disk" and "Album", with at
    // least three digits.
    return JoinPath(destination, "Disk" + Number3(diskNo));
}

std::string AlbumFolder(const std::string& diskFolder, std::int32_t albumNo)
{
    return JoinPath(diskFolder, "Album" + Number3(albumNo));
}
