// How the distribution lays the copies out, run through the job: album
// folders, numbers beyond 999, today's discs by the gigabyte, and the random
// draws in the user's collation.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "CopyJobFixture.h"

namespace {

class DistributionTest : public CopyJobTest {};

// ---- Albums ---------------------------------------------------------------------

struct AlbumCase {
    const char* name;
    std::int32_t tracks;
    int candidates;
    std::int64_t size;
    std::vector<std::string> tree;  // copies as "NNN_"
};

const AlbumCase kAlbums[] = {
    {"one candidate", 5, 1, 10, {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_"}},
    {"five tracks, five candidates",
     5,
     5,
     10,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album001/005_"}},
    {"five tracks, six candidates",
     5,
     6,
     10,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album001/005_", "Disk001/Album002/", "Disk001/Album002/006_"}},
    // Four of 8 MiB fill 32 MB exactly; the fifth draw does not fit, but it
    // reaches the album boundary while two are left and opens Album002.
    {"last draw of a disk opens an empty album",
     5,
     6,
     8 << 20,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk001/Album002/", "Disk002/", "Disk002/Album001/", "Disk002/Album001/001_",
      "Disk002/Album001/002_"}},
    // The same with only one left: no album folder is opened for it.
    {"no empty album for the last candidate",
     5,
     5,
     8 << 20,
     {"Disk001/", "Disk001/Album001/", "Disk001/Album001/001_", "Disk001/Album001/002_", "Disk001/Album001/003_",
      "Disk001/Album001/004_", "Disk002/", "Disk002/Album001/", "Disk002/Album001/001_"}},
};

TEST_F(DistributionTest, AlbumFolders)
{
    for (const auto& c : kAlbums) {
        TempDir out;
        RecordingHost albumHost;
        const auto byName = MakeSelectedSources(albumHost, c.candidates, c.size, "t", ".mp3");
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        settings.MakeAlbums = true;
        settings.TracksPerAlbum = c.tracks;
        settings.Verify = false;  // the bar as the copying leaves it
        job.SetSeed(7);
        job.Run(settings, albumHost, albumHost);

        std::vector<std::string> tree = ListTree(out.Path());
        for (auto& entry : tree)  // the file names behind the numbers come from the draw
            if (entry.back() != '/')
                entry = entry.substr(0, entry.rfind('_') + 1);
        EXPECT_EQ(tree, c.tree) << c.name;
        EXPECT_EQ(CheckCopies(out.Path(), byName).size(), static_cast<std::size_t>(c.candidates)) << c.name;
        EXPECT_EQ(albumHost.progressPosition, 1000) << c.name;
    }
}

// ---- Many copies, many disks ------------------------------------------------------

struct CountCase {
    const char* name;
    std::int32_t medium;
    int candidates;
    std::int64_t size;
    int disks;
    std::set<std::string> names;  // among the copies' disk folders and numbers, every copy's distinct
};

const CountCase kCounts[] = {
    // Tiny files all fit into one disk folder: the 1000th copy is "1000_".
    {"1000 copies in one disk",
     kMb32,
     1000,
     3,
     1,
     {"Disk001/001_", "Disk001/009_", "Disk001/010_", "Disk001/099_", "Disk001/100_", "Disk001/999_", "Disk001/1000_"}},
    // Just over half of 32 MB each: one copy per disk, the last disk is Disk1000.
    {"1000 disks",
     kMb32,
     1000,
     (16 << 20) + 1,
     1000,
     {"Disk001/001_", "Disk009/001_", "Disk010/001_", "Disk099/001_", "Disk100/001_", "Disk999/001_", "Disk1000/001_"}},
    {"400 MiB on 74 min", kCd74, 3, 400LL << 20, 3, {"Disk001/001_", "Disk002/001_", "Disk003/001_"}},
};

TEST_F(DistributionTest, NumbersBeyond999)
{
    for (const auto& c : kCounts) {
        if (TooLargeHere(c.candidates * c.size, c.name))
            continue;
        TempDir out;
        RecordingHost countHost;
        const auto byName = MakeSelectedSources(countHost, c.candidates, c.size, "f", ".bin");
        settings.DestinationPath = out.Path();
        settings.MediumIndex = c.medium;
        settings.MakeAlbums = false;
        settings.Verify = false;  // the calls and the bar as the copying leaves them
        job.SetSeed(3);
        job.Run(settings, countHost, countHost);

        const auto copies = CheckCopies(out.Path(), byName);
        EXPECT_EQ(copies.size(), static_cast<std::size_t>(c.candidates)) << c.name;
        std::set<std::string> made, sources;
        for (const auto& [copy, source] : copies) {
            made.insert(copy.substr(0, copy.find('_') + 1));
            sources.insert(source);
        }
        EXPECT_EQ(made.size(), copies.size()) << c.name << ": two copies under one number";
        for (const auto& name : c.names)
            EXPECT_EQ(made.count(name), 1u) << c.name << ": no " << name;
        EXPECT_EQ(sources.size(), copies.size()) << c.name;
        EXPECT_EQ(job.LastRun().Disks, c.disks) << c.name;
        const Calls calls = countHost.calls;
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const auto& call) { return call.rfind("ShowStatus(Kopiere", 0) == 0; }),
                  c.disks)
            << c.name;
        EXPECT_EQ(calls.end()[-7], "ShowStatus(Kopiere Files Disk " + std::to_string(c.disks) + ")") << c.name;
        EXPECT_EQ(countHost.progressPosition, 1000) << c.name;
    }
}

// Today's discs in whole gigabytes (sparse sources, no real space): the
// counts per disk folder show the 64-bit capacities at work.
struct DiscCase {
    const char* name;
    std::int32_t medium;
    int candidates;
    std::vector<int> perDisk;
};
const DiscCase kDiscs[] = {
    {"DVD", kDvd, 10, {4, 4, 2}},
    {"DVD DL", kDvdDl, 9, {7, 2}},
    {"BD", kBd, 24, {23, 1}},
};

TEST_F(DistributionTest, TodaysDiscsHoldWholeGigabytes)
{
    for (const auto& c : kDiscs) {
        if (TooLargeHere(c.candidates * (1LL << 30), c.name))
            continue;
        TempDir out;
        RecordingHost discHost;
        const auto byName = MakeSelectedSources(discHost, c.candidates, 1LL << 30, "g", ".bin");
        settings = {out.Path(), c.medium, false, 5};
        settings.Verify = false;  // gigabytes of holes: a read-back would read every one of them
        job.SetSeed(5);
        job.Run(settings, discHost, discHost);

        const auto copies = CheckCopies(out.Path(), byName);
        std::vector<int> perDisk(c.perDisk.size());
        for (const auto& [copy, source] : copies) {
            const int disk = std::stoi(copy.substr(4, 3));
            ASSERT_LE(disk, static_cast<int>(perDisk.size())) << c.name << ": " << copy;
            ++perDisk[disk - 1];
        }
        EXPECT_EQ(perDisk, c.perDisk) << c.name;
        EXPECT_EQ(job.LastRun().Copied, c.candidates) << c.name;
        EXPECT_EQ(discHost.Warnings(), Calls{}) << c.name;
    }
}

// ---- Random draws ---------------------------------------------------------------

TEST_F(DistributionTest, EveryCandidateIsEquallyLikelyToBeDrawnFirst)
{
    const std::vector<std::string> names = {"a.mp3", "b.mp3", "c.mp3"};
    for (const auto& name : names)
        host.entries.push_back(TSourceEntry{MakeSource(name, 10), true});
    std::map<std::string, int> first;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(seed);
        job.Run(settings, host, host);
        for (const auto& name : names)
            if (fs::exists(PathOf(out / ("Disk001/001_" + name))))
                ++first[name];
    }
    for (const auto& name : names)  // about 100 each; 60 is far outside chance
        EXPECT_GT(first[name], 60) << name;
}

