#pragma once
// One file copied onto the medium: whole or not at all, never replacing what
// it must not, with what the copies of a run learn about their destination.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "system/ContentHash.h"
#include "system/FileId.h"
#include "system/FolderHandle.h"
#include "system/FsResult.h"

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
    // Where set, PlaceStagedCopy first moves a file in the copy's way into
    // this staging (SetAside) instead of replacing it: a file replaced gives
    // up its room at once, and FAT and exFAT may write that change to the
    // medium before the new name, leaving the old name on freed room.
    TStagedCopy* setAside = nullptr;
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

// Moves a staged copy to target (in request.folder where set) with the
// rules of CopyFileReplacing: an existing file is asked about and replaced
// atomically, and a failure leaves nothing at target and nothing staged.
TFsResult PlaceStagedCopy(TStagedCopy& staged, const std::string& target, const TCopyRequest& request);

// Moves the file name of folder into aside's staging folder under a
// temporary name, where it keeps its room until aside is dropped: on FAT
// and exFAT its name can leave the medium before its room is freed.
TFsResult SetAside(const TFolderHandle& folder, const std::string& name, TStagedCopy& aside);

// A copy written whole under a temporary name in a staging folder on the
// target's file system, waiting to be moved to its name, or a file set
// aside there; the file is removed when it is dropped without being placed.
// Only a written copy keeps the staging folder: a copy left behind by a
// stop, still waiting for its source, does not keep it from going with the
// run.
class TStagedCopy {
public:
    explicit TStagedCopy(const TFolderRef& staging) : m_staging(staging) {}
    ~TStagedCopy() { Drop(); }
    TStagedCopy(const TStagedCopy&) = delete;
    TStagedCopy& operator=(const TStagedCopy&) = delete;
    // Whether a written copy waits here.
    bool Holds() const { return !m_name.empty(); }
    void Drop();  // removes the written copy, if any
    // For the copy layer: the staging folder (null once it has gone), and
    // the written copy it now holds.
    TFolderRef Folder() const { return m_staging.lock(); }
    void Keep(TFolderRef folder, std::string name, std::int64_t seconds, std::int64_t nanoseconds)
    {
        m_holding = std::move(folder);
        m_name = std::move(name);
        m_seconds = seconds;
        m_nanoseconds = nanoseconds;
    }

private:
    friend TFsResult PlaceStagedCopy(TStagedCopy&, const std::string&, const TCopyRequest&);
    friend TFsResult SetAside(const TFolderHandle&, const std::string&, TStagedCopy&);
    std::weak_ptr<const TFolderHandle> m_staging;
    TFolderRef m_holding;        // the staging folder while a written copy waits in it
    std::string m_name;          // the temporary's name in the staging folder
    std::int64_t m_seconds = 0;  // the source's modification time
    std::int64_t m_nanoseconds = 0;
};
