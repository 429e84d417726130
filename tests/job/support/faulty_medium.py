#!/usr/bin/python3
"""A medium in memory, mounted through FUSE, that can misbehave like real ones.

  faulty_medium.py MOUNTPOINT [--lose-after BYTES] [--flip TEXT]
  faulty_medium.py MOUNTPOINT --device BYTES [--flip TEXT] [--journal FILE]

--lose-after  acknowledges every write, but keeps only the first BYTES written
              to the whole medium; what comes after reads back as zeros (a
              stick that claims more than it holds).
--flip        inverts the first byte of every file whose name contains TEXT
              whenever it is read (worn flash).
Without either, an honest medium. The kernel is told to keep a file's cached
pages from one open to the next, as it does for a file system on a block
device: a read-back that is served from that cache sees what was written, not
what the medium kept.

--device      the medium is a stick's raw device instead: one file, "device",
              of BYTES, for a loop device under a file system and its driver.
              It is read and written past the system's cache of the file
              (direct I/O), so each read of the loop device reaches it, as one
              of a stick reaches the stick. With --flip, the byte after TEXT in
              every 512-byte sector that begins with TEXT is inverted whenever
              it is read.
--journal     with --device: each write, as it is taken, is appended to FILE
              before it is acknowledged (8 bytes offset, 4 bytes length,
              little-endian, and the bytes). Calls are served one at a time,
              so the device as a pull (or a power loss) after the first n
              writes leaves it is BYTES of zeros with those n records applied:
              every later write lost.
Runs in the foreground until unmounted.
"""
import argparse
import errno
import os
import stat
import struct
import time

import fusepy as fuse


class Node:
    def __init__(self, mode):
        self.mode = mode
        self.data = bytearray()  # what the medium kept; shorter than size where it lost data
        self.size = 0
        now = time.time_ns()
        self.atime = self.mtime = self.ctime = now
        self.children = {} if stat.S_ISDIR(mode) else None


class FaultyMedium(fuse.Operations):
    use_ns = True

    def __init__(self, lose_after, flip):
        self.root = Node(stat.S_IFDIR | 0o755)
        self.lose_after = lose_after
        self.flip = flip
        self.written = 0  # bytes written to the whole medium so far

    def _find(self, path):
        node = self.root
        for part in filter(None, path.split('/')):
            if node.children is None or part not in node.children:
                raise fuse.FuseOSError(errno.ENOENT)
            node = node.children[part]
        return node

    def _parent(self, path):
        folder, name = os.path.split(path.rstrip('/'))
        parent = self._find(folder)
        if parent.children is None:
            raise fuse.FuseOSError(errno.ENOTDIR)
        return parent, name

    def getattr(self, path, fi=None):
        node = self._find(path)
        used = len(node.data) if node.children is None else 4096
        return dict(st_mode=node.mode, st_nlink=2 if node.children is not None else 1,
                    st_size=node.size if node.children is None else 4096,
                    st_blocks=(used + 511) // 512, st_uid=os.getuid(), st_gid=os.getgid(),
                    st_atime=node.atime, st_mtime=node.mtime, st_ctime=node.ctime)

    def readdir(self, path, fi):
        return ['.', '..'] + list(self._find(path).children)

    def mkdir(self, path, mode):
        parent, name = self._parent(path)
        if name in parent.children:
            raise fuse.FuseOSError(errno.EEXIST)
        parent.children[name] = Node(stat.S_IFDIR | (mode & 0o7777))

    def rmdir(self, path):
        parent, name = self._parent(path)
        if self._find(path).children:
            raise fuse.FuseOSError(errno.ENOTEMPTY)
        del parent.children[name]

    def create(self, path, mode, fi):
        parent, name = self._parent(path)
        parent.children[name] = Node(stat.S_IFREG | (mode & 0o7777))
        fi.keep_cache = 1
        return 0

    def open(self, path, fi):
        self._find(path)
        fi.keep_cache = 1
        return 0

    def read(self, path, size, offset, fi):
        node = self._find(path)
        end = min(node.size, offset + size)
        if offset >= end:
            return b''
        data = bytes(node.data[offset:end])
        data += bytes(end - offset - len(data))
        if self.flip and self.flip in os.path.basename(path) and offset == 0:
            data = bytes([data[0] ^ 0xFF]) + data[1:]
        return data

    def write(self, path, data, offset, fi):
        node = self._find(path)
        keep = len(data)
        if self.lose_after is not None:
            keep = max(0, min(keep, self.lose_after - self.written))
        self.written += len(data)
        if keep > 0:
            if len(node.data) < offset:
                node.data += bytes(offset - len(node.data))
            node.data[offset:offset + keep] = data[:keep]
        node.size = max(node.size, offset + len(data))
        node.mtime = time.time_ns()
        return len(data)

    def truncate(self, path, length, fi=None):
        node = self._find(path)
        del node.data[length:]
        node.size = length

    def unlink(self, path):
        parent, name = self._parent(path)
        self._find(path)
        del parent.children[name]

    def rename(self, old, new):
        old_parent, old_name = self._parent(old)
        new_parent, new_name = self._parent(new)
        new_parent.children[new_name] = old_parent.children.pop(old_name)

    def chmod(self, path, mode):
        node = self._find(path)
        node.mode = (node.mode & ~0o7777) | (mode & 0o7777)

    def chown(self, path, uid, gid):
        pass

    def utimens(self, path, times=None):
        node = self._find(path)
        node.atime, node.mtime = times if times else (time.time_ns(),) * 2

    def statfs(self, path):
        blocks = 1 << 20
        return dict(f_bsize=4096, f_frsize=4096, f_blocks=blocks, f_bfree=blocks, f_bavail=blocks,
                    f_files=1 << 20, f_ffree=1 << 20, f_namemax=255)

    def flush(self, path, fi):
        return 0

    def release(self, path, fi):
        return 0

    def fsync(self, path, datasync, fi):
        return 0

    def fsyncdir(self, path, datasync, fi):
        return 0


