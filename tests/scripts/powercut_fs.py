#!/usr/bin/python3
"""A file system that loses power: it keeps only what fsync made durable.

Mounted over an empty folder, it holds a copy of SOURCE in memory and serves
it like any file system. Beside what a program sees (the page cache, so to
speak) it keeps the durable state: a file's data as of its last fsync, a
folder's names as of the folder's last fsync (everything in SOURCE counts as
durable from the start). At its CUT-th operation that changes or syncs
something (create, write, truncate, rename, unlink, mkdir, rmdir, fsync) it
kills the program making the call with SIGKILL, as a power cut would, and
refuses every later call. When it is unmounted it writes to DURABLE what the
disk holds after the power comes back (with a cut asked for but not reached,
the power goes when the program has ended), or without --cut the state the
program saw; and it writes the number of operations it counted to
DURABLE.ops.

Which names survive: with --names synced, a folder's names as of its last
fsync; with --names current, every name as the program left it (a file
system may write its metadata at any moment), while file data is still only
what fsync made durable. A name whose file's data never reached the disk (a
rename not preceded by a sync) comes back as an empty file.

usage: powercut_fs.py SOURCE MOUNTPOINT DURABLE [--cut N] [--names synced|current]"""
import argparse
import errno
import os
import signal
import stat
import sys

import pyfuse3
import trio

ROOT = pyfuse3.ROOT_INODE


class Node:
    def __init__(self, ino, is_dir, data=b"", mode=None):
        self.ino = ino
        self.is_dir = is_dir
        self.mode = mode if mode is not None else (0o755 if is_dir else 0o644)
        self.data = bytearray(data)
        self.durable_data = None if is_dir else bytes(data)
        self.entries = {}          # name -> inode (folders)
        self.durable_entries = {}  # the same as of the last fsync of the folder


