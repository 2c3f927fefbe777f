// Size figures of a release and an installation.
#include "engine/release_sizes.h"

#include <gtest/gtest.h>

namespace vk {
namespace {

TEST(ReleaseSizes, GroupAndInstalledSums) {
    RemoteRelease release;
    release.files = {
        {"a", 5, "", "", {}}, {"b", 7, "", "island", {}}, {"c", 11, "", "island", {}}, {"d", 13, "", "Island", {}}};
    // Only the two files grouped exactly "island" count, 7 + 11 = 18; "d" in "Island" is left out,
    // so group names match case-sensitively.
    EXPECT_EQ(OptionalGroupSize(release, "island"), 18u);
    // A group that no file names sums to zero rather than failing.
    EXPECT_EQ(OptionalGroupSize(release, "desert"), 0u);
    InstalledState installed;
    EXPECT_FALSE(HasInstallation(installed));
    installed.files.Set("a", {"", 5});
    installed.files.Set("b", {"", 7});
    // The recorded sizes add up, 5 + 7 = 12.
    EXPECT_EQ(InstalledBytes(installed), 12u);
    // Recording any file is enough to count as an installation.
    EXPECT_TRUE(HasInstallation(installed));
}

}  // namespace
}  // namespace vk
