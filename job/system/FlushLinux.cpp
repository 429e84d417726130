#include "system/Flush.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system/FuseMediaLinux.h"
#include "system/MountTable.h"
#include "system/Volume.h"
#include "threads/QuietThread.h"

struct TWriteBehind::TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    bool End = false;
    bool Writing = false;
};

TWriteBehind::TWriteBehind(const TFolderHandle& folder) : m_shared(std::make_shared<TShared>())
{
    // Opened anew, not duplicated: a duplicate shares the record of the
    // write-back errors seen.
    Start(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void TWriteBehind::Start(std::intptr_t handle)
{
    const int fd = static_cast<int>(handle);
    if (fd < 0)
        return;
    try {
        m_thread = StartQuietThread([shared = m_shared, fd] {
            // Often enough that the medium is rarely idle while copies are
            // made; not much more often, since each sync commits the journal
            // and rewrites a FAT stick's allocation table once. A medium
            // slower than that is synced again at once.
            constexpr auto kInterval = std::chrono::milliseconds(500);
            auto next = std::chrono::steady_clock::now() + kInterval;
            std::unique_lock lock(shared->Mutex);
            while (!shared->Wake.wait_until(lock, next, [&] { return shared->End; })) {
                next = std::chrono::steady_clock::now() + kInterval;
                shared->Writing = true;
                lock.unlock();
                ::syncfs(fd);
                lock.lock();
                shared->Writing = false;
            }
            ::close(fd);
        });
    } catch (const std::system_error&) {
        ::close(fd);  // no thread to be had: the final flush writes everything
    }
}

TWriteBehind::~TWriteBehind()
{
    End(false);
}

void TWriteBehind::Finish()
{
    End(true);
}

void TWriteBehind::End(bool wait)
{
    if (!m_thread.joinable())
        return;
    bool writing = false;
    {
        const std::lock_guard lock(m_shared->Mutex);
        m_shared->End = true;
        writing = m_shared->Writing;
    }
    m_shared->Wake.notify_one();
    // A sync under way can take long on a slow stick; the thread then ends
    // by itself when it returns.
    if (writing && !wait)
        m_thread.detach();
    else
        m_thread.join();
}

namespace {

// Whether each of the devices (or images) was flushed; false for none.
bool SyncedEach(const std::vector<std::string>& devices)
{
    for (const std::string& device : devices) {
        const int fd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced)
            return false;
    }
    return !devices.empty();
}

}  // namespace

TFileSystemFlush::TFileSystemFlush(const TFolderHandle& folder)
    : m_handle(::openat(static_cast<int>(folder.Native()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      m_openError(m_handle < 0 ? errno : 0),
      m_folder(folder.Path()),
      m_syncAll(FlushMethodOf(folder.Path()) == TFlushMethod::EachCopy)
{
    struct stat st {};
    if (!m_syncAll || ::fstat(static_cast<int>(folder.Native()), &st) != 0)
        return;
    if (const std::optional<TMount> mount = MountOfDevice(static_cast<std::uint64_t>(st.st_dev))) {
        if (std::optional<std::vector<std::string>> devices = MediaOfFuseMount(*mount))
            m_devices = std::move(*devices);
    }
}

TFileSystemFlush::~TFileSystemFlush()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

TFsResult TFileSystemFlush::Flush()
{
    if (const int code = InjectedFlushFailure())
        return SystemFailure(code);
    if (m_handle < 0)
        return SystemFailure(m_openError);
    // syncfs writes the whole file system and reports a write-back error met
    // since the folder was opened.
    if (::syncfs(static_cast<int>(m_handle)) != 0)
        return SystemFailure(errno);
    // FUSE drivers keep their own state (FAT, bitmap) and write it when a
    // folder is synced; kernel file systems are done already.
    if (::fsync(static_cast<int>(m_handle)) != 0 && errno != EINVAL && errno != ENOSYS && errno != EROFS
        && errno != EBADF && errno != ENOTSUP)
        return SystemFailure(errno);
    // The device a FUSE driver of its own writes to (a stick, a loop
    // device, an image file) is flushed by itself, or by the system-wide
    // sync, which also waits for every other disk. Neither reports the
    // driver's errors, which the per-copy flushes have.
    if (m_syncAll && !SyncedEach(m_devices))
        ::sync();
    return {};
}
