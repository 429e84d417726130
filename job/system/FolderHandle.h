#pragma once
// The folders a run works in: whether a path is one, and a folder held open
// so that what the run makes lands on the file system the user chose.

#include <cstdint>
#include <memory>
#include <string>

#include "system/FileId.h"
#include "system/FsResult.h"

// Whether path leads to an existing folder (a link to one counts).
bool IsFolder(const std::string& path);

// Why path is no folder the run can use, as the system tells it ("No such
// file or directory", "Permission denied", "Not a directory"); ok when it is
// an existing folder.
TFsResult CheckFolder(const std::string& path);

// A folder held open by a run: the folders and copies the run makes in it
// are made relative to this handle, so they land on the file system it was
// opened on, whatever its path comes to lead to (a stick unmounted under a
// mount point that stays).
// Why a folder the run makes is not used: a link there would put the copies
// wherever it leads, over the files there.
inline TJobText FolderIsLink()
{
    return TJobText::Words("ist ein Link; Disk- und Albumordner werden nie über einen Link benutzt");
}
// The same words, as TFsResult::error gives them.
inline const char* const kFolderIsLink = FolderIsLink().Pieces().front().Words;

class TFolderHandle;
using TFolderRef = std::shared_ptr<const TFolderHandle>;
class TFolderHandle {
public:
    // Opens the folder at path; null, with why, when it cannot be opened.
    static TFolderRef Open(const std::string& path, TFsResult& why);
    // Makes one folder level name in parent, or opens the folder that is
    // there; null, with why, when neither works, when what is there is a
    // link (kFolderIsLink; on Windows a reparse point), which is never
    // followed, or when the folder found lies on another file system than
    // parent. made tells whether this call made it.
    static TFolderRef Create(const TFolderHandle& parent, const std::string& name, bool* made, TFsResult& why);
    // Makes a hidden folder of this process in parent (a temporary name), to
    // stage copies in; it is removed, with the temporary files left in it,
    // when the last reference to it goes.
    static TFolderRef CreateStaging(const TFolderRef& parent, TFsResult& why);
    // Opens the existing folder name in parent as it is; null, with why, when
    // it is none or a link in its place, which is never followed.
    static TFolderRef OpenExisting(const TFolderHandle& parent, const std::string& name, TFsResult& why);
    ~TFolderHandle();
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;

    const std::string& Path() const { return m_path; }
    std::intptr_t Native() const { return m_handle; }  // a file descriptor, or on Windows unused
    // Whether Path() still leads to the folder held; otherwise why not.
    TFsResult StillInPlace() const;

private:
    TFolderHandle(std::string path, std::intptr_t handle, TFileId id)
        : m_path(std::move(path)),
          m_handle(handle),
          m_id(id)
    {}
    std::string m_path;
    std::intptr_t m_handle;
    TFileId m_id;
    TFolderRef m_removeFrom;    // a staging folder's parent
    std::intptr_t m_inUse = 0;  // Windows: a staging folder's lock file (Linux locks the folder itself)
};
