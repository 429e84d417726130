#pragma once
// What the tests of the Windows file layer and of the job on Windows
// destinations share: a folder of the test's own, its paths with
// backslashes, and names in several scripts.

#include <gtest/gtest.h>

#include <string>

#include "system/Paths.h"
#include "TestSupport.h"

// A folder for a test's files, deep ones too (the long form reaches beyond
// 260 characters); one already there will do.
bool MakeFolder(const std::string& path);

// A folder of the test's own; In names a path in it as the job receives it,
// with backslashes.
class WindowsFolderTest : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return JoinPath(dir.Path(), name); }
    TempDir dir;
};

// Names in several scripts, one beyond the BMP: UTF-8 in, UTF-16 on disk.
inline const std::string kUnicodeNames[] = {
    "Ärger über Öl.mp3", "Ελληνικά σ.mp3", "日本語の歌.mp3", "emoji 😀 beyond the BMP.mp3", "Ça va – “quoted”.flac",
};
