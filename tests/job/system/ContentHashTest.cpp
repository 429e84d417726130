/*
 * Feeds TContentHash a pattern in uneven pieces, then with its zero ranges left out, then anew
 * after Reset, and compares the digests with those Of takes in one go.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "system/ContentHash.h"
#include "TestSupport.h"

namespace {

// The hash a copy takes matches the one of the whole content read back, in
// whatever pieces it came, holes included.
TEST(ContentHashTest, PiecesAndHolesHashAsTheWholeContent)
{
    const std::string data = PatternBytes(300000, 9);
    std::string withHoles = data;
    std::fill(withHoles.begin() + 1000, withHoles.begin() + 200000, '\0');
    std::fill(withHoles.begin() + 290000, withHoles.end(), '\0');

    TContentHash pieces;
    pieces.Add(0, data.data(), 7);
    pieces.Add(7, data.data() + 7, 100000);
    pieces.Add(100007, data.data() + 100007, data.size() - 100007);
    EXPECT_EQ(pieces.Digest(static_cast<std::int64_t>(data.size())), TContentHash::Of(data.data(), data.size()));

    // Bytes 1000 to 200000 and 290000 to 300000 are never added. Digest must count both as zeros,
    // and knows of the last range only by the size passed.
    TContentHash sparse;
    sparse.Add(0, withHoles.data(), 1000);
    sparse.Add(200000, withHoles.data() + 200000, 90000);
    EXPECT_EQ(sparse.Digest(static_cast<std::int64_t>(withHoles.size())),
              TContentHash::Of(withHoles.data(), withHoles.size()));
    EXPECT_NE(sparse.Digest(static_cast<std::int64_t>(withHoles.size())), TContentHash::Of(data.data(), data.size()));

    // Without a full reset the earlier pieces would still count in the next digest.
    sparse.Reset();
    sparse.Add(0, data.data(), data.size());
    EXPECT_EQ(sparse.Digest(static_cast<std::int64_t>(data.size())), TContentHash::Of(data.data(), data.size()));
}

}  // namespace
