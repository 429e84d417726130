#!/usr/bin/python3
"""A FUSE file system for the job tests that passes every call to a backing
folder and fails or holds some of them while a control file says so.

    faultfs.py BACKING MOUNTPOINT CONTROL [hard-remove]

Files in CONTROL switch the faults on for as long as they exist:
  hold-read    reads wait (as on a share that stopped answering); "read-held"
               appears in CONTROL while one waits
  hold-fsync   fsyncs wait likewise ("fsync-held")
  hold-fsyncdir  fsyncs of a folder wait likewise ("fsyncdir-held"): the
               run's final flush on a medium that stalls
  hold-all     looks at names, folders and the free space wait too ("all-held"):
               a share that stopped answering altogether
  fail-read    reads fail with EIO (a source that cannot be read)
  fail-fsync   fsyncs fail with EIO
  fail-close   the flush of a close fails with EIO
  eperm-write  writes fail with EPERM, and statfs reports 8 free blocks (as
               fusefat answers a full medium)
  eperm-with-room  writes fail with EPERM, with the free space as it is
  eperm-unlink removing the file whose name the control file holds fails
               with EPERM (as on a medium that refuses to let it go)
  slow-remove  removing a file or a folder takes 0.8 s (a slow medium, or a
               run under strace)
  no-size      statfs reports no blocks at all (as fusefat does)
  huge-size    statfs reports 2^63 - 1 free blocks
CONTROL/fsyncs counts the fsyncs seen. The mount's type is "fuse.vantrelfault".
A file removed while it is open stays under a hidden name (.fuse_hidden...)
until its last close, as libfuse does by default; with hard-remove it goes
at once.
"""

import errno
import os
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations


class FaultFs(Operations):
    def __init__(self, backing, control):
        self.backing = backing
        self.control = control
        self.count_lock = threading.Lock()
        self.fsyncs = 0
        self.holding = {}  # marker: how many calls hold it now

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip("/"))

    def _on(self, name):
        return os.path.exists(os.path.join(self.control, name))

    # The marker stays while any call is held, and goes only when the last
    # one has let go: a test that waits for it to go knows that no held call
    # of an earlier case is left. One left behind would see the fault switched
    # on again by the next case and hold on, and the page it is reading stays
    # locked in the kernel: the next case's read of that page never arrives.
    def _hold(self, name, marker):
        if not self._on(name):
            return
        flag = os.path.join(self.control, marker)
        with self.count_lock:
            self.holding[marker] = self.holding.get(marker, 0) + 1
            open(flag, "w").close()
        try:
            while self._on(name):
                time.sleep(0.02)
        finally:
            with self.count_lock:
                self.holding[marker] -= 1
                if self.holding[marker] == 0:
                    try:
                        os.unlink(flag)
                    except OSError:
                        pass

    # Names and metadata
    def getattr(self, path, fh=None):
        self._hold("hold-all", "all-held")
        st = os.lstat(self._real(path))
        return {key: getattr(st, key) for key in (
            "st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size", "st_uid",
            "st_atime_ns", "st_mtime_ns", "st_ctime_ns", "st_blocks", "st_ino")
            if hasattr(st, key)}

    def readdir(self, path, fh):
        self._hold("hold-all", "all-held")
        return [".", ".."] + os.listdir(self._real(path))

    def access(self, path, mode):
        self._hold("hold-all", "all-held")
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._real(path), uid, gid)

    def utimens(self, path, times=None):
        if times is not None:
            os.utime(self._real(path), ns=tuple(int(t * 1e9) if isinstance(t, float) else t for t in times))
        else:
            os.utime(self._real(path))

    def mkdir(self, path, mode):
        os.mkdir(self._real(path), mode)

    def _slow_remove(self):
        if self._on("slow-remove"):
            time.sleep(0.8)

    def rmdir(self, path):
        self._slow_remove()
        os.rmdir(self._real(path))

    def unlink(self, path):
        self._slow_remove()
        refused = os.path.join(self.control, "eperm-unlink")
        if os.path.exists(refused):
            with open(refused) as f:
                if os.path.basename(path) == f.read():
                    raise FuseOSError(errno.EPERM)
        os.unlink(self._real(path))

    def rename(self, old, new):
        os.rename(self._real(old), self._real(new))

    def link(self, target, source):
        os.link(self._real(source), self._real(target))

    def symlink(self, target, source):
        os.symlink(source, self._real(target))

    def readlink(self, path):
        return os.readlink(self._real(path))

    def truncate(self, path, length, fh=None):
        with open(self._real(path), "r+") as f:
            f.truncate(length)

    def statfs(self, path):
        self._hold("hold-all", "all-held")
        sv = os.statvfs(self._real(path))
        result = {key: getattr(sv, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}
        if self._on("eperm-write"):
            result.update(f_bfree=8, f_bavail=8)
        if self._on("no-size"):
            result.update(f_blocks=0, f_bfree=0, f_bavail=0)
        elif self._on("huge-size"):
            result.update(f_blocks=2**63 - 1, f_bfree=2**63 - 1, f_bavail=2**63 - 1)
        return result

    # Content
    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)

    def read(self, path, size, offset, fh):
        self._hold("hold-read", "read-held")
        if self._on("fail-read"):
            raise FuseOSError(errno.EIO)
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        if self._on("eperm-write") or self._on("eperm-with-room"):
            raise FuseOSError(errno.EPERM)
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        if self._on("fail-close"):
            raise FuseOSError(errno.EIO)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0

    def fsync(self, path, datasync, fh):
        with self.count_lock:
            self.fsyncs += 1
            with open(os.path.join(self.control, "fsyncs"), "w") as f:
                f.write(str(self.fsyncs))
        self._hold("hold-fsync", "fsync-held")
        if self._on("fail-fsync"):
            raise FuseOSError(errno.EIO)
        os.fsync(fh)
        return 0

    def fsyncdir(self, path, datasync, fh):
        self._hold("hold-fsyncdir", "fsyncdir-held")
        return 0


def main():
    backing, mountpoint, control = sys.argv[1:4]
    hard_remove = sys.argv[4:5] == ["hard-remove"]
    FUSE(FaultFs(backing, control), mountpoint, foreground=True, nothreads=False,
         fsname="vantrelfault", subtype="vantrelfault", default_permissions=True, hard_remove=hard_remove)


if __name__ == "__main__":
    main()
