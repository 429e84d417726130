#pragma once
// Getting a run's copies onto the medium: written behind while the run
// copies, and one flush at the end that reports what the medium refused.

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "system/FolderHandle.h"
#include "system/FsResult.h"

// Writes everything still cached for the file system that holds a folder to
// the medium (with TFlushMethod::EachCopy also what the system caches of the
// device the driver writes to). Made before the first copy: the flush then
// reports every write-back error the file system met from that moment on.
class TFileSystemFlush {
public:
    explicit TFileSystemFlush(const TFolderHandle& folder);
    ~TFileSystemFlush();
    TFileSystemFlush(const TFileSystemFlush&) = delete;
    TFileSystemFlush& operator=(const TFileSystemFlush&) = delete;
    TFsResult Flush();

private:
    std::intptr_t m_handle;  // a file descriptor, or on Windows a HANDLE
    int m_openError;
    std::string m_folder;    // where a platform needs it again at the flush
    bool m_syncAll = false;  // the device too, which the file system's flush does not reach
    // That device, or the image, a FUSE driver of its own writes to; where
    // none is known, the system-wide sync stands in for its flush.
    std::vector<std::string> m_devices;
};

// While a run copies, has the file system that holds a folder write what it
// has cached, twice a second on a thread of its own: the medium takes
// the data while the copies are made instead of all of it at the final
// flush. Write-back errors are still reported by that flush (every handle
// sees them). On Windows every copy is flushed as it is made; nothing to do.
class TWriteBehind {
public:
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

// Test seam: the following flushes fail with this error code (0: they do not).
void InjectFlushFailure(int code);
// The code the flushes fail with for the tests; 0: they do not.
int InjectedFlushFailure();