TEST_F(DistributionTest, SameSeedSameOrderAndTheClockVaries)
{
    for (int i = 0; i < 8; ++i)
        host.entries.push_back(TSourceEntry{MakeSource("s" + std::to_string(i) + ".mp3", 10), true});
    const auto order = [&](std::optional<std::uint64_t> seed) {
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(seed);
        job.Run(settings, host, host);
        return ListTree(out.Path());
    };
    EXPECT_EQ(order(5), order(5));
    // Three clock-seeded runs all alike would happen once in 1.6e9 times.
    const auto a = order(std::nullopt), b = order(std::nullopt), c = order(std::nullopt);
    EXPECT_FALSE(a == b && b == c);
}

// The draws pick from the candidates in the order of the user's collation.
// The same seed draws the same places whatever the files are called, so a
// run over names every collation orders alike shows the places, and a run
// over names German orders its own way must take them in German order.
TEST_F(DistributionTest, DrawsFromTheCandidatesInTheUsersCollation)
{
    const GermanCollation german;
    if (!german.Missing().empty())
        GTEST_SKIP() << german.Missing();
    // The names of the copies in Disk001, in the order they were made.
    const auto drawn = [&](const std::vector<std::string>& names) {
        host.entries.clear();
        for (const auto& name : names)
            host.entries.push_back(TSourceEntry{MakeSource(name, 10), true});
        TempDir out;
        settings.DestinationPath = out.Path();
        settings.MediumIndex = kMb32;
        job.SetSeed(11);
        job.Run(settings, host, host);
        std::vector<std::string> copies;
        for (const auto& entry : ListTree(out.Path()))
            if (entry.rfind("Disk001/", 0) == 0 && entry.back() != '/')
                copies.push_back(entry.substr(std::string("Disk001/001_").size()));
        return copies;  // ListTree sorts, and the numbers have three digits
    };
    // Each draw's place among the candidates left, from names every
    // collation orders alike.
    const std::vector<std::string> ordered = {"n1.mp3", "n2.mp3", "n3.mp3", "n4.mp3", "n5.mp3"};
    std::vector<std::size_t> places;
    std::vector<std::string> left = ordered;
    for (const auto& name : drawn(ordered)) {
        const auto place = std::find(left.begin(), left.end(), name);
        ASSERT_NE(place, left.end()) << name;
        places.push_back(static_cast<std::size_t>(place - left.begin()));
        left.erase(place);
    }
    ASSERT_EQ(places.size(), ordered.size());
    // The names drawn at those places from candidates in the order given.
    const auto replayed = [&](std::vector<std::string> sorted) {
        std::vector<std::string> names;
        for (const std::size_t place : places) {
            names.push_back(sorted[place]);
            sorted.erase(sorted.begin() + static_cast<std::ptrdiff_t>(place));
        }
        return names;
    };
    const std::vector<std::string> expected =
        replayed({"apfel.mp3", "\u00c4pfel.mp3", "Birne.mp3", "zebra.mp3", "Zug.mp3"});
    EXPECT_EQ(drawn({"Zug.mp3", "Birne.mp3", "zebra.mp3", "\u00c4pfel.mp3", "apfel.mp3"}), expected);
    // The byte order would have drawn them otherwise.
    EXPECT_NE(replayed({"Birne.mp3", "Zug.mp3", "apfel.mp3", "zebra.mp3", "\u00c4pfel.mp3"}), expected);
}

}  // namespace
