#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <random>

#include "run/CandidatePool.h"
#include "system/Locale.h"
#include "TestSupport.h"

namespace {

std::vector<std::string> PathsOf(const TCandidatePool& pool)
{
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < pool.Count(); ++i)
        paths.push_back(pool.At(i).Path);
    return paths;
}

TEST(TCandidatePool, KeepsAscendingPathOrderAndDeletesByIndex)
{
    TCandidatePool pool;
    EXPECT_EQ(pool.Count(), 0);
    for (const char* path : {"/m/c.mp3", "/m/a.mp3", "/m/d.mp3", "/m/b.mp3", "/m/a.mp3"})
        pool.Append(TCandidate{path, static_cast<std::int32_t>(std::strlen(path))});
    EXPECT_EQ(pool.Count(), 5);
    EXPECT_EQ(PathsOf(pool), (std::vector<std::string>{"/m/a.mp3", "/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/d.mp3"}));

    pool.Delete(2);  // b: c and d move up
    EXPECT_EQ(PathsOf(pool), (std::vector<std::string>{"/m/a.mp3", "/m/a.mp3", "/m/c.mp3", "/m/d.mp3"}));
    pool.Delete(3);  // the last one
    pool.Delete(0);  // the first one
    EXPECT_EQ(PathsOf(pool), (std::vector<std::string>{"/m/a.mp3", "/m/c.mp3"}));
    EXPECT_EQ(pool.At(1).Bytes, 8);

    // Appending after deletions sorts the newcomer in among the survivors.
    pool.Append(TCandidate{"/m/b.mp3", 3});
    EXPECT_EQ(PathsOf(pool), (std::vector<std::string>{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}));

    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
    pool.Append(TCandidate{"/z", 1});
    EXPECT_EQ(PathsOf(pool), std::vector<std::string>{"/z"});
}

// Random appends, reads and deletes against a plain sorted vector.
TEST(TCandidatePool, AgreesWithAPlainSortedList)
{
    std::mt19937 random(42);
    TCandidatePool pool;
    std::vector<TCandidate> model;
    // The pool's order is the platform's collation, whatever the locale.
    const auto before = [](const TCandidate& a, const TCandidate& b) {
        return CollationKey(a.Path) < CollationKey(b.Path);
    };
    int appended = 0;
    for (int round = 0; round < 40; ++round) {
        const int appends = static_cast<int>(random() % 60);
        for (int i = 0; i < appends; ++i) {
            TCandidate c{"/src/" + std::to_string(random() % 500) + ".mp3", ++appended};
            pool.Append(c);
            model.insert(std::upper_bound(model.begin(), model.end(), c, before), c);
        }
        const int deletes = model.empty() ? 0 : static_cast<int>(random() % (model.size() + 1));
        for (int i = 0; i < deletes; ++i) {
            const auto index = static_cast<std::int32_t>(random() % model.size());
            ASSERT_EQ(pool.At(index).Path, model[index].Path);
            pool.Delete(index);
            model.erase(model.begin() + index);
        }
        ASSERT_EQ(pool.Count(), static_cast<std::int32_t>(model.size()));
        for (std::size_t i = 0; i < model.size(); ++i)
            ASSERT_EQ(pool.At(static_cast<std::int32_t>(i)).Path, model[i].Path) << "round " << round;
    }
}

TEST(TCandidatePool, SortsUnderTheUsersCollation)
{
    std::vector<std::string> paths;
    {
        const GermanCollation german;
        if (!german.Missing().empty())
            GTEST_SKIP() << german.Missing();
        TCandidatePool pool;
        for (const char* path : {"/m/zebra.mp3", "/m/Birne.mp3", "/m/apfel.mp3", "/m/Äpfel.mp3", "/m/Zug.mp3"})
            pool.Append(TCandidate{path, 1});
        paths = PathsOf(pool);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"/m/apfel.mp3", "/m/Äpfel.mp3", "/m/Birne.mp3", "/m/zebra.mp3", "/m/Zug.mp3"}));
}

