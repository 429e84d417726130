#include <gtest/gtest.h>

#include "system/MountTable.h"

namespace {

// Both forms of the table, blanks and backslashes in paths as the kernel
// writes them, optional fields before the dash, and lines of neither form.
TEST(MountTable, TheTableReadsAsItsMountsInOrder)
{
    const auto mounts = ParseMountTable(
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "42 40 8:17 / /run/media/anna/USB\\040STICK rw,nosuid shared:7 master:2 - vfat /dev/sdb1 rw\n"
        "43 27 0:53 /Disk\\134001 /srv/disk rw - fuse.fusefat /dev/loop0 rw,user_id=0\n"
        "\n"
        "nonsense\n"
        "44 27 0:54 / /cut/short rw - ext4\n"
        "/dev/sdc1 /media/bob/Photos\\0402024 exfat rw 0 0\n");
    struct Expected {
        const char* device;
        const char* root;
        const char* mountPoint;
        const char* type;
        const char* source;
    };
    const Expected expected[] = {
        {"254:0", "/", "/", "ext4", "/dev/vda"},
        {"8:17", "/", "/run/media/anna/USB STICK", "vfat", "/dev/sdb1"},
        {"0:53", "/Disk\\001", "/srv/disk", "fuse.fusefat", "/dev/loop0"},
        {"", "", "/media/bob/Photos 2024", "exfat", "/dev/sdc1"},  // the older form: no device, no root
    };
    ASSERT_EQ(mounts.size(), std::size(expected));
    for (std::size_t i = 0; i < mounts.size(); ++i) {
        EXPECT_EQ(mounts[i].Device, expected[i].device) << i;
        EXPECT_EQ(mounts[i].Root, expected[i].root) << i;
        EXPECT_EQ(mounts[i].MountPoint, expected[i].mountPoint) << i;
        EXPECT_EQ(mounts[i].Type, expected[i].type) << i;
        EXPECT_EQ(mounts[i].Source, expected[i].source) << i;
    }
}

}  // namespace
