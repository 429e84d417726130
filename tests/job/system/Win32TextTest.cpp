// Paths for the wide calls: UTF-16, and the long form where a path is longer
// than the plain calls reach.
#include <gtest/gtest.h>

#include "system/Win32Text.h"

namespace {

// Wine reaches long paths without the long form; Windows does not. So the
// form itself is checked here.
struct WideCase {
    std::string name;
    std::string path;
    std::wstring wide;
};
const std::string k300(300, 'x');
const std::wstring kW300(300, L'x');
const WideCase kWidePaths[] = {
    {"short stays", "C:\\Musik\\a.mp3", L"C:\\Musik\\a.mp3"},
    {"UTF-16 of the UTF-8", "C:\\Ärger\\😀.mp3", L"C:\\\u00C4rger\\\U0001F600.mp3"},
    {"long drive path", "C:\\" + k300, L"\\\\?\\C:\\" + kW300},
    {"long with slashes and dots", "C:/a/../" + k300, L"\\\\?\\C:\\" + kW300},
    {"long UNC path", "\\\\server\\share\\" + k300, L"\\\\?\\UNC\\server\\share\\" + kW300},
    {"long form stays", "\\\\?\\C:\\" + k300, L"\\\\?\\C:\\" + kW300},
    {"long relative stays relative", k300, kW300},
};

TEST(WidePath, LongPathsTakeTheLongForm)
{
    for (const auto& c : kWidePaths)
        EXPECT_TRUE(WidePath(c.path) == c.wide) << c.name;
}

}  // namespace
