#include "run/RunChecks.h"

#include <filesystem>
#include <system_error>

#include "run/RunProgress.h"
#include "system/Paths.h"

namespace fs = std::filesystem;

namespace {

bool IsDiskFolderName(const std::string& name)
{
    if (name.size() < 7 || name.compare(0, 4, "Disk") != 0)
        return false;
    for (std::size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    return true;
}

}  // namespace

std::int64_t FilesInDiskFolders(const std::string& destination)
{
    std::int64_t files = 0;
    std::error_code error;
    for (fs::directory_iterator entry(NativePath(destination), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::u8string name = entry->path().filename().u8string();
        if (!IsDiskFolderName(std::string(name.begin(), name.end())) || !entry->is_directory(error))
            continue;
        std::error_code inner;
        for (fs::recursive_directory_iterator
                 below(entry->path(), fs::directory_options::skip_permission_denied, inner),
             last;
             !inner && below != last; below.increment(inner)) {
            std::error_code kind;
            // A temporary file left by a killed run is no copy; the run removes it.
            const std::u8string file = below->path().filename().u8string();
            if (below->is_regular_file(kind) && file.rfind(u8".vantrel-", 0) != 0)
                ++files;
        }
    }
    return files;
}

bool RemoveFolderIfEmpty(const std::string& folder)
{
    std::error_code error;
    const fs::path path = NativePath(folder);
    if (!fs::is_directory(path, error) || !fs::is_empty(path, error) || error)
        return false;
    return fs::remove(path, error) && !error;
}

std::string CapacityQuestion(std::int64_t freeBytes, std::int64_t capacity)
{
    return "Am Ziel sind nur " + Megabytes(freeBytes) + " frei, das Medium fasst " + Megabytes(capacity)
        + ".\nMit \"Free space at destination\" wird nur der freie Platz gefüllt.\nTrotzdem kopieren?";
}

std::string DiskFoldersQuestion(std::int64_t files)
{
    return "Am Ziel liegen schon " + std::to_string(files)
        + " File(s) in Disk-Ordnern (Disk001 …).\nDie neuen Kopien werden daneben wieder ab 001 nummeriert."
          "\nTrotzdem kopieren?";
}
