// vantrel-drive: runs one copy job without the window, for tests and
// benchmarks. A developer tool, not a command line of Vantrel.

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CopyJob.h"
#include "DrivePlatform.h"
#include "system/OpenFiles.h"

namespace {

// The medium table's rows, "0: 74 min / 650 MB" and so on, one a line.
std::string MediumLines()
{
    // Built from kMedia, so the help shows the same row numbers that Drive accepts for --medium
    // and grows with the table.
    std::string lines;
    for (std::int32_t row = 0; row < kMediumCount; ++row)
        lines += "            " + std::to_string(row) + ": " + kMedia[row].Label + "\n";
    return lines;
}

std::string Usage()
{
    // Handed back as text rather than printed, because --help sends it to standard output and
    // Unusable to standard error.
    return "usage: vantrel-drive --dest DIR --medium 0.." + std::to_string(kMediumCount - 1)
    + " [--albums 5..50] [--seed N]\n"
    "                     [--from FILE] [--pause-at BYTES] [--workers N]\n"
    "                     [--answer ja|nein|ersetzen] [--progress] [--no-verify]\n"
    "                     [--all-files] [PATH...]\n"
    "Runs one copy job with every PATH (and every line of FILE) as a selected\n"
    "source file or folder (a folder gives the music files below it, hidden\n"
    "ones left out) and prints each message of the job as one line.\n"
    "  --medium  the row of the medium table:\n"
    + MediumLines()
    + "  --albums  tracks per album folder; without it no album folders\n"
    "  --seed    fixed seed for the random draws; without it the clock\n"
    "  --pause-at  for tests: once a copy has written BYTES, print \"Paused\"\n"
    "            and wait for a signal\n"
    "  --workers   copies made at the same time; without it as many as the\n"
    "            program picks for this machine\n"
    "  --answer  the answer to the questions before copying (a medium larger\n"
    "            than the free space, disk folders already there); without it\n"
    "            ja, so the driver copies as the window does after Ja, and adds\n"
    "            to the disk folders there; ersetzen first removes the copies\n"
    "            earlier runs left in them (and answers Ja to the others)\n"
    "  --progress  print the progress text, at most once a second\n"
    "  --no-verify  do not read the copies back from the medium after the\n"
    "            flush (by default every copy is read back and compared)\n"
    "  --all-files  a folder gives every file below it, not its music alone\n"
    "SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and closing the\n"
    "console) end the run after removing the copy in progress; the driver then\n"
    "ends as the signal asks.\n";
}

// Box texts may hold newlines; one call stays one line.
std::string OneLine(const std::string& text)
{
    // A newline becomes the two characters backslash and n; other characters, backslashes
    // included, pass unchanged.
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

// The run's sources and view on the console: the sources from the command
// line, each message of the view one line, in the job's own words.
class TConsoleHost : public TJobSources, public TJobHost {
public:
    // The order of the entries fixes the index by which the job asks for a source.
    TConsoleHost(std::vector<TSourceEntry> entries, TRefillAnswer answer, bool progress)
        : m_entries(std::move(entries)),
          m_answer(answer),
          m_progress(progress)
    {}

    // The empty overrides here and below have nothing to show on a console.
    void EnableCopy(bool) override {}
    void ShowStatus(const TJobText& text) override { Print("Status: ", text.Text()); }
    void ShowPhase(TRunPhase) override {}  // the status line names it
    void RepaintWindow() override {}
    void SetProgressMax(std::int32_t) override {}
    void SetProgressPosition(std::int32_t) override {}
    void ShowInformation(const TJobText& text) override { Print("Informationen: ", text.Text()); }
    void ShowWarning(const TJobText& text) override { Print("Warnung: ", text.Text()); }
    // Question and answer both go to the output. Only Stop means no, so with --answer ersetzen a
    // two-way question is answered Ja.
    bool AskConfirmation(const TJobText& text) override
    {
        Print("Bestätigen: ", text.Text());
        const bool yes = m_answer != TRefillAnswer::Stop;
        Print("Antwort: ", yes ? "Ja" : "Nein");
        return yes;
    }
    // Unlike AskConfirmation this passes the answer on as it is, so --answer nein prints Abbrechen
    // here but Nein there.
    TRefillAnswer AskReplaceOrAdd(const TJobText& text) override
    {
        Print("Bestätigen: ", text.Text());
        Print("Antwort: ",
              m_answer == TRefillAnswer::Replace   ? "Ersetzen"
                  : m_answer == TRefillAnswer::Add ? "Hinzufügen"
                                                   : "Abbrechen");
        return m_answer;
    }
    // Texts that come too early are dropped, not kept for later: of texts at 0.0, 0.4, 1.1 and 1.9
    // seconds, those at 0.0 and 1.1 are printed. m_printed lets the first one through, since a
    // default time_point is the clock's epoch and may lie less than a second back.
    void ShowProgressText(const TJobText& text, const std::string&) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_progress || (m_printed && now - m_lastPrint < std::chrono::seconds(1)))
            return;
        m_printed = true;
        m_lastPrint = now;
        Print("Progress: ", text.Text());
    }
    void ShowResult(const TJobText& text) override { Print("Result: ", text.Text()); }
    std::int32_t SourceCount() const override { return static_cast<std::int32_t>(m_entries.size()); }
    // The index is not checked here or in the two methods below; it must lie from 0 to
    // SourceCount() - 1. Deselecting clears a flag and removes nothing, so the indexes stay valid
    // during the run.
    bool IsSourceSelected(std::int32_t index) const override { return m_entries[index].Selected; }
    std::string SourcePath(std::int32_t index) const override { return m_entries[index].Path; }
    void DeselectSource(std::int32_t index) override { m_entries[index].Selected = false; }

private:
    // Ends the line without flushing; the summary at the end of Drive flushes what is still
    // buffered.
    static void Print(const char* kind, const std::string& text) { std::cout << kind << OneLine(text) << '\n'; }

