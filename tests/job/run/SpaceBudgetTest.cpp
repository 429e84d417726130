#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "system/Paths.h"
#include "run/SpaceBudget.h"

namespace {

// What a disk folder can take, counted on a budget of its own per case; the
// steps run in order and each says whether it fit.
struct BudgetCase {
    const char* name;
    std::function<TSpaceBudget()> make;
    std::vector<std::int64_t> files;  // sizes, in the disk folder, named "001_song.mp3" ...
    std::vector<bool> fit;
};

const std::string kDest = "dest";
const std::string kDisk = JoinPath(kDest, "Disk001");

const BudgetCase kBudgets[] = {
    // A disc counts the bytes alone: the capacity is reached exactly.
    {"fixed: bytes only", [] { return TSpaceBudget::Fixed(1000); }, {600, 400, 1}, {true, true, false}},
    // 4 KiB units: 1 byte takes a unit, the folder one more.
    {"allocated: whole units",
     [] { return TSpaceBudget::Allocated(3 * 4096, 4096, TFolderCost::Linux); },
     {1, 4096, 1},
     {true, true, false}},
    // tmpfs: folders take nothing.
    {"allocated, free folders",
     [] { return TSpaceBudget::Allocated(2 * 4096, 4096, TFolderCost::None); },
     {4096, 1, 1},
     {true, true, false}},
    // FAT with 512-byte units: the folder's unit holds five entries of 96
    // bytes; the sixth costs the folder a second unit, so the ninth file no
    // longer fits.
    {"FAT: entries outgrow the folder's unit",
     [] { return TSpaceBudget::Allocated(10 * 512, 512, TFolderCost::Fat); },
     {512, 512, 512, 512, 512, 512, 512, 512, 1},
     {true, true, true, true, true, true, true, true, false}},
    // A sparse file of 2^63 - 1 bytes costs more than any medium holds,
    // however much the file system says is free.
    {"allocated: the largest size never fits",
     [] { return TSpaceBudget::Allocated(INT64_MAX, 4096, TFolderCost::Linux); },
     {INT64_MAX, INT64_MAX - 1, 1},
     {false, false, true}},
    // Three inodes left: the folder takes one, two files the others.
    {"allocated: the files run out before the bytes",
     [] { return TSpaceBudget::Allocated(1 << 20, 4096, TFolderCost::Linux, 3); },
     {1, 1, 1},
     {true, true, false}},
    {"tmpfs: the files run out, folders count",
     [] { return TSpaceBudget::Allocated(1 << 20, 4096, TFolderCost::None, 2); },
     {1, 1},
     {true, false}},
    // "001_song.mp3" takes three entries of 32 bytes: a folder of 300 bytes
    // of entries holds three such names.
    {"FAT: a folder's entries run out",
     [] { return TSpaceBudget::Allocated(1 << 30, 512, TFolderCost::Fat, -1, 300); },
     {1, 1, 1, 1},
     {true, true, true, false}},
    {"FAT: the largest size never fits",
     [] { return TSpaceBudget::Allocated(8 << 20, 32768, TFolderCost::Fat); },
     {INT64_MAX, 1},
     {false, true}},
};

TEST(SpaceBudget, CountsWhatTheMediumAllocates)
{
    for (const auto& c : kBudgets) {
        TSpaceBudget budget = c.make();
        budget.OpenFolder(kDisk, kDest);
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            const std::string name = "00" + std::to_string(i + 1) + "_song.mp3";
            EXPECT_EQ(budget.Fits(c.files[i], kDisk, name), c.fit[i]) << c.name << ", file " << i;
            EXPECT_EQ(budget.Take(c.files[i], kDisk, name), c.fit[i]) << c.name << ", file " << i;
        }
    }
}

TEST(SpaceBudget, FitsTakesNothing)
{
    TSpaceBudget budget = TSpaceBudget::Fixed(100);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.Fits(100, "d", "a"));
    EXPECT_TRUE(budget.Take(100, "d", "a"));
    EXPECT_FALSE(budget.Fits(1, "d", "b"));
}

// A staging folder's room beyond its first unit for its temporary names
// (".vantrel-4194304-9999999": 24 UTF-16 units, 128 bytes of FAT entries).
TEST(SpaceBudget, FolderRoomBeyondItsFirstUnit)
{
    struct RoomCase {
        std::int64_t entries;
        std::int64_t unit;
        TFolderCost folders;
        std::int64_t room;
    };
    const RoomCase cases[] = {
        {176, 32768, TFolderCost::Fat, 0},        // 22,528 bytes: the first unit holds them
        {312, 32768, TFolderCost::Fat, 32768},    // 39,936 bytes: one unit more
        {176, 4096, TFolderCost::Fat, 5 * 4096},  // six units in all
        {32, 4096, TFolderCost::Fat, 0},         {33, 4096, TFolderCost::Fat, 4096},
        {176, 4096, TFolderCost::None, 0},  // tmpfs
    };
    for (const RoomCase& c : cases) {
        TFreeSpace space;
        space.FreeBytes = 1 << 30;
        space.Unit = c.unit;
        space.Folders = c.folders;
        EXPECT_EQ(FolderRoomFor(c.entries, ".vantrel-4194304-9999999", space), c.room)
            << c.entries << " entries, units of " << c.unit;
    }
}

}  // namespace
