#!/usr/bin/python3
"""A slow USB stick for the benchmarks: passes every call to a backing folder
through FUSE and lets reads and writes of its files take the time a stick of
the given speed needs.

  slow_stick.py BACKING MOUNTPOINT [--write-mbps 8] [--read-mbps 10]
                [--flush-ms 0]

Put an image in BACKING (mkfs.exfat), and mount the image as seen under
MOUNTPOINT with exfat-fuse (through a loop device, as the system sees a
stick). The stick does one thing at a time: each read or write waits until
the ones before it are done, then takes its bytes / rate (MB = 10^6 bytes, as
sticks are sold). --flush-ms adds the time a stick takes to commit its cache
on each fsync. Files are opened for direct I/O, so nothing is served from the
kernel's cache of this mount: a read-back through it reaches the "stick".
Runs in the foreground until unmounted.
"""
import argparse
import errno
import os
import threading
import time

import fusepy as fuse


class SlowStick(fuse.Operations):
    use_ns = True

    def __init__(self, backing, write_rate, read_rate, flush_seconds):
        self.backing = backing
        self.write_rate = write_rate
        self.read_rate = read_rate
        self.flush_seconds = flush_seconds
        self.busy_lock = threading.Lock()
        self.busy_until = 0.0  # when the stick is done with what it was given

    def _real(self, path):
        return os.path.join(self.backing, path.lstrip('/'))

    def _take(self, seconds):
        with self.busy_lock:
            start = max(time.monotonic(), self.busy_until)
            self.busy_until = start + seconds
            done = self.busy_until
        delay = done - time.monotonic()
        if delay > 0:
            time.sleep(delay)

    def getattr(self, path, fi=None):
        st = os.lstat(self._real(path))
        return {key: getattr(st, key) for key in (
            'st_mode', 'st_nlink', 'st_size', 'st_uid', 'st_gid', 'st_blocks')} | {
            'st_atime': st.st_atime_ns, 'st_mtime': st.st_mtime_ns, 'st_ctime': st.st_ctime_ns}

    def readdir(self, path, fi):
        return ['.', '..'] + os.listdir(self._real(path))

    def statfs(self, path):
        sv = os.statvfs(self._real(path))
        return {key: getattr(sv, key) for key in (
            'f_bsize', 'f_frsize', 'f_blocks', 'f_bfree', 'f_bavail', 'f_files', 'f_ffree', 'f_namemax')}

    def open(self, path, fi):
        fi.fh = os.open(self._real(path), fi.flags & ~os.O_CREAT)
        fi.direct_io = 1
        return 0

    def create(self, path, mode, fi):
        fi.fh = os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, mode)
        fi.direct_io = 1
        return 0

    def read(self, path, size, offset, fi):
        data = os.pread(fi.fh, size, offset)
        self._take(len(data) / self.read_rate)
        return data

    def write(self, path, data, offset, fi):
        self._take(len(data) / self.write_rate)
        return os.pwrite(fi.fh, data, offset)

    def truncate(self, path, length, fi=None):
        os.truncate(self._real(path), length)

    def fsync(self, path, datasync, fi):
        self._take(self.flush_seconds)
        os.fsync(fi.fh)
        return 0

    def flush(self, path, fi):
        return 0

    def release(self, path, fi):
        os.close(fi.fh)
        return 0

    def unlink(self, path):
        os.unlink(self._real(path))

    def chmod(self, path, mode):
        os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        raise fuse.FuseOSError(errno.EPERM)

    def utimens(self, path, times=None):
        os.utime(self._real(path), ns=times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('backing')
    parser.add_argument('mountpoint')
    parser.add_argument('--write-mbps', type=float, default=8.0)
    parser.add_argument('--read-mbps', type=float, default=10.0)
    parser.add_argument('--flush-ms', type=float, default=0.0)
    args = parser.parse_args()
    fuse.FUSE(SlowStick(os.path.abspath(args.backing), args.write_mbps * 1e6, args.read_mbps * 1e6,
                        args.flush_ms / 1000),
              args.mountpoint, raw_fi=True, foreground=True, fsname='slowstick', big_writes=True,
              max_write=131072, max_read=131072)


if __name__ == '__main__':
    main()
