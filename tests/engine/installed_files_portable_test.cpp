/*
 * Checks InstalledFiles against a std::map kept in step with it. Both get the same Set, Insert,
 * Erase and EraseIf calls, and then size, Find, path-ordered iteration and plain iteration must
 * agree with the map. A second test checks that equality ignores the order in which entries were
 * added, and that a copy changes independently of its source.
 */
#include "engine/installed_files_portable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace vk {
namespace {

// Two digests of the same length that differ, so two entries can differ by digest alone.
const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

// The table answers as a map by exact path would, through growth, replacement and removal.
TEST(InstalledFilesTest, AnswersAsAMapByExactPath) {
    InstalledFiles files;
    std::map<std::string, InstalledFile> expected;
    for (int i = 0; i < 3000; ++i) {
        // i % 1000 gives 1000 names. Because 1000 is even, a name always gets the same suffix: odd
        // numbers get .pak and even ones .PAK. Each path is set three times and the last call
        // wins, so 5.pak ends with size 2005.
        const std::string path = "Velkar/Content/" + std::to_string(i % 1000) + (i % 2 ? ".pak" : ".PAK");
        const InstalledFile file{i % 3 ? kDigestA : kDigestB, static_cast<std::uint64_t>(i)};
        files.Set(path, file);
        expected[path] = file;
    }
    const auto insertedNew = files.Insert("Velkar/new.pak", {kDigestA, 7});
    EXPECT_TRUE(insertedNew.second);
    // Insert acts like map::insert. On an existing path it reports false and keeps the stored
    // entry, so the size stays 7 rather than 8.
    const auto insertedOld = files.Insert("Velkar/new.pak", {kDigestB, 8});
    EXPECT_FALSE(insertedOld.second);
    EXPECT_EQ(insertedOld.first->size, 7u);
    expected["Velkar/new.pak"] = {kDigestA, 7};

    // EraseIf returns whether it removed anything. The first call removes the 100 paths ending in
    // 7.pak; the second call finds none.
    EXPECT_TRUE(files.EraseIf([](std::string_view path) { return path.ends_with("7.pak"); }));
    std::erase_if(expected, [](const auto& entry) { return entry.first.ends_with("7.pak"); });
    EXPECT_FALSE(files.EraseIf([](std::string_view path) { return path.ends_with("7.pak"); }));
    EXPECT_TRUE(files.Erase("Velkar/Content/0.PAK"));
    expected.erase("Velkar/Content/0.PAK");

    ASSERT_EQ(files.size(), expected.size());
    for (const auto& [path, file] : expected) {
        const InstalledFile* found = files.Find(path);
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(*found, file) << path;
    }
    EXPECT_EQ(files.Find("velkar/content/1.pak"), nullptr);  // letter case counts
    EXPECT_EQ(files.Find("Velkar/Content/7.pak"), nullptr);
    EXPECT_EQ(InstalledFiles().Find("x"), nullptr);

    // In path order, as installed.json is written.
    auto next = expected.begin();
    for (const auto& [path, file] : files.InPathOrder()) {
        ASSERT_NE(next, expected.end());
        EXPECT_EQ(path, next->first);
        EXPECT_EQ(file, next->second);
        ++next;
    }
    EXPECT_EQ(next, expected.end());
    std::size_t iterated = 0;
    // Plain iteration has no promised order, so each entry is looked up in the map and the matches
    // are counted.
    for (const auto& [path, file] : files) iterated += expected.at(std::string(path)) == file;
    EXPECT_EQ(iterated, expected.size());
}

TEST(InstalledFilesTest, EqualWhateverTheOrderOfAdding) {
    const InstalledFiles ab{{"a", {kDigestA, 1}}, {"b", {kDigestB, 2}}};
    const InstalledFiles ba{{"b", {kDigestB, 2}}, {"a", {kDigestA, 1}}};
    EXPECT_EQ(ab, ba);
    EXPECT_FALSE(ab == (InstalledFiles{{"a", {kDigestA, 1}}, {"b", {kDigestA, 2}}}));
    EXPECT_FALSE(ab == (InstalledFiles{{"a", {kDigestA, 1}}, {"c", {kDigestB, 2}}}));
    EXPECT_FALSE(ab == (InstalledFiles{{"a", {kDigestA, 1}}}));
    InstalledFiles copy = ab;
    copy.Set("c", {kDigestA, 3});
    EXPECT_EQ(ab.size(), 2u);
    EXPECT_EQ(copy.Find("a")->size, 1u);
}

}  // namespace
}  // namespace vk