class FaultyDevice(fuse.Operations):
    use_ns = True
    name = '/device'
    sector = 512

    def __init__(self, size, flip, journal):
        self.data = bytearray(size)
        self.flip = flip.encode() if flip else None
        self.time = time.time_ns()
        self.journal = open(journal, 'ab', buffering=0) if journal else None

    def getattr(self, path, fi=None):
        if path == '/':
            mode, size = stat.S_IFDIR | 0o755, 0
        elif path == self.name:
            mode, size = stat.S_IFREG | 0o600, len(self.data)
        else:
            raise fuse.FuseOSError(errno.ENOENT)
        return dict(st_mode=mode, st_nlink=1, st_size=size, st_uid=os.getuid(), st_gid=os.getgid(),
                    st_atime=self.time, st_mtime=self.time, st_ctime=self.time)

    def readdir(self, path, fi):
        return ['.', '..', self.name[1:]]

    def open(self, path, fi):
        fi.direct_io = 1
        return 0

    def read(self, path, size, offset, fi):
        data = bytearray(self.data[offset:offset + size])
        if self.flip:
            at = len(self.flip)
            for start in range(-offset % self.sector, len(data) - at, self.sector):
                if data.startswith(self.flip, start):
                    data[start + at] ^= 0xFF
        return bytes(data)

    def write(self, path, data, offset, fi):
        if offset + len(data) > len(self.data):
            raise fuse.FuseOSError(errno.ENOSPC)
        self.data[offset:offset + len(data)] = data
        if self.journal:
            self.journal.write(struct.pack('<QI', offset, len(data)) + bytes(data))
        return len(data)

    def truncate(self, path, length, fi=None):
        if length != len(self.data):
            raise fuse.FuseOSError(errno.EINVAL)

    def flush(self, path, fi):
        return 0

    def release(self, path, fi):
        return 0

    def fsync(self, path, datasync, fi):
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('mountpoint')
    parser.add_argument('--lose-after', type=int)
    parser.add_argument('--flip')
    parser.add_argument('--device', type=int, metavar='BYTES')
    parser.add_argument('--journal')
    args = parser.parse_args()
    if args.device is not None and args.lose_after is not None:
        parser.error('--lose-after is for the medium of files, not --device')
    if args.device is None and args.journal:
        parser.error('--journal is for --device')
    operations = (FaultyDevice(args.device, args.flip, args.journal) if args.device is not None
                  else FaultyMedium(args.lose_after, args.flip))
    # A device takes the loop device's writes as they come, up to 128 KiB each.
    device = {'big_writes': True, 'max_write': 131072} if args.device is not None else {}
    fuse.FUSE(operations, args.mountpoint, raw_fi=True, foreground=True, nothreads=True,
              fsname='faultydevice' if args.device is not None else 'faultymedium', **device)


if __name__ == '__main__':
    main()
