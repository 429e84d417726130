/*
 * Asks the Windows shell for size texts and type names; a size it cannot format comes back as the
 * bare byte count.
 */
#include "ShellFormat.h"

#include "ThreadComWin.h"

#include <QDir>

#include <shellapi.h>
#include <shlwapi.h>

QString ShellListSize(qint64 bytes)
{
    wchar_t text[64] = {};
    if (!StrFormatKBSizeW(bytes, text, int(std::size(text))))
        return QString::number(bytes);
    return QString::fromWCharArray(text);
}

QString ShellSize(qint64 bytes)
{
    wchar_t text[64] = {};
    if (!StrFormatByteSizeW(bytes, text, UINT(std::size(text))))
        return QString::number(bytes);
    return QString::fromWCharArray(text);
}

QString ShellFileType(const QString& fileName)
{
    // SHGetFileInfoW needs COM initialised on the calling thread, and the icon provider may call
    // from a model's thread.
    UseThreadCom();
    // By the name alone (SHGFI_USEFILEATTRIBUTES): the file is not opened,
    // only the system's table of types is read.
    SHFILEINFOW info = {};
    const std::wstring name = QDir::toNativeSeparators(fileName).toStdWString();
    if (!SHGetFileInfoW(name.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                        SHGFI_TYPENAME | SHGFI_USEFILEATTRIBUTES)) {
        // An empty result makes TShellIconProvider::SuffixOf fall back to the MIME type's comment
        // or name.
        return {};
    }
    return QString::fromWCharArray(info.szTypeName).trimmed();
}
