// What the content hash costs the copy: the same files copied with and
// without it, in turns, into a fresh folder each time, then flushed. Prints
// the medians and the ratio to the copy without hash, taken within each round
// (the first contender is the reference), and the CPU time the copy took.
//
//   vantrel_bench_hashcopy [--work DIR] [--files N] [--mib M] [--rounds R]
//                          [--threads T] [--cold] [CONTENDER...]
//
// Contenders: "copy" and "copy+hash" are CopyFileReplacing as the job calls
// it (the default pair). The others are bare loops over one chunk size, kept
// to compare ways of taking the hash where the kernel copies by itself:
//   cfr            copy_file_range in 1 MiB chunks, no hash
//   cfr+pread      the same, each chunk read again into a 256 KiB buffer and hashed
//   cfr256+pread   copy_file_range in 256 KiB chunks, each read again and hashed
//   cfr128+pread   the same in 128 KiB chunks
//   cfr+mmap       copy_file_range, each chunk mapped (MAP_POPULATE) and hashed
//   mmap+pwrite    each chunk mapped, hashed and written from the mapping
//   pread+pwrite   read into a 256 KiB buffer, hashed, written
// --cold drops the sources from the cache before each run, so they come from
// the disk as a user's music does. WORK must be on the file system to
// measure (default /var/tmp); it needs room for twice N x M MiB.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Median.h"
#include "system/ContentHash.h"
#include "system/FileCopy.h"

namespace fs = std::filesystem;

namespace {

using TClock = std::chrono::steady_clock;

// Copies source to target; gives the content's hash where it takes one.
using TCopy = std::function<bool(const std::string& source, const std::string& target, std::uint64_t* hash)>;

constexpr off_t kChunk = 1 << 20;
constexpr size_t kBuffer = 256 * 1024;

struct TFds {
    int in = -1;
    int out = -1;
    off_t size = 0;
    TFds(const std::string& source, const std::string& target)
    {
        in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        struct stat st {};
        if (in >= 0 && ::fstat(in, &st) == 0)
            size = st.st_size;
    }
    ~TFds()
    {
        if (in >= 0)
            ::close(in);
        if (out >= 0)
            ::close(out);
    }
    bool Ok() const { return in >= 0 && out >= 0; }
};

bool WriteAll(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size, at);
        if (put <= 0)
            return false;
        data += put;
        size -= static_cast<size_t>(put);
        at += put;
    }
    return true;
}

bool HashByPread(int fd, off_t at, off_t length, std::vector<char>& buffer, TContentHash& hash)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, buffer.data(), std::min(static_cast<size_t>(length), buffer.size()), at);
        if (got <= 0)
            return false;
        hash.Add(at, buffer.data(), static_cast<size_t>(got));
        at += got;
        length -= got;
    }
    return true;
}

// How each chunk copied by the kernel is hashed, if at all.
enum class TAfterKernel { Nothing, Pread, Mmap };

TCopy KernelCopy(off_t chunk, TAfterKernel after)
{
    return [chunk, after](const std::string& source, const std::string& target, std::uint64_t* digest) {
        TFds f(source, target);
        if (!f.Ok())
            return false;
        TContentHash hash;
        std::vector<char> buffer(after == TAfterKernel::Pread ? static_cast<size_t>(std::min<off_t>(chunk, kBuffer))
                                                              : 0);
        loff_t inPos = 0, outPos = 0;
        while (inPos < f.size) {
            const off_t at = inPos;
            const ssize_t n = ::copy_file_range(f.in, &inPos, f.out, &outPos,
                                                static_cast<size_t>(std::min(chunk, f.size - inPos)), 0);
            if (n <= 0)
                return false;
            if (after == TAfterKernel::Pread && !HashByPread(f.in, at, n, buffer, hash))
                return false;
            if (after == TAfterKernel::Mmap) {
                void* map = ::mmap(nullptr, static_cast<size_t>(n), PROT_READ, MAP_SHARED | MAP_POPULATE, f.in, at);
                if (map == MAP_FAILED)
                    return false;
                hash.Add(at, map, static_cast<size_t>(n));
                ::munmap(map, static_cast<size_t>(n));
            }
        }
        if (digest)
            *digest = hash.Digest(f.size);
        return true;
    };
}

