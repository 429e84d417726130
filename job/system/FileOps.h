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

#include "system/ContentHash.h"
#include "system/FileId.h"
#include "run/Names.h"
#include "run/SpaceBudget.h"

struct TFsResult {
    bool ok = true;
    std::string error;              // the system's reason when !ok
    int code = 0;                   // the system's error code when !ok (errno; on Windows a Win32 error
                                    // code); 0 when the copy was refused, stopped or the source changed
    bool refused = false;           // not made because mayReplace said no
    bool changed = false;           // the source is no longer the file that was measured
    bool stopped = false;           // abandoned because proceed said no
    std::uint64_t contentHash = 0;  // of the bytes copied, where the copy was asked to take one

    static TFsResult Refused()
    {
        TFsResult result;
        result.ok = false;
        result.refused = true;
        return result;
    }
    static TFsResult Stopped()
    {
        TFsResult result;
        result.ok = false;
        result.stopped = true;
        return result;
    }
};

// The system's text for one of its error codes, as TFsResult::error gives it.
std::string SystemErrorText(int code);

// Whether a failure was the medium running out of space (or of the user's
// quota on it).
bool OutOfSpace(const TFsResult& result);

// Whether path leads to an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// Why path is no folder the run can use, as the system tells it ("No such
// file or directory", "Permission denied", "Not a directory"); ok when it is
// an existing folder.
TFsResult CheckFolder(const std::string& path);

// Makes one folder level, never missing parents. An existing folder is
// success; made tells whether this call made it.
TFsResult CreateFolder(const std::string& path, bool* made = nullptr);

// A folder held open by a run: the folders and copies the run makes in it
// are made relative to this handle, so they land on the file system it was
// opened on, whatever its path comes to lead to (a stick unmounted under a
// mount point that stays).
class TFolderHandle;
using TFolderRef = std::shared_ptr<const TFolderHandle>;
class TFolderHandle {
public:
    // Opens the folder at path; null, with why, when it cannot be opened.
    static TFolderRef Open(const std::string& path, TFsResult& why);
    // Makes one folder level name in parent, or opens the folder that is
    // there; null, with why, when neither works or the folder found lies
    // on another file system than parent. made tells whether this call made it.
    static TFolderRef Create(const TFolderHandle& parent, const std::string& name, bool* made, TFsResult& why);
    // Makes a hidden folder of this process in parent (a temporary name), to
    // stage copies in; it is removed, with the temporary files left in it,
    // when the last reference to it goes.
    static TFolderRef CreateStaging(const TFolderRef& parent, TFsResult& why);
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    const std::string& Path() const { return m_path; }
    std::intptr_t Native() const { return m_handle; }  // a file descriptor, or on Windows unused
    // Whether Path() still leads to the folder held; otherwise why not.
    TFsResult StillInPlace() const;

private:
    TFolderHandle(std::string path, std::intptr_t handle, TFileId id)
        : m_path(std::move(path)),
          m_handle(handle),
          m_id(id)
    {}
    std::string m_path;
    std::intptr_t m_handle;
    TFileId m_id;
    TFolderRef m_removeFrom;  // a staging folder's parent
};

// Tells cheaply whether mounts have come or gone since the last look, so a
// look at a path need be taken only then. On Linux the mount table says so;
// elsewhere it never does, and a look is taken now and then.
class TMountWatch {
public:
    TMountWatch();
    ~TMountWatch();
    TMountWatch(const TMountWatch&) = delete;
    TMountWatch& operator=(const TMountWatch&) = delete;
    bool Changed();

private:
    std::intptr_t m_handle;
};

// Whether the file system that holds folder is FAT or exFAT: players read
// its folders in the order their entries stand on the disk, and it gives a
// file its clusters as the data arrive, so copies written side by side
// interleave theirs.
bool IsFatOrExfat(const std::string& folder);

// The naming rules of the file system that holds folder, by its type (the
// mount table's type for FUSE mounts) and, on Linux file systems, a
// case-folding folder.
TNameRules NameRulesOf(const std::string& folder);

