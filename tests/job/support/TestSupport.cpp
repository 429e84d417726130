/*
 * Gives the job tests their temporary folders, repeatable file contents, tree listings and a host
 * that records what a run does. RecordingHost stores calls as text such as "ShowWarning(...)", and
 * ShowPhase, LastStatus and Warnings later cut the message back out, so the writing and reading
 * sides must keep the same format. MakeCollection lays out a sample source tree, and CheckCopies
 * traces finished copies back to their sources and compares them.
 */
#include "TestSupport.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

TempDir::TempDir()
{
    // Made with a name nobody has: a folder that exists is someone else's.
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("vantrel-test." + std::to_string(random() % 1000000000));
        std::error_code error;
        // True only when this call made the folder. An existing one gives false without an error,
        // so the next name is tried; other failures use up attempts in the same way until the
        // throw.
        if (fs::create_directory(candidate, error)) {
            const std::u8string text = candidate.u8string();
            m_path.assign(text.begin(), text.end());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do. What cannot be removed stays behind.
    std::error_code ignored;
    fs::remove_all(PathOf(m_path), ignored);
}

// Replaces an existing file. The parent folder must exist already, or the open fails and this
// throws.
void WriteFile(const std::string& path, const std::string& content)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // A failed open leaves the stream in a failed state too, so one test covers opening and
    // writing.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PatternBytes(std::size_t size, std::uint32_t seed)
{
    // The standard fixes this generator's output, so a seed gives the same bytes on every
    // platform.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(random() & 0xff);
    return bytes;
}

std::vector<std::string> ListTree(const std::string& root)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(PathOf(root))) {
        std::string name = Utf8Of(fs::relative(entry.path(), PathOf(root)));
        // is_directory follows links, so a link to a folder is excluded explicitly and listed
        // without "/".
        if (entry.is_directory() && !entry.is_symlink())
            name += "/";
        names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> LeftoverTemps(const std::string& root)
{
    std::vector<std::string> temps;
    for (const auto& name : ListTree(root)) {
        // A staging folder ("…/") counts too.
        const std::string path = name.ends_with('/') ? name.substr(0, name.size() - 1) : name;
        // Looks at the last part only: "a/.vantrel-12/" is tested as ".vantrel-12". Without a "/"
        // in the path, npos + 1 is 0 and the whole name is tested. The list keeps the name with
        // its slash.
        if (path.substr(path.rfind('/') + 1).rfind(".vantrel-", 0) == 0)
            temps.push_back(name);
    }
    return temps;
}

void RecordingHost::EnableCopy(bool enabled)
{
    calls.push_back(enabled ? "EnableCopy(true)" : "EnableCopy(false)");
}

void RecordingHost::ShowStatus(const TJobText& text)
{
    calls.push_back("ShowStatus(" + text.Text() + ")");
}

void RecordingHost::ShowPhase(TRunPhase phase)
{
    // Indexed by the phase's numeric value, so the order must match TRunPhase.
    static const char* const kNames[] = {"Init", "Gathering", "Copying", "Flushing", "Checking", "Done"};
    std::string status;
    const auto last = std::find_if(calls.rbegin(), calls.rend(),
                                   [](const std::string& call) { return call.rfind("ShowStatus(", 0) == 0; });
    if (last != calls.rend())
        status = last->substr(11, last->size() - 12);
    phases.push_back(kNames[static_cast<int>(phase)] + (":" + status));
}

void RecordingHost::RepaintWindow()
{
    calls.push_back("RepaintWindow");
}

void RecordingHost::SetProgressMax(std::int32_t count)
{
    progressMax = count;
    calls.push_back("SetProgressMax(" + std::to_string(count) + ")");
}

void RecordingHost::SetProgressPosition(std::int32_t position)
{
    progressPosition = position;
    progressPositions.push_back(position);
}

void RecordingHost::ShowInformation(const TJobText& text)
{
    calls.push_back("ShowInformation(" + text.Text() + ")");
}

void RecordingHost::ShowWarning(const TJobText& text)
{
    calls.push_back("ShowWarning(" + text.Text() + ")");
}

bool RecordingHost::AskConfirmation(const TJobText& text)
{
    calls.push_back("AskConfirmation(" + text.Text() + ")");
    return answer;
}

TRefillAnswer RecordingHost::AskReplaceOrAdd(const TJobText& text)
{
    calls.push_back("AskReplaceOrAdd(" + text.Text() + ")");
    return refill;
}

void RecordingHost::ShowProgressText(const TJobText& text, const std::string& copyInProgress)
{
    progressTexts.push_back(text.Text() + "|" + copyInProgress);
}

void RecordingHost::ShowResult(const TJobText& text)
{
    calls.push_back("ShowResult(" + text.Text() + ")");
}

std::int32_t RecordingHost::SourceCount() const
{
    return static_cast<std::int32_t>(entries.size());
}

bool RecordingHost::IsSourceSelected(std::int32_t index) const
{
    // A bad index fails the test but does not stop it: the run gets a harmless answer instead of a
    // read outside entries. SourcePath and DeselectSource do the same.
    if (index < 0 || index >= SourceCount()) {
        ADD_FAILURE() << "IsSourceSelected(" << index << ") out of range";
        return false;
    }
    return entries[index].Selected;
}

std::string RecordingHost::SourcePath(std::int32_t index) const
{
    if (index < 0 || index >= SourceCount()) {
        ADD_FAILURE() << "SourcePath(" << index << ") out of range";
        return {};
    }
    // Recorded after the range check, so it holds valid indexes only, repeats included.
    pathRequests.push_back(index);
    return entries[index].Path;
}

void RecordingHost::DeselectSource(std::int32_t index)
{
    if (index < 0 || index >= SourceCount()) {
        ADD_FAILURE() << "DeselectSource(" << index << ") out of range";
        return;
    }
    // Changes entries itself, so IsSourceSelected answers false from now on.
    entries[index].Selected = false;
    calls.push_back("DeselectSource(" + std::to_string(index) + ")");
}

std::string RecordingHost::LastStatus() const
{
    const std::string prefix = "ShowStatus(";
    // Searched from the end, because other calls may follow the last status. Without any status
    // the result is empty.
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->starts_with(prefix))
            return call->substr(prefix.size(), call->size() - prefix.size() - 1);
    }
    return {};
}