    std::vector<TSourceEntry> m_entries;
    TRefillAnswer m_answer;  // Stop answers Nein, the others Ja to a question of two answers
    bool m_progress;
    bool m_printed = false;
    std::chrono::steady_clock::time_point m_lastPrint;
};

// Both bounds are inclusive and the whole text must be the number: for 5 to 50, "50" passes, while
// "51", "12x", "+7" and an empty text give nullopt. A number too large for the type fails through
// the error code, and an unsigned type takes no minus sign.
template <typename Number> std::optional<Number> ParseNumber(std::string_view text, Number low, Number high)
{
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Returns 2 so that Drive can report and leave in one statement, and a caller can tell a bad
// command line from a refused run, which gives 1.
int Unusable(const std::string& why)
{
    std::cerr << "vantrel-drive: " << why << "\n" << Usage();
    return 2;
}

}  // namespace

// argv[0] is skipped as the program's name. Apart from the 2 of Unusable the result is 1 when the
// run was refused or the replacing failed, else 0; copies that failed show in the summary alone.
int Drive(const std::vector<std::string>& argv)
{
    // Like the window: a large run must not meet a soft limit it may raise.
    RaiseOpenFileLimit();
    const int argc = static_cast<int>(argv.size());
    TJobSettings settings;
    bool haveDest = false, haveMedium = false;
    // Empty means not given, which 0 could not express: 0 is a seed a user may ask for.
    std::optional<std::uint64_t> seed;
    std::optional<std::int64_t> pauseAt;
    std::optional<std::int32_t> workers;
    std::vector<std::string> listFiles, paths;
    bool optionsEnded = false, progress = false;
    TRefillAnswer answer = TRefillAnswer::Add;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The search at position 0 tests for a leading "--", so a single dash, as in "-x", still
        // makes a path.
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            paths.push_back(arg);
            continue;
        }
        // From here on even "--dest" is taken as a path, which allows sources whose names begin
        // with two dashes.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Takes effect when the loop reaches it: a bad option before it still ends with 2, and a
        // missing --dest or --medium does not matter.
        if (arg == "--help")
            return std::cout << Usage(), 0;
        if (arg == "--progress") {
            progress = true;
            continue;
        }
        if (arg == "--no-verify") {
            settings.Verify = false;
            continue;
        }
        if (arg == "--all-files") {
            settings.MusicOnly = false;
            continue;
        }
        // Tested before the value is fetched, so a misspelled last option is called unknown and
        // not short of a value. An option with a value must be named here and get a branch below,
        // or the final else takes it for --from.
        if (arg != "--dest" && arg != "--medium" && arg != "--albums" && arg != "--seed" && arg != "--from"
            && arg != "--pause-at" && arg != "--workers" && arg != "--answer")
            return Unusable("unknown option " + arg);
        if (i + 1 >= argc)
            return Unusable(arg + " needs a value");
        // The next argument is the value whatever it looks like, and the loop then steps over it.
        const std::string value = argv[++i];
        if (arg == "--dest") {
            settings.DestinationPath = value;
            haveDest = true;
        } else if (arg == "--medium") {
            const auto medium = ParseNumber<std::int32_t>(value, 0, kMediumCount - 1);
            if (!medium)
                return Unusable("--medium takes 0 to " + std::to_string(kMediumCount - 1) + ", not " + value);
            settings.MediumIndex = *medium;
            haveMedium = true;
        } else if (arg == "--albums") {
            const auto tracks = ParseNumber<std::int32_t>(value, 5, 50);
            if (!tracks)
                return Unusable("--albums takes 5 to 50, not " + value);
            settings.MakeAlbums = true;
            settings.TracksPerAlbum = *tracks;
        } else if (arg == "--seed") {
            seed = ParseNumber<std::uint64_t>(value, 0, UINT64_MAX);
            if (!seed)
                return Unusable("--seed takes a number from 0 to " + std::to_string(UINT64_MAX) + ", not " + value);
        } else if (arg == "--pause-at") {
            pauseAt = ParseNumber<std::int64_t>(value, 1, INT64_MAX);
            if (!pauseAt)
                return Unusable("--pause-at takes a byte count from 1, not " + value);
        } else if (arg == "--workers") {
            workers = ParseNumber<std::int32_t>(value, 1, 64);
            if (!workers)
                return Unusable("--workers takes 1 to 64, not " + value);
        } else if (arg == "--answer") {
            if (value != "ja" && value != "nein" && value != "ersetzen")
                return Unusable("--answer takes ja, nein or ersetzen, not " + value);
            answer = value == "ersetzen" ? TRefillAnswer::Replace
                : value == "ja"          ? TRefillAnswer::Add
                                         : TRefillAnswer::Stop;
        } else {
            // Only --from gets here. It may be repeated and the files add up, whereas a repeated
            // --dest or --medium keeps the last value.
            listFiles.push_back(value);
        }
    }
    // Checked after the loop, so options and paths may come in any order.
    if (!haveDest)
        return Unusable("--dest is missing");
    if (!haveMedium)
        return Unusable("--medium is missing");

    // Lines of the list files come first, then the paths: "a --from L b" gives the lines of L,
    // then a, then b.
    std::vector<TSourceEntry> entries;
    for (const auto& listFile : listFiles) {
        // Its name and its lines are UTF-8, whatever the system's code page.
        std::ifstream list(std::filesystem::path(std::u8string(listFile.begin(), listFile.end())));
        // One unreadable list ends the program before the job starts, rather than copying from
        // part of the sources.
        if (!list)
            return Unusable("cannot read " + listFile);
        // Empty lines are no entries; every other line is a path as it stands.
        for (std::string line; std::getline(list, line);)
            if (!line.empty())
                entries.push_back(TSourceEntry{line, true});
    }
    for (const auto& path : paths)
        entries.push_back(TSourceEntry{path, true});

    TConsoleHost host(std::move(entries), answer, progress);
    TCopyJob job;
    // Passed on even when empty, while the number of workers is set only when given, leaving the
    // choice to the job.
    job.SetSeed(seed);
    if (workers)
        job.SetCopyWorkers(*workers);

    WatchStopRequests(job);
    if (pauseAt) {
        // The flag lives in the closure, hence mutable, and makes the pause happen once. With
        // --pause-at 1000 a call with 600 written returns, one with 1200 pauses, and later ones
        // return at once.
        job.SetChunkObserver([&, paused = false](const std::string&, std::int64_t written) mutable {
            if (paused || written < *pauseAt)
                return;
            paused = true;
            PauseUntilStopRequest();
        });
    }

    // The same object serves as the job's sources and as its view.
    job.Run(settings, host, host);
    ForgetStopRequests();
    const TRunSummary& run = job.LastRun();
    // The flush matters: the next call may end the process by a signal, and lines still buffered
    // would be lost.
    std::cout << "copied " << run.Copied << ", deselected " << run.Deselected << ", failed " << run.Failed << ", disks "
              << run.Disks << std::endl;
    EndAsAStopRequestAsks();
    // A script must see that nothing was done.
    return run.Refused || run.ReplaceFailed ? 1 : 0;
}