// Keys made by the caller (the job makes them while it probes) order the
// pool exactly as the keys the pool makes itself, also when only some
// candidates bring one and survivors of deletions are sorted again.
TEST(TCandidatePool, KeysGivenByTheCallerKeepTheSameOrder)
{
    const GermanCollation german;
    if (!german.Missing().empty())
        GTEST_SKIP() << german.Missing();
    const std::vector<std::string> names = {"apfel", "Apfel", "Äpfel",    "äpfel",   "Birne", "birne",
                                            "Zug",   "zebra", "Track 10", "Track 9", "_x",    "x"};
    std::mt19937 random(7);
    TCandidatePool keyed;
    TCandidatePool plain;
    int appended = 0;
    for (int round = 0; round < 30; ++round) {
        const int appends = static_cast<int>(random() % 20);
        for (int i = 0; i < appends; ++i) {
            const TCandidate candidate{"/m/" + names[random() % names.size()] + ".mp3", ++appended};
            // Every third one without a key: the pool makes those.
            keyed.Append(candidate, random() % 3 ? CollationKey(candidate.Path) : std::string());
            plain.Append(candidate);
        }
        const int deletes = plain.Count() ? static_cast<int>(random() % (plain.Count() / 2 + 1)) : 0;
        for (int i = 0; i < deletes; ++i) {
            const auto index = static_cast<std::int32_t>(random() % plain.Count());
            ASSERT_EQ(keyed.At(index).Path, plain.At(index).Path) << "round " << round;
            keyed.Delete(index);
            plain.Delete(index);
        }
        // Equal paths too stay in the same order: their sizes tell them apart.
        for (std::int32_t i = 0; i < plain.Count(); ++i) {
            ASSERT_EQ(keyed.At(i).Path, plain.At(i).Path) << "round " << round;
            ASSERT_EQ(keyed.At(i).Bytes, plain.At(i).Bytes) << "round " << round;
        }
    }
}

// The order the pool had before it sorted by key chunks: the collation, then
// the bytes where the collation calls two paths equal. Awkward names: case,
// accents, digits, bytes that are no UTF-8, names that differ only far behind
// a long common start or only in length.
TEST(TCandidatePool, OrderMatchesThePlainCollationForAwkwardNames)
{
    const std::string folder = "/home/user/Musik/Sammlung/";
    const std::vector<std::string> names = {
        "apfel.mp3",
        "Apfel.mp3",
        "\xc3\x84pfel.mp3",
        "\xc3\xa4pfel.mp3",
        "Zug.mp3",
        "zebra.mp3",
        "Track 2.mp3",
        "Track 10.mp3",
        "Track 1.mp3",
        "track 1.mp3",
        "10.mp3",
        "9.mp3",
        "bad \xff\xfe name.mp3",
        "bad \xc3 name.mp3",
        "bad  name.mp3",
        "a",
        "a.",
        "a.mp3",
        "a.mp3.mp3",
        "same start that goes on and on and on 1.mp3",
        "same start that goes on and on and on 2.mp3",
        "same start that goes on and on and on.mp3",
        "\xe6\x97\xa5\xe6\x9c\xac.mp3",
        "_x.mp3",
        "-x.mp3",
        "x",
    };
    const bool byteOrder = CollatesInByteOrder();
    const auto before = [&](const std::string& a, const std::string& b) {
        if (byteOrder)
            return a < b;
        const std::string keyA = CollationKey(a), keyB = CollationKey(b);
        return keyA != keyB ? keyA < keyB : a < b;
    };
    TCandidatePool pool;
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        pool.Append(TCandidate{folder + name, 1});
        expected.push_back(folder + name);
    }
    std::sort(expected.begin(), expected.end(), before);
    EXPECT_EQ(PathsOf(pool), expected);

    // Paths with no common start at all, and one that is empty.
    TCandidatePool mixed;
    std::vector<std::string> mixedExpected = {"", "/b", "/a/\xff", "relative", "/a"};
    for (const std::string& path : mixedExpected)
        mixed.Append(TCandidate{path, 1});
    std::sort(mixedExpected.begin(), mixedExpected.end(), before);
    EXPECT_EQ(PathsOf(mixed), mixedExpected);
}

// Thousands of paths under one long start that differ in a few bytes near
// it, only far behind it, only in length or not at all: the pool's order,
// and the order of equal paths, stay those of a plain stable sort, also when
// newcomers join the survivors of a distribution.
TEST(TCandidatePool, ManySimilarPathsAgreeWithAStableSort)
{
    const bool byteOrder = CollatesInByteOrder();
    const auto before = [&](const TCandidate& a, const TCandidate& b) {
        if (byteOrder)
            return a.Path < b.Path;
        const std::string keyA = CollationKey(a.Path), keyB = CollationKey(b.Path);
        return keyA != keyB ? keyA < keyB : a.Path < b.Path;
    };
    std::mt19937 random(7);
    const auto makePath = [&] {
        // Artist names of a few letters from a small set, so every byte behind
        // the common start takes several values.
        std::string artist(1 + random() % 6, ' ');
        for (char& letter : artist)
            letter = "aAbZ9 _"[random() % 7];
        const std::string folder =
            "/home/user/Musik/Sammlung/Artist " + artist + "/Album " + std::to_string(random() % 3) + "/";
        switch (random() % 4) {
        case 0: return folder + "Track.mp3";
        case 1: return folder + "Track " + std::to_string(random() % 50) + " of a long live recording.mp3";
        case 2: return folder + "Track \xc3\xa4" + std::string(random() % 3, 'x');
        default: return folder + "\xff" + std::to_string(random() % 10);
        }
    };
    const auto expectSameOrder = [](const TCandidatePool& pool, const std::vector<TCandidate>& model) {
        ASSERT_EQ(pool.Count(), static_cast<std::int32_t>(model.size()));
        for (std::size_t i = 0; i < model.size(); ++i) {
            const TCandidate& candidate = pool.At(static_cast<std::int32_t>(i));
            ASSERT_EQ(candidate.Path, model[i].Path) << "place " << i;
            ASSERT_EQ(candidate.SourceIndex, model[i].SourceIndex) << "place " << i;
        }
    };

    TCandidatePool pool;
    std::vector<TCandidate> model;
    std::int32_t appended = 0;
    for (int batch = 0; batch < 2; ++batch) {
        for (int i = 0; i < 1500; ++i) {
            const TCandidate candidate{makePath(), 1, appended++};
            pool.Append(candidate);
            model.insert(std::upper_bound(model.begin(), model.end(), candidate, before), candidate);
        }
        expectSameOrder(pool, model);
        for (std::size_t draws = model.size() / 2; draws > 0; --draws) {
            const auto index = static_cast<std::int32_t>(random() % model.size());
            ASSERT_EQ(pool.At(index).SourceIndex, model[index].SourceIndex);
            pool.Delete(index);
            model.erase(model.begin() + index);
        }
        expectSameOrder(pool, model);
    }
}

