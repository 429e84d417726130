#include "NewFolder.h"

#include "MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

// Enough for any folder a person fills by hand; a folder that holds all of
// them has something else going on, and the user is told.
constexpr int kMaxNumber = 9999;

QString JoinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

#ifdef _WIN32
QString SystemReason(DWORD code)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString reason =
        length ? QString::fromWCharArray(text, int(length)).trimmed() : QStringLiteral("Fehler %1").arg(code);
    LocalFree(text);
    // The system's sentences end in a full stop; the box adds its own.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

std::wstring Native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}
#else
QString SystemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
#endif

}  // namespace

QString NewFolderName(int number)
{
    return number <= 1 ? QStringLiteral("Neuer Ordner") : QStringLiteral("Neuer Ordner (%1)").arg(number);
}

TNewFolder MakeNewFolder(const QString& folder)
{
    // Made by trying, not by looking first: the call that makes the folder
    // is the one that says whether the name was free.
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString path = JoinPath(folder, NewFolderName(number));
#ifdef _WIN32
        if (CreateDirectoryW(Native(path).c_str(), nullptr))
            return {path, {}};
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)
            return {{}, SystemReason(code)};
#else
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
            return {path, {}};
        if (errno != EEXIST)
            return {{}, SystemReason(errno)};
#endif
    }
    return {{}, QStringLiteral("Alle Namen bis %1 sind vergeben").arg(NewFolderName(kMaxNumber))};
}

QString RenameRefusal(const QString& path, const QString& newName)
{
    // The file-system model takes no separator in a name; nothing reached
    // the disk.
    const QString separators = QDir::separator() == u'/' ? QStringLiteral("/") : QStringLiteral("/ oder \\");
    if (QDir::toNativeSeparators(newName).contains(QDir::separator()) || newName.contains(u'/'))
        return QStringLiteral("Ein Name darf kein %1 enthalten").arg(separators);
    const QString target = JoinPath(QFileInfo(path).path(), newName);
#ifdef _WIN32
    // Without MOVEFILE_REPLACE_EXISTING nothing in the way is replaced.
    if (!MoveFileExW(Native(path).c_str(), Native(target).c_str(), 0))
        return SystemReason(GetLastError());
    MoveFileExW(Native(target).c_str(), Native(path).c_str(), 0);
    return {};
#else
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    int result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        // FUSE file systems without the flag (exfat-fuse, fusefat) say EINVAL
        // to it: look for the name first, then rename plainly.
        struct stat existing {};
        if (::lstat(to.constData(), &existing) == 0)
            return SystemReason(EEXIST);
        result = ::rename(from.constData(), to.constData());
    }
    if (result != 0)
        return SystemReason(errno);
    ::rename(to.constData(), from.constData());
    return {};
#endif
}

void ReportNewFolderFailed(QObject* context, const QString& folder, const QString& reason)
{
    const QString text = QStringLiteral("Neuen Ordner in %1 anlegen ist fehlgeschlagen: %2")
                             .arg(QDir::toNativeSeparators(folder), reason);
    QMetaObject::invokeMethod(
        context, [text]() { ShowErrorBox(text); }, Qt::QueuedConnection);
}