// The space the user may still fill on the file system that holds folder
// (without the root reserve), and the unit it allocates in. FreeBytes is -1
// when it cannot be told (Unknown then says why), and at most INT64_MAX
// whatever the file system reports.
struct TFreeSpace {
    std::int64_t FreeBytes = -1;
    std::int64_t Unit = 1;
    TFolderCost Folders = TFolderCost::Linux;
    std::string Unknown;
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
using TReplaceCheck = std::function<bool(const TFileId& existing)>;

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

class TStagedCopy;

struct TCopyRequest {
    // The size the source had when it was measured; a source of another size
    // is not copied (changed). -1 copies whatever size it has.
    std::int64_t expectedBytes = -1;
    TReplaceCheck mayReplace;
    // Asked as the copy goes on, with the bytes written so far; false
    // abandons the copy and removes what was written (stopped).
    std::function<bool(std::int64_t written)> proceed;
    // Learnt from and added to; null: every copy finds out for itself.
    TCopyMemo* memo = nullptr;
    // The target's folder was made by this run, which gives every copy in it
    // a name of its own: no file can be in the way, and none is looked for
    // where the file system has no rename that refuses to replace.
    bool targetFolderNew = false;
    // The copy is flushed to the medium before it gets its name, and a
    // failed flush fails the copy (TFlushMethod::EachCopy).
    bool flushEach = false;
    // The target's folder held open; the copy is made relative to it, under
    // the name of target's last part. Null: by target's path.
    const TFolderHandle* folder = nullptr;
    // Where set, the copy is written whole into this staging and left there
    // for PlaceStagedCopy; target only names it in reasons.
    TStagedCopy* stageIn = nullptr;
    // Where set, held while the copy's file is made and its data written:
    // one writer at a time gives each copy contiguous clusters on FAT and
    // exFAT.
    std::mutex* writerLock = nullptr;
    // Given every byte of the content as the copy reads it, in order, so the
    // copy can be checked on the medium later without reading the source
    // again from its disk. Where the kernel copies by itself, the bytes of
    // each chunk are read back from the memory that copy just filled.
    TContentHash* hash = nullptr;
};

// Copies content, and permission bits and modification time where the file
// system keeps them; replaces an existing target atomically, and leaves no
// file at target when it fails. Holes of a sparse source stay holes.
TFsResult CopyFileReplacing(const std::string& source, const std::string& target, const TCopyRequest& request = {});

// How a destination's copies reach its medium. A FUSE driver of its own
// ("fuse.*": fusefat, sshfs) never sees the kernel's syncfs: only an fsync
// of each file reaches it, and the device it writes to is flushed by the
// system-wide sync alone. Kernel file systems and "fuseblk" mounts, whose
// device the kernel knows, are flushed by syncfs.
enum class TFlushMethod { FileSystem, EachCopy };
TFlushMethod FlushMethodOfMountType(const std::string& mountType);
TFlushMethod FlushMethodOf(const std::string& folder);
// Moves a staged copy to target (in request.folder where set) with the
// rules of CopyFileReplacing: an existing file is asked about and replaced
// atomically, and a failure leaves nothing at target and nothing staged.
TFsResult PlaceStagedCopy(TStagedCopy& staged, const std::string& target, const TCopyRequest& request);

// A copy written whole under a temporary name in a staging folder on the
// target's file system, waiting to be moved to its name; the file is
// removed when the copy is dropped without being placed.
class TStagedCopy {
public:
    explicit TStagedCopy(TFolderRef staging) : m_staging(std::move(staging)) {}
    ~TStagedCopy() { Drop(); }
    TStagedCopy(const TStagedCopy&) = delete;
    TStagedCopy& operator=(const TStagedCopy&) = delete;
    // Whether a written copy waits here.
    bool Holds() const { return !m_name.empty(); }
    void Drop();  // removes the written copy, if any
    // For the copy layer: the staging folder, and the written copy it now holds.
    const TFolderHandle* Folder() const { return m_staging.get(); }
    void Keep(std::string name, std::int64_t seconds, std::int64_t nanoseconds)
    {
        m_name = std::move(name);
        m_seconds = seconds;
        m_nanoseconds = nanoseconds;
    }

private:
    friend TFsResult PlaceStagedCopy(TStagedCopy&, const std::string&, const TCopyRequest&);
    TFolderRef m_staging;
    std::string m_name;          // the temporary's name in the staging folder
    std::int64_t m_seconds = 0;  // the source's modification time
    std::int64_t m_nanoseconds = 0;
};

// Writes everything still cached for the file system that holds a folder to
// the medium (with TFlushMethod::EachCopy also everything the system caches). Made before the first copy: the flush then reports every
// write-back error the file system met from that moment on.
class TFileSystemFlush {
public:
    explicit TFileSystemFlush(const std::string& folder);
    explicit TFileSystemFlush(const TFolderHandle& folder);
    ~TFileSystemFlush();
    TFileSystemFlush(const TFileSystemFlush&) = delete;
    TFileSystemFlush& operator=(const TFileSystemFlush&) = delete;
    TFsResult Flush();

private:
    std::intptr_t m_handle;  // a file descriptor, or on Windows a HANDLE
    int m_openError;
    std::string m_folder;    // where a platform needs it again at the flush
    bool m_syncAll = false;  // the system-wide sync too
};

// While a run copies, has the file system that holds a folder write what it
// has cached, twice a second on a thread of its own: the medium takes
// the data while the copies are made instead of all of it at the final
// flush. Write-back errors are still reported by that flush (every handle
// sees them). On Windows every copy is flushed as it is made; nothing to do.
class TWriteBehind {
public:
    explicit TWriteBehind(const std::string& folder);
    explicit TWriteBehind(const TFolderHandle& folder);
    // Does not wait for a write under way: a stopped run ends at once.
    ~TWriteBehind();
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;
    // Ends the writing, waiting for a write under way (the final flush would
    // wait for the same data).
    void Finish();

private:
    struct TShared;
    void Start(std::intptr_t handle);  // takes a handle of the folder of its own; -1: none
    void End(bool wait);

    std::shared_ptr<TShared> m_shared;  // also held by the thread, which may outlive this object
    std::thread m_thread;
};

// Removes the temporary files that copies of Vantrel processes no longer
// running left in folder (a process killed in the middle of a copy).
void RemoveLeftoverTemps(const std::string& folder);
// The same in a folder held open; a leftover staging folder goes with
// everything in it.
void RemoveLeftoverTemps(const TFolderHandle& folder);

// Whether name is one of the copy layer's temporary names.
bool IsTempName(const std::string& name);

// Test seam: the following flushes fail with this error code (0: they do not).
void InjectFlushFailure(int code);
