#pragma once
// The file-system operations the copy job needs. Each returns what failed and
// why, so the job decides what the user sees.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ContentHash.h"
#include "FileId.h"
#include "Names.h"
#include "SpaceBudget.h"

struct FsResult {
    bool ok = true;
    std::string error;     // the system's reason when !ok
    int code = 0;          // the system's error code when !ok (errno; on Windows a Win32 error
                           // code); 0 when the copy was refused, stopped or the source changed
    bool refused = false;  // not made because mayReplace said no
    bool changed = false;  // the source is no longer the file that was measured
    bool stopped = false;  // abandoned because proceed said no
    std::uint64_t contentHash = 0;  // of the bytes copied, where the copy was asked to take one

    static FsResult Refused()
    {
        FsResult result;
        result.ok = false;
        result.refused = true;
        return result;
    }
    static FsResult Stopped()
    {
        FsResult result;
        result.ok = false;
        result.stopped = true;
        return result;
    }
};

// The system's text for one of its error codes, as FsResult::error gives it.
std::string SystemErrorText(int code);

// Whether a failure was the medium running out of space (or of the user's
// quota on it).
bool OutOfSpace(const FsResult& result);

// Starts a thread that takes no asynchronous signals: they stay with the
// program's own threads, where its handlers and waits expect them.
std::thread StartQuietThread(std::function<void()> body);

// Whether path leads to an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// Makes one folder level, never missing parents. An existing folder is
// success; made tells whether this call made it.
FsResult CreateFolder(const std::string& path, bool* made = nullptr);

// The naming rules of the file system that holds folder, by its type (the
// mount table's type for FUSE mounts) and, on Linux file systems, a
// case-folding folder.
TNameRules NameRulesOf(const std::string& folder);

// The space the user may still fill on the file system that holds folder
// (without the root reserve), and the unit it allocates in. FreeBytes is -1
// when it cannot be told.
struct TFreeSpace {
    std::int64_t FreeBytes = -1;
    std::int64_t Unit = 1;
    TFolderCost Folders = TFolderCost::Linux;
};
TFreeSpace FreeSpaceOf(const std::string& folder);

// The largest file the file system that holds folder can take: 4 GiB - 1 on
// FAT32, no limit (INT64_MAX) elsewhere.
std::int64_t MaxFileBytesOf(const std::string& folder);

// folder with every link and "." or ".." resolved, or as given when it
// cannot be resolved; two spellings of one existing folder give one text.
std::string CanonicalFolder(const std::string& folder);

// Asked about the file that already sits at a copy's target; false keeps it
// and the copy fails with refused set.
using ReplaceCheck = std::function<bool(const TFileId& existing)>;

// What the copies of one run have learnt about their destination, so the
// next copies go straight to what works there: which source file systems it
// cannot share blocks with; whether it has unnamed files and a rename that
// refuses to replace; whether this process may name an unnamed file by its
// descriptor; whether it keeps permission bits at all (-1: not known yet,
// 0: no, 1: yes; learnt from the first copy). Shared by copies made at the
// same time. Whatever it says, a copy stays whole and safe.
class TCopyMemo {
public:
    bool NoKernelCopyFrom(std::uint64_t sourceDevice) const;
    void SetNoKernelCopyFrom(std::uint64_t sourceDevice);
    std::atomic<bool> NoUnnamedFiles{false};
    std::atomic<bool> NoRenameNoReplace{false};
    std::atomic<bool> NoLinkByDescriptor{false};
    std::atomic<int> KeepsPermissionBits{-1};

private:
    mutable std::mutex m_mutex;
    std::vector<std::uint64_t> m_crossDevices;
};

struct TCopyRequest {
    // The size the source had when it was measured; a source of another size
    // is not copied (changed). -1 copies whatever size it has.
    std::int64_t expectedBytes = -1;
    ReplaceCheck mayReplace;
    // Asked as the copy goes on, with the bytes written so far; false
    // abandons the copy and removes what was written (stopped).
    std::function<bool(std::int64_t written)> proceed;
    // Learnt from and added to; null: every copy finds out for itself.
    TCopyMemo* memo = nullptr;
    // The target's folder was made by this run, which gives every copy in it
    // a name of its own: no file can be in the way, and none is looked for
    // where the file system has no rename that refuses to replace.
    bool targetFolderNew = false;
    // Given every byte of the content as the copy reads it, in order, so the
    // copy can be checked on the medium later without reading the source
    // again from its disk. Where the kernel copies by itself, the bytes of
    // each chunk are read back from the memory that copy just filled.
    TContentHash* hash = nullptr;
};

// Copies content, and permission bits and modification time where the file
// system keeps them; replaces an existing target atomically, and leaves no
// file at target when it fails. Holes of a sparse source stay holes.
FsResult CopyFileReplacing(const std::string& source, const std::string& target,
                           const TCopyRequest& request = {});

// Writes everything still cached for the file system that holds a folder to
// the medium. Made before the first copy: the flush then reports every
// write-back error the file system met from that moment on.
class TFileSystemFlush {
public:
    explicit TFileSystemFlush(const std::string& folder);
    ~TFileSystemFlush();
    TFileSystemFlush(const TFileSystemFlush&) = delete;
    TFileSystemFlush& operator=(const TFileSystemFlush&) = delete;
    FsResult Flush();

private:
    std::intptr_t m_handle;  // a file descriptor, or on Windows a HANDLE
    int m_openError;
    std::string m_folder;    // where a platform needs it again at the flush
};

// While a run copies, has the file system that holds a folder write what it
// has cached, twice a second on a thread of its own: the medium takes
// the data while the copies are made instead of all of it at the final
// flush. Write-back errors are still reported by that flush (every handle
// sees them). On Windows every copy is flushed as it is made; nothing to do.
class TWriteBehind {
public:
    explicit TWriteBehind(const std::string& folder);
    // Does not wait for a write under way: a stopped run ends at once.
    ~TWriteBehind();
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;
    // Ends the writing, waiting for a write under way (the final flush would
    // wait for the same data).
    void Finish();

private:
    struct TShared;
    void End(bool wait);

    std::shared_ptr<TShared> m_shared;  // also held by the thread, which may outlive this object
    std::thread m_thread;
};

// Removes the temporary files that copies of Vantrel processes no longer
// running left in folder (a process killed in the middle of a copy).
void RemoveLeftoverTemps(const std::string& folder);

// Whether name is one of the copy layer's temporary names.
bool IsTempName(const std::string& name);

// Test seam: the following flushes fail with this error code (0: they do not).
void InjectFlushFailure(int code);