TCopy MappedCopy()
{
    return [](const std::string& source, const std::string& target, std::uint64_t* digest) {
        TFds f(source, target);
        if (!f.Ok())
            return false;
        TContentHash hash;
        for (off_t at = 0; at < f.size; at += kChunk) {
            const auto n = static_cast<size_t>(std::min(kChunk, f.size - at));
            void* map = ::mmap(nullptr, n, PROT_READ, MAP_SHARED | MAP_POPULATE, f.in, at);
            if (map == MAP_FAILED)
                return false;
            hash.Add(at, map, n);
            const bool written = WriteAll(f.out, static_cast<const char*>(map), n, at);
            ::munmap(map, n);
            if (!written)
                return false;
        }
        if (digest)
            *digest = hash.Digest(f.size);
        return true;
    };
}

TCopy BufferedCopy()
{
    return [](const std::string& source, const std::string& target, std::uint64_t* digest) {
        TFds f(source, target);
        if (!f.Ok())
            return false;
        TContentHash hash;
        std::vector<char> buffer(kBuffer);
        for (off_t at = 0; at < f.size;) {
            const ssize_t got = ::pread(f.in, buffer.data(), buffer.size(), at);
            if (got <= 0)
                return false;
            hash.Add(at, buffer.data(), static_cast<size_t>(got));
            if (!WriteAll(f.out, buffer.data(), static_cast<size_t>(got), at))
                return false;
            at += got;
        }
        if (digest)
            *digest = hash.Digest(f.size);
        return true;
    };
}

TCopy JobCopy(bool withHash)
{
    return [withHash](const std::string& source, const std::string& target, std::uint64_t* digest) {
        TContentHash hash;
        TCopyRequest request;
        if (withHash)
            request.hash = &hash;
        if (!CopyFileReplacing(source, target, request).ok)
            return false;
        if (withHash && digest)
            *digest = hash.Digest(static_cast<std::int64_t>(fs::file_size(source)));
        return true;
    };
}

const std::map<std::string, std::pair<TCopy, bool>>& Contenders()
{
    // name -> copy, whether it hashes
    static const std::map<std::string, std::pair<TCopy, bool>> contenders{
        {"copy", {JobCopy(false), false}},
        {"copy+hash", {JobCopy(true), true}},
        {"cfr", {KernelCopy(kChunk, TAfterKernel::Nothing), false}},
        {"cfr+pread", {KernelCopy(kChunk, TAfterKernel::Pread), true}},
        {"cfr256+pread", {KernelCopy(kBuffer, TAfterKernel::Pread), true}},
        {"cfr128+pread", {KernelCopy(kBuffer / 2, TAfterKernel::Pread), true}},
        {"cfr+mmap", {KernelCopy(kChunk, TAfterKernel::Mmap), true}},
        {"mmap+pwrite", {MappedCopy(), true}},
        {"pread+pwrite", {BufferedCopy(), true}},
    };
    return contenders;
}

