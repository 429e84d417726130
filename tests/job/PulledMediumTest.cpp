// A stick pulled while a run writes to it, at every moment: FAT32 (fusefat)
// and exFAT (exfat-fuse) on a loop device whose backing file is a stick's raw
// device that records each write it takes (faulty_medium.py --device
// --journal), so the stick as a pull after any of them leaves it is read
// afterwards. Whenever it is pulled, no copy's name holds anything but a
// whole copy of its source, the copies of the run before stay whole, and at
// "Fertig" every copy is on the stick.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CopyJob.h"
#include "DeviceJournal.h"
#include "FaultyMedium.h"
#include "MediumImage.h"
#include "TestSupport.h"

namespace {

constexpr int kFiles = 12;
constexpr std::int64_t kDeviceBytes = 40 << 20;

// A moment of the stick: how far its journal has come.
std::int64_t MarkOf(const std::string& journal)
{
    struct stat st {};
    return ::stat(journal.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
}

// The stick's moment at the final flush.
class FlushMarkingHost : public RecordingHost {
public:
    FlushMarkingHost(std::vector<TSourceEntry> entries, std::string journal)
        : RecordingHost(std::move(entries)),
          m_journal(std::move(journal))
    {}
    void ShowPhase(TRunPhase phase) override
    {
        if (phase == TRunPhase::Flushing)
            flushMark = MarkOf(m_journal);
        RecordingHost::ShowPhase(phase);
    }
    std::int64_t flushMark = -1;

private:
    std::string m_journal;
};

// Sources of a few sizes that end inside a cluster, content by seed: the
// second run's files have the first run's names and other bytes.
std::vector<TSourceEntry> Sources(const TempDir& src, std::uint32_t seed, std::map<std::string, std::string>& byName)
{
    std::vector<TSourceEntry> entries;
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + " Track.mp3";
        const std::string content = PatternBytes(static_cast<std::size_t>((64 << 10) + i * (23 << 10) + i * 37),
                                                 seed + static_cast<std::uint32_t>(i));
        WriteFile(src / name, content);
        byName[name] = content;
        entries.push_back(TSourceEntry{src / name, true});
    }
    return entries;
}

// Every file below folder but the run's hidden staging, with its path.
void CollectFiles(const TImageEntry& folder, const std::string& path, std::map<std::string, const TImageEntry*>& files)
{
    for (const auto& entry : folder.Entries) {
        if (entry.Name.rfind(".vantrel-", 0) == 0)
            continue;
        if (entry.Folder)
            CollectFiles(entry, path + entry.Name + "/", files);
        else
            files[path + entry.Name] = &entry;
    }
}

std::map<std::string, std::string> Contents(const TImageEntry& root)
{
    std::map<std::string, const TImageEntry*> files;
    CollectFiles(root, "", files);
    std::map<std::string, std::string> contents;
    for (const auto& [path, entry] : files)
        contents[path] = entry->Content;
    return contents;
}

// The bytes of every file in the run's hidden staging folders.
void CollectStaged(const TImageEntry& folder, bool staging, std::set<std::string>& contents)
{
    for (const auto& entry : folder.Entries) {
        const bool hidden = staging || entry.Name.rfind(".vantrel-", 0) == 0;
        if (entry.Folder)
            CollectStaged(entry, hidden, contents);
        else if (hidden)
            contents.insert(entry.Content);
    }
}

// What the stick may hold at any moment of a run.
struct Allowed {
    std::map<std::string, std::set<std::string>> Contents;  // a copy name and the bytes it may hold
    // The copies that must stay whole throughout: under their name or, in the
    // moment their successor takes it, set aside in the staging folder.
    std::map<std::string, std::string> Staying;
};

// What is wrong with the stick as image holds it; empty when nothing is.
std::string Faults(const std::string& image, const Allowed& allowed)
{
    TImageEntry root;
    std::string why;
    if (!ReadImageBytes(image, root, why, true))
        return why;
    std::map<std::string, const TImageEntry*> files;
    CollectFiles(root, "", files);
    std::string faults;
    for (const auto& [path, entry] : files) {
        const auto may = allowed.Contents.find(path);
        if (may == allowed.Contents.end())
            faults += path + " is no copy's name; ";
        else if (may->second.count(entry->Content) == 0)
            faults += path + " is no whole copy of its source; ";
        if (!entry->Allocated)
            faults += path + " lies in clusters the bitmap calls free; ";
    }
    std::set<std::string> staged;
    CollectStaged(root, false, staged);
    for (const auto& [path, content] : allowed.Staying) {
        if (files.count(path) == 0 && staged.count(content) == 0)
            faults += path + " has gone; ";
    }
    return faults;
}

enum class SecondRun { None, Adding, Replacing };

struct PullCase {
    TestMedium::Kind kind;
    SecondRun second;  // the run pulled: the first onto an empty stick, or a second onto the first's copies
};

const PullCase kPullCases[] = {
    {TestMedium::Exfat, SecondRun::None},      {TestMedium::Exfat, SecondRun::Adding},
    {TestMedium::Exfat, SecondRun::Replacing}, {TestMedium::Fat32, SecondRun::None},
    {TestMedium::Fat32, SecondRun::Adding},    {TestMedium::Fat32, SecondRun::Replacing},
};

struct CaseName {
    std::string operator()(const ::testing::TestParamInfo<PullCase>& info) const
    {
        const PullCase& c = info.param;
        return std::string(c.kind == TestMedium::Exfat ? "Exfat" : "Fat32")
            + (c.second == SecondRun::None         ? "FirstRun"
                   : c.second == SecondRun::Adding ? "SecondRunAddingSameNames"
                                                   : "SecondRunReplacing");
    }
};

class PulledMediumTest : public ::testing::TestWithParam<PullCase> {};

TEST_P(PulledMediumTest, NoNameHoldsLessThanAWholeCopyWheneverTheStickIsPulled)
{
    const PullCase& c = GetParam();
    std::string why;
    TempDir record;
    const std::string journalFile = record / "journal";
    const auto device = FaultyMedium::Mount({"--device", std::to_string(kDeviceBytes), "--journal", journalFile}, why);
    if (!device)
        GTEST_SKIP() << why;
    const auto medium = TestMedium::MountOn(device->Path() + "/device", c.kind, why);
    if (!medium)
        GTEST_SKIP() << why;
    TempDir firstSources, secondSources;
    std::map<std::string, std::string> first, second;
    const auto firstEntries = Sources(firstSources, 1, first);
    const auto secondEntries = Sources(secondSources, 101, second);

    TJobSettings settings{medium->Path(), kMb32, false, 5};
    if (c.second != SecondRun::None) {
        RecordingHost host(firstEntries);
        TCopyJob job;
        job.SetSeed(7);
        job.Run(settings, host, host);
        ASSERT_EQ(host.LastStatus(), "Fertig");
    }
    const std::int64_t start = MarkOf(journalFile);

    // The pulled run, held at its seventh copy while the kernel writes back
    // what it has cached for the device, as it may at any moment.
    const bool secondRun = c.second != SecondRun::None;
    const std::map<std::string, std::string>& sources = secondRun ? second : first;
    FlushMarkingHost host(secondRun ? secondEntries : firstEntries, journalFile);
    host.refill = c.second == SecondRun::Replacing ? TRefillAnswer::Replace : TRefillAnswer::Add;
    TCopyJob job;
    job.SetSeed(7);
    job.SetCopyWorkers(1);
    std::int64_t heldAt = -1;
    job.SetChunkObserver([&, targets = std::set<std::string>()](const std::string& target, std::int64_t) mutable {
        if (!targets.insert(target).second || targets.size() != 7)
            return;
        const int loop = ::open(medium->LoopDevice().c_str(), O_RDONLY | O_CLOEXEC);
        ::fsync(loop);
        ::close(loop);
        heldAt = MarkOf(journalFile);
    });
    job.Run(settings, host, host);
    ASSERT_EQ(host.LastStatus(), "Fertig");
    const std::int64_t end = MarkOf(journalFile);

    TDeviceJournal journal;
    ASSERT_TRUE(journal.Load(journalFile, why)) << why;
    std::string image(static_cast<std::size_t>(kDeviceBytes), '\0');
    const std::size_t begin = journal.CountBefore(start);
    const std::size_t flushing = journal.CountBefore(host.flushMark);
    const std::size_t done = journal.CountBefore(end);
    ASSERT_LT(begin, journal.CountBefore(heldAt)) << "nothing reached the device while copying";
    ASSERT_LT(flushing, done) << "nothing reached the device in the final flush";

    // The first run's copies, and at "Fertig" this run's, each whole.
    journal.Apply(image, 0, begin);
    TImageEntry before;
    ASSERT_TRUE(ReadImageBytes(image, before, why, true)) << why;
    std::string after = image;
    journal.Apply(after, begin, done);
    TImageEntry made;
    ASSERT_TRUE(ReadImageBytes(after, made, why, true)) << why;
    Allowed allowed;
    for (const auto& [path, content] : Contents(before)) {
        allowed.Contents[path].insert(content);
        if (c.second == SecondRun::Adding)
            allowed.Staying[path] = content;
    }
    const std::map<std::string, std::string> copies = Contents(made);
    ASSERT_EQ(copies.size(), static_cast<std::size_t>(kFiles));
    for (const auto& [path, content] : copies) {
        const std::string& source = sources.at(path.substr(path.find('_') + 1));
        EXPECT_EQ(content, source) << path << " at Fertig";
        allowed.Contents[path].insert(source);
    }

    // Pulled after each write of the run: while it copies, and in its final flush.
    std::map<std::string, std::vector<std::string>> pulls;
    for (std::size_t n = begin; n < done; ++n) {
        journal.Apply(image, n, n + 1);
        const std::string faults = Faults(image, allowed);
        if (!faults.empty())
            pulls[n < flushing ? "while copying" : "in the final flush"].push_back(
                "after write " + std::to_string(n + 1 - begin) + " of " + std::to_string(done - begin) + ": " + faults);
    }
    for (const char* moment : {"while copying", "in the final flush"}) {
        const auto& bad = pulls[moment];
        EXPECT_TRUE(bad.empty()) << "pulled " << moment << ", " << bad.size() << " of the moments leave "
                                 << (bad.empty() ? "" : bad.front());
    }
}

INSTANTIATE_TEST_SUITE_P(Pulls, PulledMediumTest, ::testing::ValuesIn(kPullCases), CaseName());

}  // namespace
