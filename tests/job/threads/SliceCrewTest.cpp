// The helpers that measure a selection beside the job's thread, batch after batch.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "threads/SliceCrew.h"

namespace {

// Which thread ran each slice of one batch, and how often each ran.
struct TBatchLog {
    explicit TBatchLog(std::size_t slices) : runs(slices), threads(slices) {}
    std::vector<std::atomic<int>> runs;
    std::vector<std::thread::id> threads;

    std::function<void(std::size_t)> Work()
    {
        return [this](std::size_t slice) {
            threads[slice] = std::this_thread::get_id();
            ++runs[slice];
        };
    }
};

TEST(SliceCrew, EverySliceRunsOnceWhateverTheBatchAndTheCrew)
{
    struct TCase {
        std::size_t helpers;
        std::vector<std::size_t> batches;  // slices of each batch, run by one crew in turn
    };
    const TCase cases[] = {
        {0, {1, 3}},           // no helpers: all on the caller's thread
        {1, {2, 2, 2}},        // one helper, batch after batch
        {3, {1, 4, 2, 4, 1}},  // batches smaller than the crew between full ones
        {2, {7}},              // more slices than helpers: the caller takes the rest
    };
    for (const TCase& test : cases) {
        TSliceCrew crew(test.helpers);
        for (const std::size_t slices : test.batches) {
            SCOPED_TRACE("helpers " + std::to_string(test.helpers) + ", slices " + std::to_string(slices));
            TBatchLog log(slices);
            crew.Run(slices, log.Work());
            for (std::size_t slice = 0; slice < slices; ++slice)
                EXPECT_EQ(log.runs[slice], 1) << "slice " << slice;
            EXPECT_EQ(log.threads[0], std::this_thread::get_id());
            for (std::size_t slice = test.helpers + 1; slice < slices; ++slice)
                EXPECT_EQ(log.threads[slice], std::this_thread::get_id()) << "slice " << slice;
        }
    }
}

TEST(SliceCrew, HelpersWorkBesideTheCallerAndStayForTheNextBatch)
{
    TSliceCrew crew(1);
    std::set<std::thread::id> helpers;
    for (int batch = 0; batch < 20; ++batch) {
        // Slice 0 waits for slice 1 to begin: only a helper working at the
        // same time lets it go on.
        std::mutex mutex;
        std::condition_variable begun;
        bool helperBegun = false;
        bool met = false;
        crew.Run(2, [&](std::size_t slice) {
            std::unique_lock lock(mutex);
            if (slice == 1) {
                helperBegun = true;
                helpers.insert(std::this_thread::get_id());
                begun.notify_all();
            } else {
                met = begun.wait_for(lock, std::chrono::seconds(10), [&] { return helperBegun; });
            }
        });
        ASSERT_TRUE(met) << "batch " << batch;
    }
    EXPECT_EQ(helpers.size(), 1u);  // one thread for all twenty batches
    EXPECT_EQ(helpers.count(std::this_thread::get_id()), 0u);
}

TEST(SliceCrew, AnErrorInASliceComesBackAndTheCrewGoesOn)
{
    TSliceCrew crew(3);
    // Slices 1 and 3 fail: the lowest one's error comes back, after every
    // slice of the batch has ended.
    std::atomic<int> ended{0};
    try {
        crew.Run(4, [&](std::size_t slice) {
            ++ended;
            if (slice % 2 == 1)
                throw std::runtime_error("slice " + std::to_string(slice));
        });
        FAIL() << "no error came back";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "slice 1");
    }
    EXPECT_EQ(ended, 4);

    // The caller's own slice fails too.
    EXPECT_THROW(crew.Run(2,
                          [](std::size_t slice) {
                              if (slice == 0)
                                  throw std::length_error("zero");
                          }),
                 std::length_error);

    TBatchLog log(4);
    crew.Run(4, log.Work());
    for (std::size_t slice = 0; slice < 4; ++slice)
        EXPECT_EQ(log.runs[slice], 1) << "slice " << slice;
}

}  // namespace
