// The order of a whole-file replacement: the target is only touched by the rename, which comes after
// the bytes are durable, and a failed step leaves the temporary to the program's Discard.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "infra/file_replace_portable.h"

namespace vk {
namespace {

struct ScriptedDisk {
    std::string failingStep;  // "write", "rename" or none
    std::vector<std::string> steps;

    void WriteDurably(const std::string& temporary, const std::string& bytes) {
        steps.push_back("write " + temporary + " " + bytes);
        if (failingStep == "write") throw std::runtime_error("disk full");
    }
    void Rename(const std::string& temporary, const std::string& target) {
        steps.push_back("rename " + temporary + " " + target);
        if (failingStep == "rename") throw std::runtime_error("target in use");
    }
    void Discard(const std::string& temporary) noexcept { steps.push_back("discard " + temporary); }
};

TEST(ReplaceFileWhole, RenamesOnlyDurableBytesAndDiscardsAfterAFailure) {
    struct Case {
        const char* failingStep;
        std::vector<std::string> steps;
        const char* error;
    };
    const Case cases[] = {
        {"", {"write doc.tmp new", "rename doc.tmp doc"}, ""},
        {"write", {"write doc.tmp new", "discard doc.tmp"}, "disk full"},
        {"rename", {"write doc.tmp new", "rename doc.tmp doc", "discard doc.tmp"}, "target in use"},
    };
    for (const Case& c : cases) {
        ScriptedDisk disk{c.failingStep, {}};
        std::string error;
        try {
            ReplaceFileWhole(disk, std::string("doc"), std::string("doc.tmp"), "new");
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_EQ(disk.steps, c.steps) << c.failingStep;
        EXPECT_EQ(error, c.error) << c.failingStep;
    }
}

}  // namespace
}  // namespace vk