double Seconds(TClock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// CPU seconds of this process so far, all threads: on a machine shared with
// other work, less moved by the load than the time on the clock.
double CpuSeconds()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int Usage(const char* why)
{
    std::fprintf(stderr,
                 "%s\nusage: vantrel_bench_hashcopy [--work DIR] [--files N] [--mib M] [--rounds R] "
                 "[--threads T] [--cold] [CONTENDER...]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string workBase = "/var/tmp";
    int files = 200, mib = 5, rounds = 7, threads = 1;
    bool cold = false;
    std::vector<std::string> names;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--work" && hasValue)
            workBase = argv[++i];
        else if (arg == "--files" && hasValue)
            files = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--mib" && hasValue)
            mib = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds" && hasValue)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--threads" && hasValue)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--cold")
            cold = true;
        else if (Contenders().count(arg))
            names.push_back(arg);
        else
            return Usage(("unknown argument " + arg).c_str());
    }
    if (names.empty())
        names = {"copy", "copy+hash"};

    std::string pattern = workBase + "/vantrel-hashcopy.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return Usage(("cannot make a folder in " + workBase).c_str());
    const fs::path work = pattern;
    struct TCleanup {
        fs::path path;
        ~TCleanup() { fs::remove_all(path); }
    } cleanup{work};

    // Random content, so no layer below can shortcut it; an odd tail, as
    // real files have.
    std::mt19937_64 random(7);
    std::vector<std::string> sources;
    std::vector<std::uint64_t> expected;
    fs::create_directory(work / "src");
    const size_t bytes = static_cast<size_t>(mib) * (1 << 20) + 4321;
    std::string content(bytes, '\0');
    for (int i = 0; i < files; ++i) {
        for (size_t at = 0; at + 8 <= bytes; at += 8) {
            const std::uint64_t value = random();
            std::memcpy(content.data() + at, &value, 8);
        }
        sources.push_back(work / "src" / ("f" + std::to_string(i)));
        std::ofstream(sources.back(), std::ios::binary).write(content.data(), static_cast<std::streamsize>(bytes));
        expected.push_back(TContentHash::Of(content.data(), bytes));
    }
    ::sync();

    std::map<std::string, std::vector<double>> copyTimes, totalTimes, cpuTimes;
    for (int round = 0; round < rounds; ++round) {
        // Turn order rotates, so no contender always runs after the same one.
        for (size_t k = 0; k < names.size(); ++k) {
            const std::string& name = names[(k + static_cast<size_t>(round)) % names.size()];
            const auto& [copy, hashes] = Contenders().at(name);
            const fs::path dest = work / "dest";
            fs::remove_all(dest);
            fs::create_directory(dest);
            ::sync();
            if (cold) {
                for (const auto& source : sources) {
                    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
                    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                    ::close(fd);
                }
            }
            std::atomic<bool> failed{false};
            const double cpuStart = CpuSeconds();
            const auto start = TClock::now();
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    for (size_t i = static_cast<size_t>(t); i < sources.size(); i += static_cast<size_t>(threads)) {
                        std::uint64_t digest = 0;
                        if (!copy(sources[i], dest / ("c" + std::to_string(i)), &digest)
                            || (hashes && digest != expected[i]))
                            failed = true;
                    }
                });
            }
            for (auto& worker : workers)
                worker.join();
            const auto copied = TClock::now();
            const double cpu = CpuSeconds() - cpuStart;
            const int dir = ::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::syncfs(dir);
            ::close(dir);
            const auto flushed = TClock::now();
            if (failed) {
                std::fprintf(stderr, "%s copied wrongly or took a wrong hash\n", name.c_str());
                return 1;
            }
            copyTimes[name].push_back(Seconds(copied - start));
            totalTimes[name].push_back(Seconds(flushed - start));
            cpuTimes[name].push_back(cpu);
        }
    }

    std::printf("%d x %d MiB + 4321 bytes, %d rounds, %d thread(s), %s sources, under %s\n", files, mib, rounds,
                threads, cold ? "cold" : "cached", workBase.c_str());
    const std::string& reference = names.front();
    for (const auto& name : names) {
        std::vector<double> copyRatio, totalRatio, cpuRatio;
        for (int r = 0; r < rounds; ++r) {
            copyRatio.push_back(copyTimes[name][r] / copyTimes[reference][r]);
            totalRatio.push_back(totalTimes[name][r] / totalTimes[reference][r]);
            cpuRatio.push_back(cpuTimes[name][r] / cpuTimes[reference][r]);
        }
        std::printf("  %-13s copy %6.3f s (%5.3f x %s)   copy+flush %6.3f s (%5.3f x)   cpu %6.3f s (%5.3f x)\n",
                    name.c_str(), Median(copyTimes[name]), Median(copyRatio), reference.c_str(),
                    Median(totalTimes[name]), Median(totalRatio), Median(cpuTimes[name]), Median(cpuRatio));
    }
    return 0;
}