// Equal paths keep the order they came in, so a seed always draws the same entry.
TEST(TCandidatePool, EqualPathsKeepTheirOrder)
{
    TCandidatePool pool;
    for (std::int32_t i = 0; i < 70; ++i)
        pool.Append(TCandidate{i % 2 ? "/m/b.mp3" : "/m/a.mp3", 1, i});
    for (std::int32_t i = 0; i < 35; ++i) {
        EXPECT_EQ(pool.At(i).SourceIndex, 2 * i);
        EXPECT_EQ(pool.At(35 + i).SourceIndex, 2 * i + 1);
    }
}

// Ten thousand candidates, more than one run of keys: appended folder by
// folder, as a walk gives them, and round-robin over the folders, so each run
// holds a few files of every folder and keys cut short in one run meet keys
// of the same folder from the others. In the byte order and under a real
// collation, with and without keys from the caller.
TEST(TCandidatePool, RunsOfManyCandidatesMergeInTheCollationOrder)
{
    struct TPath {
        std::string Path;
        std::int32_t Index;
    };
    const auto makePaths = [](bool roundRobin) {
        std::vector<TPath> paths;
        const std::vector<std::string> starts = {"Track ", "track ",
                                                 "Tr\xc3\xa4"
                                                 "ck ",
                                                 "Track  "};
        const int folders = 100, files = 100;
        for (int i = 0; i < folders * files; ++i) {
            const int folder = roundRobin ? i % folders : i / files;
            const int file = roundRobin ? i / folders : i % files;
            paths.push_back({"/home/user/Musik/K\xc3\xbcnstler " + std::to_string(folder % 37) + "/Album "
                                 + std::to_string(folder) + "/" + starts[file % starts.size()]
                                 + std::to_string(file / 3) + ".flac",
                             i});
        }
        return paths;
    };
    const auto check = [&](const char* collation) {
        for (const bool roundRobin : {false, true}) {
            std::vector<TPath> expected = makePaths(roundRobin);
            const bool byteOrder = CollatesInByteOrder();
            std::vector<std::string> keys;
            for (const TPath& path : expected)
                keys.push_back(byteOrder ? path.Path : CollationKey(path.Path));
            TCandidatePool pool;
            for (const TPath& path : expected)
                pool.Append(TCandidate{path.Path, 1, path.Index},
                            path.Index % 2 && !byteOrder ? keys[path.Index] : std::string());
            std::sort(expected.begin(), expected.end(), [&](const TPath& a, const TPath& b) {
                const std::string& keyA = keys[a.Index];
                const std::string& keyB = keys[b.Index];
                if (keyA != keyB)
                    return keyA < keyB;
                return a.Path != b.Path ? a.Path < b.Path : a.Index < b.Index;
            });
            ASSERT_EQ(pool.Count(), static_cast<std::int32_t>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(pool.At(static_cast<std::int32_t>(i)).SourceIndex, expected[i].Index)
                    << collation << (roundRobin ? ", round-robin" : ", by folder") << ", place " << i;
            }
        }
    };
    const std::string previous = std::setlocale(LC_COLLATE, nullptr);
    std::setlocale(LC_COLLATE, "C");
    check("C");
    std::setlocale(LC_COLLATE, previous.c_str());
    const GermanCollation german;
    if (!german.Missing().empty())
        GTEST_SKIP() << german.Missing();
    check("de_DE.UTF-8");
}

}  // namespace
