#pragma once
// Temporary file trees, file comparison and a recording host for the job tests.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CopyJob.h"

namespace fs = std::filesystem;

// The row of the medium table that the window's list shows as label; a
// label that is not there fails to compile.
constexpr std::int32_t MediumRow(std::string_view label)
{
    for (std::int32_t row = 0; row < kMediumCount; ++row) {
        if (kMedia[row].Label == label)
            return row;
    }
    throw "no such medium";
}
inline constexpr std::int32_t kCd74 = MediumRow("74 min / 650 MB");
inline constexpr std::int32_t kMb32 = MediumRow("32 MB");
inline constexpr std::int32_t kMb64 = MediumRow("64 MB");
inline constexpr std::int32_t kDvd = MediumRow("DVD / 4.7 GB");
inline constexpr std::int32_t kDvdDl = MediumRow("DVD DL / 8.5 GB");
inline constexpr std::int32_t kBd = MediumRow("BD / 25 GB");
inline constexpr std::int32_t kFreeSpaceMedium = MediumRow("Free space at destination");

// The job's paths are UTF-8; fs::path takes and gives the system's own
// encoding unless told. These convert without loss on every platform.
fs::path PathOf(const std::string& utf8);
std::string Utf8Of(const fs::path& path);  // with "/" between the parts

// A fresh folder under the temporary directory, removed with everything in
// it. Path() is in the system's form ("C:\\...\\vantrel-test.x" on Windows);
// "/" adds a name with "/", which every platform's calls take.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The German collation while it lives: lower and upper case interleave
// ("apfel" before "Birne") and "Äpfel" sorts beside "apfel", unlike the
// byte order of the C locale. On Linux the locale is built with localedef
// into a folder of its own, so none need be installed; every Windows locale
// sorts this way already.
class GermanCollation {
public:
    GermanCollation();
    ~GermanCollation();
    GermanCollation(const GermanCollation&) = delete;
    GermanCollation& operator=(const GermanCollation&) = delete;
    // Why it could not be set; empty while it is in force.
    const std::string& Missing() const { return m_missing; }

private:
    std::unique_ptr<TempDir> m_folder;
    std::string m_previous;
    std::string m_missing;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);
// Repeatable bytes that differ from seed to seed.
std::string PatternBytes(std::size_t size, std::uint32_t seed);
// A file of the given size whose only data are the chunks at their offsets;
// everything else is a hole.
void WriteSparse(const std::string& path, std::int64_t size,
                 const std::vector<std::pair<std::int64_t, std::string>>& chunks);

// Whether a copy of a sparse file costs only its data here. Where it does
// not (Windows), tests skip the cases that would write gigabytes of zeros.
bool CopiesOfHolesAreCheap();

// The system's reason for the platform's error code that the named failure
// gives: "exists" (a file is in the way of a new folder) or "io" (a failed
// write to the medium); and that code.
int ErrorCode(const std::string& failure);
std::string Reason(int code);

// The id of a process that has ended: a temporary name of it is a leftover.
unsigned long EndedProcessId();
// The id of a process that runs and is no Vantrel run (the parent on Linux,
// this test program on Windows): a name of it is no sign of a live copy.
unsigned long LiveProcessId();

// Byte for byte, holes read as the zeros they are; only ranges that are
// holes in both files are skipped, so a huge sparse file compares quickly.
bool SameContent(const std::string& a, const std::string& b);

// A real file system mounted under a temporary folder for one test, and
// unmounted with it (Linux only). Mounting needs root and, for FAT and exFAT, /dev/fuse.
class TestMedium {
public:
    // Ext4FailingWrites: ext4 on an image that lies on a tmpfs of a quarter
    // of its size; writes to the device fail once that is full.
    // ReadOnlyExfat: exFAT mounted read-only, as a stick with its lock on.
    enum Kind { Tmpfs, ReadOnlyTmpfs, Exfat, ReadOnlyExfat, Fat32, Ext4, Ext4FailingWrites, Ntfs };
    // Null with why set when this machine cannot mount it; the test then
    // skips with that reason. label names an exFAT volume.
    static std::unique_ptr<TestMedium> Mount(Kind kind, int megabytes, std::string& why, const std::string& label = {});
    // The same (exFAT, FAT32, NTFS, ext4) formatted on a loop device whose
    // backing file is device, a stick's raw device (faulty_medium.py
    // --device). owner >= 0: the FUSE driver gives every file to that uid
    // and gid, as a desktop mounts a stick for its user.
    static std::unique_ptr<TestMedium> MountOn(const std::string& device, Kind kind, std::string& why, int owner = -1);
    ~TestMedium();
    TestMedium(const TestMedium&) = delete;
    TestMedium& operator=(const TestMedium&) = delete;
    const std::string& Path() const { return m_mountPoint; }
    std::string operator/(const std::string& name) const { return m_mountPoint + "/" + name; }
    static const char* Name(Kind kind);
    // The loop device under an exFAT, NTFS or ext4 medium ("/dev/loop3").
    const std::string& LoopDevice() const { return m_loopDevice; }
    // Whether that loop device is still attached to this medium's image
    // (something else may have detached it, and the number be another's now).
    bool LoopAttached() const;
    // Whether the medium is still mounted at Path().
    bool Mounted() const;
    // Bytes written to the medium's loop device so far (exFAT and ext4; -1
    // for the others): what has left the page cache.
    std::int64_t BytesWrittenToDevice() const;
    // Whether the device of an Ext4FailingWrites medium has run out of room.
    bool DeviceFull() const;
    // The image file under a FAT32, exFAT, NTFS or ext4 medium.
    const std::string& Image() const { return m_image; }
    // Unmounts the medium now and waits for its driver to have written
    // everything and ended, so the image can be read; false with why when
    // it does not.
    bool Unmount(std::string& why);
    // Detaches the mount at once (umount -l) while the mount point stays, as
    // a medium pulled under a fixed mount point: what is open on it goes on
    // working until closed. The driver ends after that (WaitForDriver).
    void UnmountLazily();
    // Waits, at most ten seconds, until no process runs with the mount point
    // among its arguments: the FUSE driver has written and ended.
    bool WaitForDriver() const;

private:
    TestMedium() = default;
    static std::unique_ptr<TestMedium> Make(Kind kind, const std::string& device, int megabytes, std::string& why,
                                            const std::string& label, int owner);
    TempDir m_dir;
    std::string m_mountPoint;
    std::string m_image;
    std::string m_loopDevice;
    std::string m_loopImage;  // the file behind m_loopDevice
    std::string m_backing;    // the tmpfs under a failing device's image
    bool m_mounted = false;
};

