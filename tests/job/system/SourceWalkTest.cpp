// Selected folders: the walk's order and what it leaves out, folders reached
// twice, unreadable folders, and what a run with folders among its sources
// copies, counts and leaves selected.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "CopyJobFixture.h"
#include "system/FsResult.h"
#include "system/Paths.h"
#include "system/SizeProbe.h"
#include "system/SourceWalk.h"
#include "system/Volume.h"

namespace {

// Root passes every folder's mode by two capabilities. Without them in the
// effective set of this thread (and of the threads it starts meanwhile), a
// folder of mode 000 refuses root as it refuses anyone: a real refusal by
// the kernel, no stand-in. They come back at the end, as they stay permitted.
class WithoutOverride {
public:
    WithoutOverride()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[cap / 32].effective &= ~(1u << (cap % 32));
        m_lowered = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutOverride()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutOverride(const WithoutOverride&) = delete;
    WithoutOverride& operator=(const WithoutOverride&) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

// A folder that refuses to be listed while it lives; Refuses() tells whether
// it really does here.
class LockedFolder {
public:
    explicit LockedFolder(std::string path) : m_path(std::move(path)) { ::chmod(m_path.c_str(), 0); }
    ~LockedFolder() { ::chmod(m_path.c_str(), 0755); }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool Refuses() const
    {
        TFolderListing listing;
        std::string reason;
        return !ListFolder(m_path, listing, reason);
    }

private:
    std::string m_path;
};

void Touch(const std::string& path, const std::string& content = "x")
{
    fs::create_directories(PathOf(path).parent_path());
    WriteFile(path, content);
}

std::vector<std::string> Relative(const std::vector<std::string>& files, const std::string& root)
{
    std::vector<std::string> relative;
    for (const auto& file : files)
        relative.push_back(file.substr(root.size() + 1));
    return relative;
}

}  // namespace

// Subfolders (walked in turn) before a folder's own files, both in natural
// order; names with a leading dot, and whatever is neither file nor folder,
// are left out as the list leaves them out; links count as what they lead to.
TEST(SourceWalkTest, OrderAndWhatIsLeftOut)
{
    TempDir root;
    const std::string top = root / "Artist";
    for (const char* name : {"Album 10/b.mp3", "Album 10/A.mp3", "Album 9/track 10.mp3", "Album 9/track 2.mp3",
                             "Album 9/.cover.jpg", ".hidden/x.mp3", "cover.jpg", "a.mp3", "Z/deep/er/1.mp3"})
        Touch(top + "/" + name);
    Touch(root / "elsewhere/linked.mp3");
    fs::create_directory_symlink(PathOf(root / "elsewhere"), PathOf(top + "/Linked folder"));
    fs::create_symlink(PathOf(root / "elsewhere/linked.mp3"), PathOf(top + "/link.mp3"));
    fs::create_symlink(PathOf(root / "nowhere"), PathOf(top + "/broken.mp3"));
    ASSERT_EQ(::mkfifo((top + "/pipe").c_str(), 0600), 0);

    int walked = 0;
    TSourceWalk walk(nullptr, nullptr, [&](const TSourceWalk::TProgress& counts) {
        ++walked;
        EXPECT_EQ(counts.FoldersWalked, walked);
        EXPECT_LE(counts.FoldersWalked, counts.FoldersFound);
    });
    std::vector<std::string> files;
    ASSERT_TRUE(walk.Walk(top, files));
    EXPECT_EQ(
        Relative(files, top),
        (std::vector<std::string>{"Album 9/track 2.mp3", "Album 9/track 10.mp3", "Album 10/A.mp3", "Album 10/b.mp3",
                                  "Linked folder/linked.mp3", "Z/deep/er/1.mp3", "a.mp3", "cover.jpg", "link.mp3"}));
    EXPECT_EQ(walked, 6);  // Album 9, Album 10, Linked folder, Z, deep, er
    EXPECT_EQ(walk.Unreadable(), 0);

    // The order a list gives is the order walked.
    TSourceWalk reversed([](std::vector<std::string>& names) { std::sort(names.rbegin(), names.rend()); }, nullptr,
                         nullptr);
    files.clear();
    ASSERT_TRUE(reversed.Walk(top + "/Album 9", files));
    EXPECT_EQ(Relative(files, top), (std::vector<std::string>{"Album 9/track 2.mp3", "Album 9/track 10.mp3"}));
}

// Natural order: digits by value, case folded, leading zeros and case only
// break ties.
TEST(SourceWalkTest, NaturalOrder)
{
    std::vector<std::string> names = {"b", "Track 10", "track 9", "Track 010", "a", "B", "x2y10", "x2y9", "10", "9"};
    NaturalOrder(names);
    EXPECT_EQ(
        names,
        (std::vector<std::string>{"9", "10", "a", "B", "b", "track 9", "Track 010", "Track 10", "x2y9", "x2y10"}));
}

// A link back to a parent, and the same folder selected twice: every folder
// is walked once and the walk ends.
TEST(SourceWalkTest, FolderReachedTwiceIsWalkedOnce)
{
    TempDir root;
    const std::string top = root / "Artist";
    Touch(top + "/Album/1.mp3");
    Touch(top + "/2.mp3");
    fs::create_directory_symlink(PathOf(".."), PathOf(top + "/Album/up"));
    fs::create_directory_symlink(PathOf(top), PathOf(root / "again"));

    TSourceWalk walk(nullptr, nullptr, nullptr);
    std::vector<std::string> files;
    ASSERT_TRUE(walk.Walk(top, files));
    ASSERT_TRUE(walk.Walk(root / "again", files));
    EXPECT_EQ(Relative(files, top), (std::vector<std::string>{"Album/1.mp3", "2.mp3"}));
}

// A bind mount of a folder inside itself (needs root to mount).
TEST(SourceWalkTest, BindMountIsWalkedOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a bind mount";
    TempDir root;
    const std::string top = root / "Artist";
    Touch(top + "/1.mp3");
    fs::create_directories(PathOf(top + "/Album/inside"));
    if (::mount(top.c_str(), (top + "/Album/inside").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    TSourceWalk walk(nullptr, nullptr, nullptr);
    std::vector<std::string> files;
    const bool walked = walk.Walk(top, files);
    ::umount2((top + "/Album/inside").c_str(), MNT_DETACH);
    ASSERT_TRUE(walked);
    EXPECT_EQ(Relative(files, top), std::vector<std::string>{"1.mp3"});
}

// An unreadable subfolder is counted and the first one named; the rest of
// the tree is walked.
TEST(SourceWalkTest, UnreadableFoldersAreCountedAndTheFirstNamed)
{
    TempDir root;
    const std::string top = root / "Artist";
    Touch(top + "/A locked/1.mp3");
    Touch(top + "/B open/2.mp3");
    Touch(top + "/C locked/3.mp3");
    const WithoutOverride asAnyone;
    const LockedFolder a(top + "/A locked"), c(top + "/C locked");
    if (!a.Refuses())
        GTEST_SKIP() << "a folder of mode 000 can still be listed here";

    TSourceWalk walk(nullptr, nullptr, nullptr);
    std::vector<std::string> files;
    ASSERT_TRUE(walk.Walk(top, files));
    EXPECT_EQ(Relative(files, top), std::vector<std::string>{"B open/2.mp3"});
    EXPECT_EQ(walk.Unreadable(), 2);
    EXPECT_EQ(walk.FirstUnreadable(), top + "/A locked: " + SystemErrorText(EACCES));

    // A selected folder that cannot be read at all.
    EXPECT_FALSE(walk.Walk(top + "/C locked", files));
    EXPECT_EQ(walk.Unreadable(), 3);
}

// ---- Folders held, files measured in them -----------------------------------

namespace {

std::size_t OpenDescriptors()
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

// Draws a walk of folder in batches of files paths, holding each batch
// while the next is drawn as the gathering does; every path in order.
std::vector<std::string> Drawn(TSourceWalk& walk, const std::string& folder, std::size_t files,
                               std::vector<TWalkedBatch>* batches = nullptr,
                               const std::function<void(std::vector<std::string>&)>& keep = {})
{
    std::vector<std::string> paths;
    TWalkedBatch held[2];
    if (!walk.Begin(folder))
        return paths;
    for (int turn = 0; walk.Next(held[turn % 2], files, keep); ++turn) {
        paths.insert(paths.end(), held[turn % 2].Paths.begin(), held[turn % 2].Paths.end());
        if (batches)
            batches->push_back(TWalkedBatch{held[turn % 2].Paths, held[turn % 2].Folders, held[turn % 2].Held});
    }
    return paths;
}

}  // namespace

// Drawn in batches, the walk gives what it gives at once, in its order; a
// batch ends with its files or its 24th folder, a folder's files may go
// into two batches, and each path comes with the folder it lies in.
TEST(SourceWalkTest, BatchesGiveEveryFileOnceInTheWalksOrder)
{
    TempDir root;
    const std::string top = root / "Artist";
    for (int album = 0; album < 30; ++album)
        for (const char* track : {"1.mp3", "2.mp3", "cover.jpg"})
            Touch(top + "/Album " + std::to_string(album) + "/" + track);
    for (int track = 1; track <= 10; ++track)
        Touch(top + "/Big/" + std::to_string(track) + ".mp3");
    Touch(top + "/loose.mp3");
    fs::create_directories(PathOf(top + "/Empty/Emptier"));

    TSourceWalk whole(nullptr, nullptr, nullptr);
    std::vector<std::string> expected;
    ASSERT_TRUE(whole.Walk(top, expected));
    ASSERT_EQ(expected.size(), 30u * 3 + 10 + 1);

    for (const std::size_t files : {std::size_t(1), std::size_t(4), std::size_t(7), std::size_t(4096)}) {
        SCOPED_TRACE("batches of " + std::to_string(files));
        TSourceWalk walk(nullptr, nullptr, nullptr);
        std::vector<TWalkedBatch> batches;
        EXPECT_EQ(Drawn(walk, top, files, &batches), expected);
        for (const TWalkedBatch& batch : batches) {
            EXPECT_LE(batch.Paths.size(), files);
            EXPECT_LE(batch.Held.size(), 24u);
            ASSERT_EQ(batch.Folders.size(), batch.Paths.size());
            std::set<const TWalkedFolder*> folders;
            for (std::size_t i = 0; i < batch.Paths.size(); ++i) {
                EXPECT_EQ(batch.Folders[i]->Path, FolderOf(batch.Paths[i]));
                folders.insert(batch.Folders[i]);
            }
            std::set<const TWalkedFolder*> held;
            for (const TWalkedFolderRef& folder : batch.Held)
                held.insert(folder.get());
            EXPECT_EQ(held, folders) << "each folder of the batch held, once";
            EXPECT_EQ(held.size(), batch.Held.size());
        }
        if (files == 4096) {
            EXPECT_EQ(batches.size(), 2u) << "32 folders with files: 24, then 8";
        }
        if (files == 7) {
            EXPECT_EQ(batches.size(), 15u) << "101 files in sevens, a folder's files in two batches";
        }
    }

    // What keep takes out is never drawn.
    TSourceWalk filtered(nullptr, nullptr, nullptr);
    std::vector<std::string> music;
    std::copy_if(expected.begin(), expected.end(), std::back_inserter(music),
                 [](const std::string& path) { return path.find(".jpg") == std::string::npos; });
    EXPECT_EQ(Drawn(filtered, top, 5, nullptr,
                    [](std::vector<std::string>& files) {
                        std::erase_if(files,
                                      [](const std::string& path) { return path.find(".jpg") != std::string::npos; });
                    }),
              music);
}

// A file found by the walk is measured in the folder it holds, as
// FileSizeByName measures it by its path: odd names too, a link as what it
// leads to and with its target, and entries that changed since the folder
// was read as they are now.
TEST(SourceWalkTest, FilesAreMeasuredInTheFolderHeld)
{
    TempDir root;
    const std::string top = root / "Album";
    WriteFile(root / "elsewhere.mp3", "abc");
    struct Case {
        std::string name;
        std::string content;  // written before the folder is read
        std::int64_t size;
        bool link;  // leads to elsewhere.mp3 when measured
    };
    const std::vector<Case> cases = {
        {"plain.mp3", "12345", 5, false},
        {"empty.mp3", "", 0, false},
        {"new\nline.mp3", "12", 2, false},
        {"back\\slash: colon.mp3", "1", 1, false},
        {" leading space.mp3", "1234", 4, false},
        {"latin1 \xe4\xf6\xfc.mp3", "123", 3, false},  // no UTF-8
        {std::string(251, 'n') + ".mp3", "1", 1, false},
        {"link.mp3", "", 3, true},
        {"vanished.mp3", "1", -1, false},
        {"swapped for a link.mp3", "1", 3, true},
        {"now a folder.mp3", "1", -1, false},
    };
    fs::create_directories(PathOf(top));
    for (const Case& c : cases) {
        if (c.name == "link.mp3")
            fs::create_symlink(PathOf(root / "elsewhere.mp3"), PathOf(top + "/" + c.name));
        else
            WriteFile(top + "/" + c.name, c.content);
    }
    for (const bool keepOpen : {true, false}) {
        SCOPED_TRACE(keepOpen ? "folder held" : "folder let go");
        TFolderListing listing;
        std::string reason;
        const TWalkedFolderRef folder = ReadWalkedFolder(nullptr, top, keepOpen, listing, reason);
        ASSERT_TRUE(folder) << reason;
        EXPECT_EQ(folder->Handle >= 0, keepOpen);
        EXPECT_EQ(listing.Files.size(), cases.size());
        // Changed after the folder was read.
        fs::remove(PathOf(top + "/vanished.mp3"));
        fs::remove(PathOf(top + "/swapped for a link.mp3"));
        fs::create_symlink(PathOf(root / "elsewhere.mp3"), PathOf(top + "/swapped for a link.mp3"));
        fs::remove(PathOf(top + "/now a folder.mp3"));
        fs::create_directory(PathOf(top + "/now a folder.mp3"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string path = top + "/" + c.name;
            TFileId id;
            std::string target;
            EXPECT_EQ(MeasureFile(folder.get(), path, id, target), c.size);
            EXPECT_EQ(target, c.link ? root / "elsewhere.mp3" : "");
            TFileId byPath;
            if (c.size >= 0) {
                ASSERT_EQ(FileSizeByName(path, &byPath), c.size);
                EXPECT_EQ(id, byPath);
            }
        }
        // Put back for the next turn.
        WriteFile(top + "/vanished.mp3", "1");
        fs::remove(PathOf(top + "/swapped for a link.mp3"));
        WriteFile(top + "/swapped for a link.mp3", "1");
        fs::remove(PathOf(top + "/now a folder.mp3"));
        WriteFile(top + "/now a folder.mp3", "1");
    }

    // Held, the folder is where its files are measured, wherever its path
    // leads now.
    TFolderListing listing;
    std::string reason;
    const TWalkedFolderRef held = ReadWalkedFolder(nullptr, top, true, listing, reason);
    ASSERT_TRUE(held) << reason;
    fs::rename(PathOf(top), PathOf(root / "moved"));
    TFileId id;
    std::string target;
    EXPECT_EQ(MeasureFile(held.get(), top + "/plain.mp3", id, target), 5);
    EXPECT_EQ(FileSizeByName(top + "/plain.mp3"), -1);
}

// A file we may not read is measured as none, in the folder held as by its
// path (as root, without the capabilities that pass every file's mode).
TEST(SourceWalkTest, AFileWeMayNotReadIsNotMeasuredInItsFolder)
{
    TempDir root;
    const std::string top = root / "Album";
    Touch(top + "/secret.mp3", "12345");
    Touch(top + "/open.mp3", "123");
    ASSERT_EQ(::chmod((top + "/secret.mp3").c_str(), 0), 0);
    const WithoutOverride asAnyone;
    if (::faccessat(AT_FDCWD, (top + "/secret.mp3").c_str(), R_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "a file of mode 000 can still be read here";
    TFolderListing listing;
    std::string reason;
    const TWalkedFolderRef folder = ReadWalkedFolder(nullptr, top, true, listing, reason);
    ASSERT_TRUE(folder) << reason;
    TFileId id;
    std::string target;
    EXPECT_EQ(MeasureFile(folder.get(), top + "/secret.mp3", id, target), -1);
    EXPECT_EQ(MeasureFile(folder.get(), top + "/open.mp3", id, target), 3);
}

// Each folder walked knows its path with every link resolved: through a
// link to the selected folder, below it, and through a link inside it.
TEST(SourceWalkTest, WalkedFoldersKnowWhereTheyAre)
{
    TempDir root;
    const std::string real = CanonicalFolder(root.Path());
    Touch(root / "real/a.mp3");
    Touch(root / "real/sub/b.mp3");
    Touch(root / "other/c.mp3");
    fs::create_directory_symlink(PathOf(root / "real"), PathOf(root / "via"));
    fs::create_directory_symlink(PathOf(root / "other"), PathOf(root / "real/jump"));

    TSourceWalk walk(nullptr, nullptr, nullptr);
    std::vector<TWalkedBatch> batches;
    ASSERT_EQ(Drawn(walk, root / "via", 4096, &batches).size(), 3u);
    ASSERT_EQ(batches.size(), 1u);
    std::map<std::string, std::string> resolved;
    for (const TWalkedFolder* folder : batches[0].Folders)
        resolved[folder->Path] = folder->Resolved;
    EXPECT_EQ(resolved,
              (std::map<std::string, std::string>{{root / "via", real + "/real"},
                                                  {root / "via/jump", real + "/other"},
                                                  {root / "via/sub", real + "/real/sub"}}));

    // The root's folders are "/name", not "//name".
    const std::string first = real.substr(0, real.find('/', 1));
    TFolderListing listing;
    std::string reason;
    const TWalkedFolderRef top = ReadWalkedFolder(nullptr, "/", true, listing, reason);
    ASSERT_TRUE(top) << reason;
    const TWalkedFolderRef below = ReadWalkedFolder(top.get(), first.substr(1), true, listing, reason);
    ASSERT_TRUE(below) << reason;
    EXPECT_EQ(below->Resolved, first);
}

// Folders that change while the walk goes on: one gone before it is read is
// unreadable and named; one replaced by a link is walked as a link, to where
// it leads; one replaced by a file is unreadable.
TEST(SourceWalkTest, FoldersThatChangeDuringTheWalk)
{
    TempDir root;
    const std::string top = root / "Artist";
    Touch(top + "/A gone/1.mp3");
    Touch(top + "/B linked/2.mp3");
    Touch(top + "/C a file/3.mp3");
    Touch(top + "/D kept/4.mp3");
    Touch(root / "elsewhere/5.mp3");
    bool changed = false;
    // The order of the selected folder's names is asked for right after it
    // is read: the moment to change what it holds.
    TSourceWalk walk(
        [&](std::vector<std::string>& names) {
            NaturalOrder(names);
            if (changed || names.size() != 4)
                return;
            changed = true;
            fs::remove_all(PathOf(top + "/A gone"));
            fs::remove_all(PathOf(top + "/B linked"));
            fs::create_directory_symlink(PathOf(root / "elsewhere"), PathOf(top + "/B linked"));
            fs::remove_all(PathOf(top + "/C a file"));
            WriteFile(top + "/C a file", "x");
        },
        nullptr, nullptr);
    std::vector<TWalkedBatch> batches;
    EXPECT_EQ(Relative(Drawn(walk, top, 4096, &batches), top),
              (std::vector<std::string>{"B linked/5.mp3", "D kept/4.mp3"}));
    EXPECT_EQ(walk.Unreadable(), 2);
    EXPECT_EQ(walk.FirstUnreadable(), top + "/A gone: " + SystemErrorText(ENOENT));
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Folders[0]->Resolved, CanonicalFolder(root / "elsewhere"));
}

// A deep tree and many folders: every file is found and measured, while the
// walk and two batches hold few descriptors (the process's table of them
// starts with 64, and growing it waits for the kernel).
TEST(SourceWalkTest, DeepAndWideTreesHoldFewDescriptors)
{
    TempDir root;
    const std::string top = root / "Tree";
    std::string deep = top;
    for (int level = 0; level < 12; ++level) {
        deep += "/level " + std::to_string(level);
        Touch(deep + "/track.mp3", "12");
    }
    for (int album = 0; album < 100; ++album)
        Touch(top + "/Album " + std::to_string(album) + "/1.mp3", "1");

    const std::size_t before = OpenDescriptors();
    std::size_t most = 0;
    std::size_t measured = 0;
    TSourceWalk walk(nullptr, nullptr, nullptr);
    ASSERT_TRUE(walk.Begin(top));
    TWalkedBatch held[2];
    for (int turn = 0; walk.Next(held[turn % 2], 4096, {}); ++turn) {
        most = std::max(most, OpenDescriptors());
        const TWalkedBatch& batch = held[turn % 2];
        for (std::size_t i = 0; i < batch.Paths.size(); ++i) {
            TFileId id;
            std::string target;
            const bool deepOne = batch.Paths[i].find("/level ") != std::string::npos;
            EXPECT_EQ(MeasureFile(batch.Folders[i], batch.Paths[i], id, target), deepOne ? 2 : 1) << batch.Paths[i];
            ++measured;
        }
    }
    EXPECT_EQ(measured, 112u);
    EXPECT_LE(most - before, 56u) << "two batches of 24 folders and 8 levels of the walk";
    held[0].Clear();
    held[1].Clear();
    EXPECT_EQ(OpenDescriptors(), before) << "every folder let go with its batch";
}

// ---- Runs with folders among the sources ------------------------------------

class FolderSourceTest : public CopyJobTest {
protected:
    // A source of size bytes at src/relative, known to CheckedCopies by its
    // file name, which must be unique.
    std::string Make(const std::string& relative, std::int64_t size)
    {
        fs::create_directories(PathOf(Source(relative)).parent_path());
        return MakeSource(relative, size);
    }
    void Select(const std::string& path) { host.entries.push_back(TSourceEntry{path, true}); }
    std::size_t CountOf(const std::string& call) const
    {
        return static_cast<std::size_t>(std::count(host.calls.begin(), host.calls.end(), call));
    }
};

// Artist folders and a loose file selected together: every placeable file of
// the collection is copied exactly once, the box counts files, and each
// folder stays selected as long as one of its files was copied.
TEST_F(FolderSourceTest, FoldersAndFilesTogether)
{
    std::set<std::string> expected;
    for (const char* artist : {"ArtistA", "ArtistB"})
        for (int album = 1; album <= 3; ++album)
            for (int track = 1; track <= 4; ++track) {
                const std::string name = std::string(artist) + "/Album" + std::to_string(album) + "/" + artist + "_"
                    + std::to_string(album) + "_" + std::to_string(track) + ".mp3";
                expected.insert(Make(name, 1000 + track));
            }
    Make("ArtistA/Album1/empty.mp3", 0);  // deselected and counted
    Make("ArtistA/.hidden.mp3", 10);      // not a source at all
    Make("ArtistB/Album2/.sync/x.mp3", 10);
    Make("Empties/nothing.mp3", 0);
    expected.insert(Make("loose.mp3", 77));
    Make("unselected.mp3", 5);
    fs::create_directory_symlink(PathOf(Source("ArtistA")), PathOf(Source("ArtistB/Album3/back")));

    Select(Source("ArtistA"));
    Select(Source("ArtistB"));
    Select(Source("Empties"));
    Select(Source("loose.mp3"));
    host.entries.push_back(TSourceEntry{Source("unselected.mp3"), false});
    Run(kCd74, 10);

    const auto copies = CheckedCopies();
    std::set<std::string> copied;
    for (const auto& [copy, source] : copies)
        copied.insert(source);
    EXPECT_EQ(copied, expected);
    EXPECT_EQ(copies.size(), expected.size()) << "a source copied twice";
    EXPECT_EQ(job.LastRun().Copied, 25);
    EXPECT_EQ(job.LastRun().Deselected, 2);
    EXPECT_EQ(CountOf("ShowInformation(2 File(s) wieder deselektiert.\nempty.mp3: leer\nnothing.mp3: leer)"), 1u);
    // The folder whose only file is empty is deselected; the others stay.
    EXPECT_TRUE(host.entries[0].Selected);
    EXPECT_TRUE(host.entries[1].Selected);
    EXPECT_FALSE(host.entries[2].Selected);
    EXPECT_TRUE(host.entries[3].Selected);
    EXPECT_FALSE(host.entries[4].Selected);
    EXPECT_EQ(CountOf("DeselectSource(2)"), 1u);
}

// One file reached three ways below the selected folders (its name, a hard
// link, a link to it) is one source: copied once, and nothing deselected
// for the other two ways; behind 5,000 empty files (deselected), so its
// second and third way come in a later batch of the gathering than the first.
TEST_F(FolderSourceTest, AFileReachedThreeWaysIsCopiedOnce)
{
    const std::string song = Make("Tree/a/song.mp3", 1000);
    for (int i = 0; i < 5000; ++i)
        Make("Tree/b/f" + std::to_string(i) + ".mp3", 0);
    fs::create_directories(PathOf(Source("Tree/c")));
    fs::create_hard_link(PathOf(song), PathOf(Source("Tree/c/hard.mp3")));
    fs::create_symlink(PathOf(song), PathOf(Source("Tree/c/soft.mp3")));
    Select(Source("Tree"));
    Run(kDvd);

    EXPECT_EQ(job.LastRun().Copied, 1);
    EXPECT_EQ(job.LastRun().Deselected, 5000);
    std::size_t songs = 0;
    for (const auto& [copy, source] : CheckedCopies())
        songs += source == song ? 1 : 0;
    EXPECT_EQ(songs, 1u);
}

// A file selected on its own and reached again, through a link or a hard
// link in a selected folder, in either order: one source, one copy, and
// both entries stay selected, as both went onto the medium.
struct ReachedTwiceCase {
    const char* name;
    bool hardLink;
    bool folderFirst;
};

const ReachedTwiceCase kReachedTwiceCases[] = {
    {"file, then a link to it in a folder", false, false},
    {"folder with a link, then the file", false, true},
    {"file, then a hard link in a folder", true, false},
    {"folder with a hard link, then the file", true, true},
};

TEST_F(FolderSourceTest, AFileReachedTwiceIsCopiedOnce)
{
    for (const ReachedTwiceCase& c : kReachedTwiceCases) {
        SCOPED_TRACE(c.name);
        const std::string top = std::string(c.name) + "/";
        const std::string file = Make(top + "song.mp3", 1000);
        Make(top + "Album/other " + std::to_string(c.hardLink) + std::to_string(c.folderFirst) + ".mp3", 500);
        if (c.hardLink)
            fs::create_hard_link(PathOf(file), PathOf(Source(top + "Album/same.mp3")));
        else
            fs::create_symlink(PathOf(file), PathOf(Source(top + "Album/same.mp3")));
        RecordingHost runHost;
        runHost.entries = SelectedEntries({file, Source(top + "Album")});
        if (c.folderFirst)
            std::swap(runHost.entries[0], runHost.entries[1]);
        fs::remove_all(PathOf(dest / "Disk001"));
        settings = {dest.Path(), kCd74, false, 5};
        job.Run(settings, runHost, runHost);
        const std::vector<std::string> copies = ListTree(dest / "Disk001");
        EXPECT_EQ(copies.size(), 2u) << testing::PrintToString(copies);
        EXPECT_EQ(job.LastRun().Copied, 2);
        EXPECT_EQ(job.LastRun().Deselected, 0);
        EXPECT_TRUE(runHost.entries[0].Selected);
        EXPECT_TRUE(runHost.entries[1].Selected);
    }
}

// Files left over when the medium is full: a folder stays selected whether
// some of its files went onto the medium or none did, so the next run draws
// from it again.
TEST_F(FolderSourceTest, FolderStaysSelectedWhenItsFilesDidNotFit)
{
    std::string why;
    const auto medium = TestMedium::Mount(TestMedium::Tmpfs, 8, why);
    if (!medium)
        GTEST_SKIP() << why;
    // The free space is one disk folder: three files of 3 MiB, of which two
    // fit, and two folders of one 5 MiB file each, of which one fits.
    struct Case {
        const char* name;
        std::vector<std::string> folders;
        std::vector<int> mebibytes;
    };
    for (const Case& c : {Case{"some copied", {"Three"}, {3}}, Case{"one of two", {"X", "Y"}, {5}}}) {
        SCOPED_TRACE(c.name);
        RecordingHost runHost;
        std::map<std::string, std::string> sources;
        for (const std::string& folder : c.folders) {
            for (int i = 0; i < (c.folders.size() == 1 ? 3 : 1); ++i)
                sources[Make(folder + "/" + folder + std::to_string(i) + ".mp3", c.mebibytes[0] << 20)] = folder;
            runHost.entries.push_back(TSourceEntry{Source(folder), true});
        }
        fs::remove_all(PathOf(*medium / "Disk001"));
        settings.DestinationPath = medium->Path();
        settings.MediumIndex = kFreeSpaceMedium;
        settings.MakeAlbums = false;
        job.SetSeed(5);
        job.Run(settings, runHost, runHost);
        ASSERT_EQ(job.LastRun().Copied, c.folders.size() == 1 ? 2 : 1);
        ASSERT_EQ(job.LastRun().Unplaced, 1);
        ASSERT_EQ(job.LastRun().Deselected, 0);
        // Which folder each copy came from.
        std::set<std::string> copiedFrom;
        for (const auto& entry : fs::directory_iterator(PathOf(*medium / "Disk001"))) {
            const std::string name = Utf8Of(entry.path().filename()).substr(4);
            for (const auto& [path, folder] : sources)
                if (FileNameOf(path) == name)
                    copiedFrom.insert(folder);
        }
        EXPECT_EQ(copiedFrom.size(), 1u);
        for (std::size_t i = 0; i < c.folders.size(); ++i)
            EXPECT_TRUE(runHost.entries[i].Selected) << c.folders[i];
        // Said in the result, with no box to answer.
        const auto result = std::find_if(runHost.calls.begin(), runHost.calls.end(),
                                         [](const std::string& call) { return call.starts_with("ShowResult("); });
        ASSERT_NE(result, runHost.calls.end());
        EXPECT_NE(result->find(" kopiert, 1 passen nicht; "), std::string::npos) << *result;
        EXPECT_EQ(std::count_if(runHost.calls.begin(), runHost.calls.end(),
                                [](const std::string& call) { return call.starts_with("ShowInformation("); }),
                  0);
    }
}

// The disk folders under the destination are never a source of the run,
// even when the folder selected holds them.
TEST_F(FolderSourceTest, DiskFoldersOfTheRunAreNoSources)
{
    Touch(dest / "Disk001/001_old.mp3", "earlier copy");
    Touch(dest / "Disk002/Album001/002_older.mp3", "earlier copy");
    Touch(dest / "Diskette/kept.mp3", "a source");
    host.entries.push_back(TSourceEntry{dest.Path(), true});
    Run(kCd74);
    EXPECT_EQ(job.LastRun().Copied, 1);
    EXPECT_EQ(job.LastRun().Deselected, 0);
    EXPECT_TRUE(fs::exists(PathOf(dest / "Disk001/001_kept.mp3")));
    EXPECT_EQ(ReadFile(dest / "Disk001/001_kept.mp3"), "a source");
    EXPECT_TRUE(host.entries[0].Selected);
}

// The destination's own disk folders chosen as sources, directly or through
// a link: not gathered, and the box says why rather than nothing.
TEST_F(FolderSourceTest, ADiskFolderOfTheRunSelectedIsCountedAndNamed)
{
    Touch(dest / "Disk001/001_old.mp3", "earlier copy");
    Touch(dest / "Disk002/001_older.mp3", "earlier copy");
    fs::create_directory_symlink(PathOf(dest / "Disk002"), PathOf(Source("second disk")));
    Select(dest / "Disk001");
    Select(Source("second disk"));
    Run(kCd74);
    EXPECT_EQ(host.calls,
              (Calls{"EnableCopy(false)", "ShowStatus(Init)", "SetProgressMax(1000)", "ShowStatus(Hole Fileinfos)",
                     "RepaintWindow", "DeselectSource(0)", "DeselectSource(1)",
                     "ShowInformation(2 File(s) wieder deselektiert.\n…\nOrdner ist einer der Diskordner dieses Laufs: "
                         + dest / "Disk001" + ")",
                     "ShowWarning(Zumindest ein File auswählen!)", "EnableCopy(true)",
                     "ShowStatus(Kein File ausgewählt)", "RepaintWindow"}));
    EXPECT_EQ(job.LastRun().Deselected, 2);
    EXPECT_EQ(ReadFile(dest / "Disk001/001_old.mp3"), "earlier copy");
    EXPECT_EQ(ListTree(dest.Path()).size(), 4u);
}

// An unreadable subfolder is counted with the deselected files and named in
// the box; the folder's other files are copied. The order the host gives is
// the order walked, so the one it names is the first in the list's order.
TEST_F(FolderSourceTest, UnreadableSubfolderIsCountedAndNamed)
{
    struct ReversedHost : RecordingHost {
        void OrderNames(std::vector<std::string>& names) const override { std::sort(names.rbegin(), names.rend()); }
    };
    Make("Music/A/a.mp3", 100);
    Make("Music/B/b.mp3", 100);
    Make("Music/C/c.mp3", 100);
    Make("Music/C/empty.mp3", 0);
    const WithoutOverride asAnyone;
    const LockedFolder a(Source("Music/A")), b(Source("Music/B"));
    if (!a.Refuses())
        GTEST_SKIP() << "a folder of mode 000 can still be listed here";

    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed order" : "natural order");
        fs::remove_all(PathOf(dest / "Disk001"));
        ReversedHost reversedHost;
        RecordingHost plainHost;
        RecordingHost& runHost = reversed ? reversedHost : plainHost;
        runHost.entries.push_back(TSourceEntry{Source("Music"), true});
        settings.DestinationPath = dest.Path();
        settings.MediumIndex = kCd74;
        settings.MakeAlbums = false;
        job.Run(settings, runHost, runHost);
        const std::string first = reversed ? "Music/B" : "Music/A";
        // The empty file by name and why, the first unreadable folder, and
        // "…" for the second one.
        const Calls information = {
            "ShowInformation(3 File(s) wieder deselektiert.\nempty.mp3: leer\n…\nOrdner nicht lesbar: " + Source(first)
            + ": " + SystemErrorText(EACCES) + ")"};
        Calls shown;
        std::copy_if(runHost.calls.begin(), runHost.calls.end(), std::back_inserter(shown),
                     [](const std::string& call) { return call.rfind("ShowInformation", 0) == 0; });
        EXPECT_EQ(shown, information);
        EXPECT_EQ(job.LastRun().Copied, 1);
        EXPECT_EQ(ReadFile(dest / "Disk001/001_c.mp3"), ReadFile(Source("Music/C/c.mp3")));
        EXPECT_TRUE(runHost.entries[0].Selected);
    }
}

// A selected folder that cannot be read: counted, named, deselected.
TEST_F(FolderSourceTest, UnreadableSelectedFolder)
{
    Make("Locked/a.mp3", 100);
    Make("loose.mp3", 100);
    const WithoutOverride asAnyone;
    const LockedFolder locked(Source("Locked"));
    if (!locked.Refuses())
        GTEST_SKIP() << "a folder of mode 000 can still be listed here";
    Select(Source("Locked"));
    Select(Source("loose.mp3"));
    Run(kCd74);
    EXPECT_EQ(CountOf("ShowInformation(1 File(s) wieder deselektiert.\nOrdner nicht lesbar: " + Source("Locked") + ": "
                      + SystemErrorText(EACCES) + ")"),
              1u);
    EXPECT_FALSE(host.entries[0].Selected);
    EXPECT_TRUE(host.entries[1].Selected);
    EXPECT_EQ(job.LastRun().Copied, 1);
}

// The bar while folders are gathered: the gathering's share grows with what
// the walk finds, moves during the walk and is full only once the walk has
// read every folder; also where the selected folders have no subfolders,
// whose files the walk finds all at once.
struct WalkProgressCase {
    const char* name;
    int folders;  // selected: "Tree" holds this many, each with sub/; otherwise each is selected
    bool tree;
    int read;  // folders the walk reads
};

const WalkProgressCase kWalkProgressCases[] = {
    // 2 entries, 60 folders below Tree, 90 files.
    {"a tree", 30, true, 1 + 30 + 30},
    // 1 file and 6 album folders of 3 files each, no folder below them.
    {"album folders", 6, false, 6},
};

TEST_F(FolderSourceTest, ProgressWhileFoldersAreWalked)
{
    for (const WalkProgressCase& c : kWalkProgressCases) {
        SCOPED_TRACE(c.name);
        // Counts the folders read: the walk orders each one's folders and files.
        struct WalkHost : RecordingHost {
            mutable int foldersRead = 0;
            int readAtFullShare = -1;  // when the gathering's share was first full
            void OrderNames(std::vector<std::string>&) const override { ++foldersRead; }
            void SetProgressPosition(std::int32_t position) override
            {
                RecordingHost::SetProgressPosition(position);
                if (position == 20 && readAtFullShare < 0)
                    readAtFullShare = foldersRead;
            }
        } runHost;
        const std::string top = std::string(c.name) + "/";
        runHost.entries.push_back(TSourceEntry{Make(top + "one_" + std::to_string(c.folders) + ".mp3", 10), true});
        if (c.tree)
            runHost.entries.push_back(TSourceEntry{Source(top + "Tree"), true});
        for (int folder = 0; folder < c.folders; ++folder) {
            const std::string album =
                top + (c.tree ? "Tree/f" + std::to_string(folder) + "/sub" : "A" + std::to_string(folder));
            for (int file = 0; file < 3; ++file)
                Make(album + "/t" + std::to_string(folder) + "_" + std::to_string(file) + (c.tree ? "t" : "a") + ".mp3",
                     10);
            if (!c.tree)
                runHost.entries.push_back(TSourceEntry{Source(album), true});
        }
        fs::remove_all(PathOf(dest / "Disk001"));
        settings = {dest.Path(), kCd74, false, 5};
        job.Run(settings, runHost, runHost);

        // The gathering's share of the bar, its first 20 of 1000 steps, fills
        // as the walk finds and measures the entries, folders and files.
        const std::vector<std::int32_t>& positions = runHost.progressPositions;
        EXPECT_TRUE(std::adjacent_find(positions.begin(), positions.end(), std::greater_equal<>()) == positions.end())
            << "the bar stood still or moved back";
        std::vector<std::int32_t> gathering;
        std::copy_if(positions.begin(), positions.end(), std::back_inserter(gathering),
                     [](std::int32_t position) { return position > 0 && position <= 20; });
        // The end grows as the walk finds more, so some positions are passed over.
        EXPECT_GE(gathering.size(), 10u) << "the bar did not move while the folders were walked";
        EXPECT_EQ(gathering.back(), 20);
        // Full only once every folder is read: the files of a folder without
        // subfolders count before they step.
        EXPECT_EQ(runHost.readAtFullShare, runHost.foldersRead) << "the share was full before the walk ended";
        EXPECT_EQ(runHost.foldersRead, 2 * c.read);
        EXPECT_EQ(runHost.progressMax, 1000);
        EXPECT_EQ(positions.back(), 1000);
        EXPECT_EQ(job.LastRun().Copied, 1 + 3 * c.folders);
    }
}

// A stop while a tree is walked ends the run there: nothing copied, the
// walk not finished, the folder still selected.
TEST_F(FolderSourceTest, StopWhileWalking)
{
    for (int folder = 0; folder < 40; ++folder)
        Make("Tree/f" + std::to_string(folder) + "/s" + std::to_string(folder) + ".mp3", 10);
    struct StoppingHost : RecordingHost {
        TCopyJob* job = nullptr;
        int steps = 0;
        void SetProgressPosition(std::int32_t position) override
        {
            RecordingHost::SetProgressPosition(position);
            if (++steps == 5)
                job->RequestStop();
        }
    } stopping;
    stopping.job = &job;
    stopping.entries.push_back(TSourceEntry{Source("Tree"), true});
    settings.DestinationPath = dest.Path();
    settings.MediumIndex = kCd74;
    job.Run(settings, stopping, stopping);
    EXPECT_TRUE(job.LastRun().Stopped);
    EXPECT_EQ(job.LastRun().Copied, 0);
    // 81 entries, folders and files move the bar 20 times.
    EXPECT_LT(stopping.steps, 10) << "the walk went on after the stop";
    EXPECT_TRUE(stopping.entries[0].Selected);
    EXPECT_EQ(stopping.calls.back(), "EnableCopy(true)");
    EXPECT_TRUE(ListTree(dest.Path()).empty());
}