std::vector<std::string> RecordingHost::Warnings() const
{
    std::vector<std::string> warnings;
    for (const auto& call : calls) {
        if (call.rfind("ShowWarning(", 0) == 0)
            warnings.push_back(call.substr(12, call.size() - 13));
    }
    return warnings;
}

std::vector<TSourceEntry> SelectedEntries(const std::vector<std::string>& paths)
{
    std::vector<TSourceEntry> entries;
    for (const auto& path : paths)
        entries.push_back(TSourceEntry{path, true});
    return entries;
}

// Only looks at the files that are there: a source without a copy is not reported, so callers
// compare the returned map with what they expect.
std::map<std::string, std::string> CheckCopies(const std::string& dest,
                                               const std::map<std::string, std::string>& sourceByName,
                                               const std::set<std::string>& others)
{
    std::map<std::string, std::string> copies;
    for (const auto& entry : fs::recursive_directory_iterator(PathOf(dest))) {
        if (!entry.is_regular_file())
            continue;
        const std::string relative = Utf8Of(fs::relative(entry.path(), PathOf(dest)));
        // Matched by the path relative to dest with "/" between its parts, not by file name alone.
        if (others.count(relative))
            continue;
        const std::string name = Utf8Of(entry.path().filename());
        // Only the first underscore separates number and name: "007_my_song.mp3" is looked up as
        // "my_song.mp3". A name without one counts as stray.
        const auto underscore = name.find('_');
        const auto source =
            underscore == std::string::npos ? sourceByName.end() : sourceByName.find(name.substr(underscore + 1));
        if (source == sourceByName.end()) {
            ADD_FAILURE() << "stray file " << relative;
            continue;
        }
        // Does not end the loop, so one run reports every file that differs. Such a copy still
        // goes into the result.
        EXPECT_TRUE(SameContent(source->second, Utf8Of(entry.path())))
            << relative << " differs from " << source->second;
        copies[relative] = source->second;
    }
    return copies;
}

// Nine entries are music and fifteen are not, one of these being the hidden "._" file;
// kCollectionMusic and kCollectionOthers must follow any change here. The position also decides a
// file's content in MakeCollection, so a new entry in the middle changes all files after it.
const std::vector<CollectionFile> kCollection = {
    {"Artist A/Album 1/01 Intro.mp3", true},
    {"Artist A/Album 1/02 Song.MP3", true},
    {"Artist A/Album 1/03 Live.flac", true},
    {"Artist A/Album 1/04 Unfinished.mp3.part", false},
    {"Artist A/Album 1/._01 Intro.mp3", false},
    {"Artist A/Album 1/cover.jpg", false},
    {"Artist A/Album 1/folder.jpg", false},
    {"Artist A/Album 1/Thumbs.db", false},
    {"Artist A/Album 1/desktop.ini", false},
    {"Artist A/Album 1/album.nfo", false},
    {"Artist A/Album 1/album.cue", false},
    {"Artist A/Album 1/rip.log", false},
    {"Artist A/Album 1/00-Artist A-Album 1.m3u", false},
    {"Artist A/Album 2/01 One.m4a", true},
    {"Artist A/Album 2/02 Two.ogg", true},
    {"Artist A/Album 2/03 Three.Opus", true},
    {"Artist A/Album 2/Folder.JPG", false},
    {"Artist A/Album 2/AlbumArtSmall.jpg", false},
    {"Artist B/Loose.wma", true},
    {"Artist B/Single.WAV", true},
    {"Artist B/Book.m4b", true},
    {"Artist B/notes.txt", false},
    {"Artist B/Scans/booklet.pdf", false},
    {"Artist B/Scans/back.png", false},
};

void MakeCollection(const std::string& root)
{
    std::uint32_t seed = 1;
    for (const CollectionFile& file : kCollection) {
        const std::string path = root + "/" + file.Path;
        fs::create_directories(PathOf(path).parent_path());
        // Size and bytes both come from the seed: the first file has 1001 bytes, the second 1002,
        // so no two are alike and a mixed-up copy shows.
        WriteFile(path, PatternBytes(1000 + seed, seed));
        ++seed;
    }
}