// Every file and folder below root, relative, folders with a trailing "/".
std::vector<std::string> ListTree(const std::string& root);

// Files and folders whose name starts like the copy layer's temporary files.
std::vector<std::string> LeftoverTemps(const std::string& root);

// The sources and the view of a run at once: records every call of the
// view, in order, as one text each (the job's own words: Text()), and
// answers the sources from entries.
class RecordingHost : public TJobSources, public TJobHost {
public:
    explicit RecordingHost(std::vector<TSourceEntry> sourceEntries = {}) : entries(std::move(sourceEntries)) {}

    void EnableCopy(bool enabled) override;
    void ShowStatus(const TJobText& text) override;
    void ShowPhase(TRunPhase phase) override;  // into phases, not calls
    void RepaintWindow() override;
    void SetProgressMax(std::int32_t count) override;
    void SetProgressPosition(std::int32_t position) override;
    void ShowInformation(const TJobText& text) override;
    void ShowWarning(const TJobText& text) override;
    bool AskConfirmation(const TJobText& text) override;           // records, answers answer
    TRefillAnswer AskReplaceOrAdd(const TJobText& text) override;  // records, answers refill
    void ShowProgressText(const TJobText& text, const std::string& copyInProgress) override;
    void ShowResult(const TJobText& text) override;
    std::int32_t SourceCount() const override;
    bool IsSourceSelected(std::int32_t index) const override;
    std::string SourcePath(std::int32_t index) const override;
    void DeselectSource(std::int32_t index) override;

    std::vector<std::string> Warnings() const;
    // The text of the last ShowStatus: how the run ended. The boxes of its
    // end come after it.
    std::string LastStatus() const;

    std::vector<TSourceEntry> entries;
    std::vector<std::string> calls;
    // The ShowProgressText calls, each "text|copy in progress", apart from
    // the others: where they fall among those depends on how fast copies
    // end, and their time left on the clock.
    std::vector<std::string> progressTexts;
    mutable std::vector<std::int32_t> pathRequests;  // indexes asked for their path
    // The ShowPhase calls, each with the status shown last before it:
    // "Flushing:Schreibe auf das Medium".
    std::vector<std::string> phases;
    // The bar's positions apart from the calls, in order: how far each one
    // moves depends on the bytes of the files drawn.
    std::vector<std::int32_t> progressPositions;
    std::int32_t progressMax = 0;
    std::int32_t progressPosition = 0;
    bool answer = true;                         // to every AskConfirmation
    TRefillAnswer refill = TRefillAnswer::Add;  // to every AskReplaceOrAdd
};

std::vector<TSourceEntry> SelectedEntries(const std::vector<std::string>& paths);

// A small music collection as real ones are, in two artist folders: songs
// (upper-case extensions too) and what else collections hold, covers,
// Thumbs.db, desktop.ini, .nfo, .cue, .log, .m3u, a .part and an AppleDouble
// file beside a song (hidden, so never a source).
struct CollectionFile {
    const char* Path;  // below the collection's folder
    bool Music;
};
extern const std::vector<CollectionFile> kCollection;
inline constexpr int kCollectionMusic = 9;    // files of kCollection that are music
inline constexpr int kCollectionOthers = 14;  // and those that are not, the hidden one left out
// Writes kCollection below root, each file with bytes of its own.
void MakeCollection(const std::string& root);

// Checks every file below dest as a numbered copy "NNN_name" of the source
// whose file name is name: same bytes. Returns the copies, relative to dest,
// each with the source it came from. Fails the test on a stray file that is
// not one of the others given.
std::map<std::string, std::string> CheckCopies(const std::string& dest,
                                               const std::map<std::string, std::string>& sourceByName,
                                               const std::set<std::string>& others = {});
