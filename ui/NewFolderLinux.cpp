/*
 * Makes one folder, or tries a rename and takes it back, through direct system calls, and turns
 * errno into the system's text, decoded from the local encoding.
 */
#include "NewFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

TFolderAttempt TryMakeFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return {true, false, {}};
    // EEXIST comes back for anything of that name, not just a folder, and sends MakeNewFolder on
    // to the next number.
    return {false, errno == EEXIST, SystemReason(errno)};
}

QString TryRenameAndBack(const QString& path, const QString& target)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // FUSE file systems without the flag (exfat-fuse, fusefat) say EINVAL
        // to it: look for the name first, then rename plainly.
        struct stat existing {};
        // lstat looks at the name itself, so a dangling link counts as taken too.
        if (::lstat(to.constData(), &existing) == 0)
            return SystemReason(EEXIST);
        result = ::rename(from.constData(), to.constData());
    }
    if (result != 0)
        return SystemReason(errno);
    ::rename(to.constData(), from.constData());
    return {};
}
