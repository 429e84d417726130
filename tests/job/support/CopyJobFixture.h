#pragma once
// A source folder, a destination folder and one run of the job: the fixture
// of the job tests that hold on every platform and of those that need Linux.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "CopyJob.h"
#include "TestSupport.h"

using Calls = std::vector<std::string>;

// How a run begins once its settings and destination are taken: the bar
// goes from 0 to 1000 once per run.
inline const Calls kStart = {"EnableCopy(false)", "ShowStatus(Init)", "SetProgressMax(1000)",
                             "ShowStatus(Hole Fileinfos)", "RepaintWindow"};

// A source folder and a destination folder, and one run of the job.
class CopyJobTest : public ::testing::Test {
protected:
    std::string Source(const std::string& name) const { return src / name; }

    // A file of size bytes named name; sizes from 64 KiB up are sparse, with
    // a few bytes of their own at both ends so no two are alike.
    std::string MakeSource(const std::string& name, std::int64_t size)
    {
        const std::string path = Source(name);
        if (size < (64 << 10)) {
            WriteFile(path, PatternBytes(static_cast<std::size_t>(size), m_nextSeed++));
        } else {
            WriteSparse(path, size,
                        {{0, PatternBytes(512, m_nextSeed)}, {size - 100, PatternBytes(100, m_nextSeed + 1)}});
            m_nextSeed += 2;
        }
        m_sourceByName[Utf8Of(PathOf(name).filename())] = path;  // name may lie in a subfolder
        return path;
    }

    // count selected sources prefix<n>.ext of size bytes each, listed in host;
    // returns their paths by file name. n runs on across calls, so every
    // case of a table gets files of its own.
    std::map<std::string, std::string> MakeSelectedSources(RecordingHost& selectedHost, int count, std::int64_t size,
                                                           const std::string& prefix, const std::string& ext)
    {
        std::map<std::string, std::string> byName;
        for (int i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(m_nextName++) + ext;
            byName[name] = MakeSource(name, size);
            selectedHost.entries.push_back(TSourceEntry{byName[name], true});
        }
        return byName;
    }

    void Run(std::int32_t medium, std::int32_t tracks = 0, std::uint64_t seed = 1)
    {
        settings.DestinationPath = dest.Path();
        settings.MediumIndex = medium;
        settings.MakeAlbums = tracks > 0;
        settings.TracksPerAlbum = tracks > 0 ? tracks : 5;
        job.SetSeed(seed);
        job.Run(settings, host, host);
    }

    // Whether a case that copies this many bytes is left out here: where the
    // copy layer writes the holes of the sparse sources as zeros, gigabytes
    // would be written.
    static bool TooLargeHere(std::int64_t copiedBytes, const char* name)
    {
        if (CopiesOfHolesAreCheap() || copiedBytes <= (256LL << 20))
            return false;
        std::printf("note: case \"%s\" left out here, it would write %lld MiB of zeros\n", name,
                    static_cast<long long>(copiedBytes >> 20));
        return true;
    }

    std::map<std::string, std::string> CheckedCopies(const std::set<std::string>& others = {})
    {
        return CheckCopies(dest.Path(), m_sourceByName, others);
    }

    TempDir src;
    TempDir dest;
    RecordingHost host;
    TJobSettings settings;
    TCopyJob job;

private:
    std::uint32_t m_nextSeed = 100;
    int m_nextName = 0;
    std::map<std::string, std::string> m_sourceByName;
};

// A table case's name as a test name: GoogleTest takes letters, digits and _.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};
