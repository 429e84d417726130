// The set of file identities: against a std::set, over enough identities to
// grow its table several times, with repeats, neighbouring inodes, inodes
// that differ only in their high bits, two devices, and the identity {0, 0},
// which marks a free place inside.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "system/FileId.h"

namespace {

TEST(TFileIdSet, AgreesWithAPlainSet)
{
    std::mt19937_64 random(3);
    TFileIdSet set;
    std::set<TFileId> model;
    for (int i = 0; i < 40000; ++i) {
        TFileId id;
        switch (random() % 4) {
        case 0: id = {1, static_cast<std::uint64_t>(i)}; break;
        case 1: id = {2, random() % 5000}; break;
        case 2: id = {1, (random() % 64) << 40}; break;
        default: id = {random() % 2, random() % 3}; break;  // {0, 0} among them
        }
        ASSERT_EQ(set.Insert(id), model.insert(id).second) << id.Device << ":" << id.Inode;
    }
    for (const TFileId& id : model)
        ASSERT_FALSE(set.Insert(id)) << id.Device << ":" << id.Inode;
}

}  // namespace
