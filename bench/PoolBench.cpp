// The pool's bookkeeping for a large run: 100,000 candidates appended, then
// drawn at random and deleted one by one, as the distribution does; under a
// real locale (LC_ALL=de_DE.UTF-8, say) also what their collation keys cost.

#include <clocale>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "run/CandidatePool.h"
#include "system/Locale.h"

namespace {

std::vector<TCandidate> MakeCandidates(std::size_t count)
{
    // Paths like a music collection: artist and album folders, shuffled.
    std::mt19937_64 random(1);
    std::vector<TCandidate> candidates;
    candidates.reserve(count);
    char path[128];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(path, sizeof path, "/home/user/Musik/Artist %03zu/Album %02zu/%02zu Track %zu.mp3",
                      static_cast<std::size_t>(random() % 700), static_cast<std::size_t>(random() % 30), i % 20 + 1, i);
        candidates.push_back(TCandidate{path, static_cast<std::int32_t>(random() % 10000000 + 1)});
    }
    return candidates;
}

// Draws at random and deletes until the pool is empty, as the distribution
// does; returns the bytes drawn.
std::int64_t DrawAndDeleteAll(TCandidatePool& pool, std::mt19937_64& random)
{
    std::int64_t bytes = 0;
    while (pool.Count() > 0) {
        std::uniform_int_distribution<std::int32_t> pick(0, pool.Count() - 1);
        const std::int32_t index = pick(random);
        bytes += pool.At(index).Bytes;
        pool.Delete(index);
    }
    return bytes;
}

void BM_AppendThenDrawAndDeleteAll(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<TCandidate> candidates = MakeCandidates(count);
    std::mt19937_64 random(2);
    TCandidatePool pool;
    for (auto _ : state) {
        pool.Clear();
        for (const auto& candidate : candidates)
            pool.Append(candidate);
        benchmark::DoNotOptimize(DrawAndDeleteAll(pool, random));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_AppendThenDrawAndDeleteAll)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the collation keys made beforehand, as the job's probing
// threads make them (under a C locale there are none to make).
void BM_AppendKeyedThenDrawAndDeleteAll(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<TCandidate> candidates = MakeCandidates(count);
    const bool keyed = !CollatesInByteOrder();
    std::vector<std::string> keys(count);
    std::mt19937_64 random(2);
    TCandidatePool pool;
    for (auto _ : state) {
        pool.Clear();
        state.PauseTiming();
        for (std::size_t i = 0; i < count && keyed; ++i)
            keys[i] = CollationKey(candidates[i].Path);
        state.ResumeTiming();
        for (std::size_t i = 0; i < count; ++i)
            pool.Append(candidates[i], std::move(keys[i]));
        benchmark::DoNotOptimize(DrawAndDeleteAll(pool, random));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_AppendKeyedThenDrawAndDeleteAll)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the keys cost on one thread: the job spreads it over its probing threads.
void BM_CollationKeys(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<TCandidate> candidates = MakeCandidates(count);
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (const TCandidate& candidate : candidates)
            bytes += CollationKey(candidate.Path).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_CollationKeys)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The pool sorts under the user's collation, as in the window.
    std::setlocale(LC_ALL, "");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("LC_COLLATE", std::setlocale(LC_COLLATE, nullptr));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