class PowerCutFS(pyfuse3.Operations):
    def __init__(self, cut):
        super().__init__()
        self.nodes = {}
        self.next_ino = ROOT + 1
        self.nodes[ROOT] = Node(ROOT, True)
        self.cut = cut
        self.ops = 0
        self.dead = False

    # -- loading and saving

    def new_node(self, is_dir, data=b"", mode=None):
        node = Node(self.next_ino, is_dir, data, mode)
        self.nodes[node.ino] = node
        self.next_ino += 1
        return node

    def load(self, folder, node):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            mode = stat.S_IMODE(os.lstat(path).st_mode)
            if os.path.isdir(path):
                child = self.new_node(True, mode=mode)
                self.load(path, child)
            else:
                with open(path, "rb") as f:
                    child = self.new_node(False, f.read(), mode)
            node.entries[name.encode()] = child.ino
        node.durable_entries = dict(node.entries)

    def save(self, node, folder, durable, synced_names=True):
        entries = node.durable_entries if durable and synced_names else node.entries
        for name, ino in entries.items():
            child = self.nodes.get(ino)
            if child is None:
                continue
            path = os.path.join(folder, os.fsdecode(name))
            if child.is_dir:
                os.makedirs(path, exist_ok=True)
                self.save(child, path, durable, synced_names)
            else:
                data = child.durable_data if durable else bytes(child.data)
                with open(path, "wb") as f:
                    f.write(data or b"")
                os.chmod(path, child.mode)

    # -- the count of operations, and the cut

    def step(self, ctx):
        if self.dead:
            raise pyfuse3.FUSEError(errno.EIO)
        self.ops += 1
        if self.cut is not None and self.ops >= self.cut:
            self.dead = True
            if ctx is not None and ctx.pid > 0:
                try:
                    os.kill(ctx.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            raise pyfuse3.FUSEError(errno.EIO)

    def alive(self):
        if self.dead:
            raise pyfuse3.FUSEError(errno.EIO)

    # -- attributes and names

    def attr(self, node):
        entry = pyfuse3.EntryAttributes()
        entry.st_ino = node.ino
        entry.generation = 0
        entry.entry_timeout = 0
        entry.attr_timeout = 0
        entry.st_mode = (stat.S_IFDIR if node.is_dir else stat.S_IFREG) | node.mode
        entry.st_nlink = 2 if node.is_dir else 1
        entry.st_uid = os.getuid()
        entry.st_gid = os.getgid()
        entry.st_rdev = 0
        entry.st_size = 0 if node.is_dir else len(node.data)
        entry.st_blksize = 4096
        entry.st_blocks = (entry.st_size + 511) // 512
        entry.st_atime_ns = entry.st_mtime_ns = entry.st_ctime_ns = 0
        return entry

    def node(self, ino):
        node = self.nodes.get(ino)
        if node is None:
            raise pyfuse3.FUSEError(errno.ENOENT)
        return node

    def child(self, parent, name):
        folder = self.node(parent)
        if name == b".":
            return folder
        if name == b"..":
            return self.nodes[ROOT]
        ino = folder.entries.get(name)
        if ino is None:
            raise pyfuse3.FUSEError(errno.ENOENT)
        return self.nodes[ino]

    async def getattr(self, inode, ctx=None):
        self.alive()
        return self.attr(self.node(inode))

    async def lookup(self, parent_inode, name, ctx=None):
        self.alive()
        return self.attr(self.child(parent_inode, name))

    async def access(self, inode, mode, ctx):
        self.alive()
        return True

    async def statfs(self, ctx):
        stats = pyfuse3.StatvfsData()
        stats.f_bsize = stats.f_frsize = 4096
        stats.f_blocks = stats.f_bfree = stats.f_bavail = 1 << 20
        stats.f_files = stats.f_ffree = stats.f_favail = 1 << 20
        stats.f_namemax = 255
        return stats

    async def setattr(self, inode, attr, fields, fh, ctx):
        node = self.node(inode)
        if fields.update_size:
            self.step(ctx)
            del node.data[attr.st_size:]
            node.data.extend(b"\0" * (attr.st_size - len(node.data)))
        else:
            self.alive()
        if fields.update_mode:
            node.mode = stat.S_IMODE(attr.st_mode)
        return self.attr(node)

    # -- folders

    async def opendir(self, inode, ctx):
        self.alive()
        return inode

    async def readdir(self, fh, start_id, token):
        self.alive()
        names = sorted(self.node(fh).entries.items())
        for index, (name, ino) in enumerate(names[start_id:], start_id):
            if not pyfuse3.readdir_reply(token, name, self.attr(self.nodes[ino]), index + 1):
                break

    async def releasedir(self, fh):
        pass

    async def fsyncdir(self, fh, datasync):
        self.step(None)
        node = self.node(fh)
        node.durable_entries = dict(node.entries)

    async def mkdir(self, parent_inode, name, mode, ctx):
        self.step(ctx)
        folder = self.node(parent_inode)
        if name in folder.entries:
            raise pyfuse3.FUSEError(errno.EEXIST)
        node = self.new_node(True, mode=stat.S_IMODE(mode))
        folder.entries[name] = node.ino
        return self.attr(node)

    async def rmdir(self, parent_inode, name, ctx):
        self.step(ctx)
        folder = self.node(parent_inode)
        if self.child(parent_inode, name).entries:
            raise pyfuse3.FUSEError(errno.ENOTEMPTY)
        del folder.entries[name]

    async def unlink(self, parent_inode, name, ctx):
        self.step(ctx)
        self.child(parent_inode, name)
        del self.node(parent_inode).entries[name]

    async def rename(self, parent_inode_old, name_old, parent_inode_new, name_new, flags, ctx):
        self.step(ctx)
        node = self.child(parent_inode_old, name_old)
        del self.node(parent_inode_old).entries[name_old]
        self.node(parent_inode_new).entries[name_new] = node.ino

    # -- files

    async def open(self, inode, flags, ctx):
        self.alive()
        node = self.node(inode)
        if flags & os.O_TRUNC and node.data:
            self.step(ctx)
            node.data.clear()
        return pyfuse3.FileInfo(fh=inode)

    async def create(self, parent_inode, name, mode, flags, ctx):
        self.step(ctx)
        folder = self.node(parent_inode)
        if name in folder.entries:
            node = self.nodes[folder.entries[name]]
            if flags & os.O_EXCL:
                raise pyfuse3.FUSEError(errno.EEXIST)
            if flags & os.O_TRUNC:
                node.data.clear()
        else:
            node = self.new_node(False, mode=stat.S_IMODE(mode))
            node.durable_data = None  # nothing of it on the disk yet
            folder.entries[name] = node.ino
        return pyfuse3.FileInfo(fh=node.ino), self.attr(node)

    async def read(self, fh, off, size):
        self.alive()
        return bytes(self.node(fh).data[off:off + size])

    async def write(self, fh, off, buf):
        self.step(None)
        node = self.node(fh)
        if off > len(node.data):
            node.data.extend(b"\0" * (off - len(node.data)))
        node.data[off:off + len(buf)] = buf
        return len(buf)

    async def fsync(self, fh, datasync):
        self.step(None)
        node = self.node(fh)
        node.durable_data = bytes(node.data)

    async def flush(self, fh):
        pass

    async def release(self, fh):
        pass

    async def forget(self, inode_list):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("mountpoint")
    parser.add_argument("durable")
    parser.add_argument("--cut", type=int)
    parser.add_argument("--names", choices=["synced", "current"], default="synced")
    args = parser.parse_args()
    fs = PowerCutFS(args.cut)
    fs.load(args.source, fs.nodes[ROOT])
    options = set(pyfuse3.default_options)
    options.add("fsname=powercut")
    options.discard("default_permissions")
    pyfuse3.init(fs, args.mountpoint, options)
    try:
        trio.run(pyfuse3.main)
    finally:
        pyfuse3.close(unmount=False)
    os.makedirs(args.durable, exist_ok=True)
    fs.save(fs.nodes[ROOT], args.durable, durable=args.cut is not None, synced_names=args.names == "synced")
    with open(args.durable.rstrip("/") + ".ops", "w") as f:
        f.write("%d %s\n" % (fs.ops, "cut" if fs.dead else "whole"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
