#include <gtest/gtest.h>

#include "run/Names.h"

namespace {

const TNameRules kLinux{};                     // ext4, tmpfs: 255 bytes, any byte but "/"
const TNameRules kFat{true, true, 1020, 255};  // FAT, exFAT, NTFS

std::size_t Utf16Units(const std::string& text)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

struct SafeCase {
    const char* name;
    std::string given;
    const TNameRules& rules;
    std::string safe;
};

const std::string k240a(240, 'a');
const std::string k300u(300, 'u');

const SafeCase kSafeNames[] = {
    {"ordinary name stays", "001_Song.mp3", kFat, "001_Song.mp3"},
    {"refused characters become _", "001_What? Now: \"Live\" <1> | *.mp3", kFat, "001_What_ Now_ _Live_ _1_ _ _.mp3"},
    {"backslash and control characters", "001_AC\\DC\t\x01.mp3", kFat, "001_AC_DC__.mp3"},
    {"trailing dot and blanks", "001_Song. .", kFat, "001_Song___"},
    {"a dot inside stays", "001_Mr. Blue.mp3", kFat, "001_Mr. Blue.mp3"},
    {"no UTF-8 on FAT", "001_caf\xE9.mp3", kFat, "001_caf_.mp3"},
    // Lead bytes 0xF5 to 0xFF begin no UTF-8 sequence, whatever follows them.
    {"lead bytes past U+10FFFF", "001_a\xF5\x80\x80 \xF8\x88\x80\x80\x80 \xFF.mp3", kFat, "001_a___ _____ _.mp3"},
    {"the last code points stay", "001_\xEF\xBF\xBD\xF4\x8F\xBF\xBF.mp3", kFat, "001_\xEF\xBF\xBD\xF4\x8F\xBF\xBF.mp3"},
    {"ext4 keeps all of these", "001_What? Now: \"Live\" <1> | *.", kLinux, "001_What? Now: \"Live\" <1> | *."},
    {"ext4 keeps bytes that are no UTF-8", "001_caf\xE9.mp3", kLinux, "001_caf\xE9.mp3"},
    {"umlauts stay", "001_Ärger über Öl.mp3", kFat, "001_Ärger über Öl.mp3"},
    {"255 bytes fit on ext4", "001_" + std::string(247, 'a') + ".mp3", kLinux, "001_" + std::string(247, 'a') + ".mp3"},
    // 252 bytes of source name: the prefix pushes it past 255, so the middle goes.
    {"252-byte name on ext4", "001_" + std::string(124, 'h') + std::string(124, 't') + ".mp3", kLinux,
     "001_" + std::string(124, 'h') + std::string(123, 't') + ".mp3"},
};

TEST(MediumSafeName, ReplacesRefusedCharactersAndShortensInTheMiddle)
{
    for (const auto& c : kSafeNames)
        EXPECT_EQ(MediumSafeName(c.given, c.rules, 4), c.safe) << c.name;
}

TEST(MediumSafeName, KeepsPrefixExtensionAndCharacterBoundaries)
{
    // Two-byte characters: ext4 counts bytes, FAT counts UTF-16 units, and a
    // cut never splits a character.
    std::string longUmlauts;
    for (int i = 0; i < 200; ++i)
        longUmlauts += "ä";
    const std::string given = "1000_" + longUmlauts + ".flac";

    const std::string onExt4 = MediumSafeName(given, kLinux, 5);
    EXPECT_LE(onExt4.size(), 255u);
    EXPECT_GE(onExt4.size(), 254u);  // as long as whole characters allow
    EXPECT_EQ(onExt4.substr(0, 5), "1000_");
    EXPECT_TRUE(onExt4.ends_with("ä.flac")) << onExt4;
    EXPECT_EQ((onExt4.size() - 5 - 5) % 2, 0u) << "a character was split";

    const std::string onFat = MediumSafeName(given, kFat, 5);
    EXPECT_EQ(onFat, given) << "210 UTF-16 units fit on FAT";
    const std::string tooLongForFat = "001_" + k300u + ".mp3";
    const std::string shortened = MediumSafeName(tooLongForFat, kFat, 4);
    EXPECT_EQ(Utf16Units(shortened), 255u);
    EXPECT_EQ(shortened, "001_" + std::string(247, 'u') + ".mp3");

    // Four-byte characters are two UTF-16 units each.
    std::string clefs;
    for (int i = 0; i < 130; ++i)
        clefs += "\U0001D11E";
    const std::string clefName = MediumSafeName("001_" + clefs + ".mp3", kFat, 4);
    EXPECT_LE(Utf16Units(clefName), 255u);
    EXPECT_EQ((clefName.size() - 8) % 4, 0u) << "a character was split";

    // An "extension" that is most of the name is no extension: cut the end.
    const std::string noExtension = MediumSafeName("001_a." + k300u, kLinux, 4);
    EXPECT_EQ(noExtension.size(), 255u);
    EXPECT_EQ(noExtension.substr(0, 6), "001_a.");
}

struct KeyCase {
    const char* a;
    const char* b;
    bool sameOnFat;
};
const KeyCase kKeys[] = {
    {"/m/Disk001/001_X.mp3", "/m/Disk001/001_x.mp3", true},
    {"/m/ÄRGER.mp3", "/m/ärger.mp3", true},
    {"/m/Σ.mp3", "/m/σ.mp3", true},
    {"/m/a.mp3", "/m/b.mp3", false},
    {"/m/caf\xE9", "/m/caf\xC9", false},  // no UTF-8: compared as bytes
};

TEST(NameKey, EqualIgnoringCaseOnlyWhereTheFileSystemIgnoresIt)
{
    for (const auto& c : kKeys) {
        EXPECT_EQ(NameKey(c.a, kFat) == NameKey(c.b, kFat), c.sameOnFat) << c.a << " / " << c.b;
        EXPECT_EQ(NameKey(c.a, kLinux) == NameKey(c.b, kLinux), std::string(c.a) == c.b) << c.a;
    }
}

}  // namespace
