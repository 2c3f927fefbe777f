#include "infra/sha256_text_portable.h"

#include <gtest/gtest.h>

#include <string>

namespace vk {
namespace {

const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Every text comes back exactly, and only 64 lower-case hex digits are held as a digest: an
// upper-case digest must keep failing to match the computed one, as its text does.
TEST(Sha256TextTest, GivesBackEveryTextExactly) {
    const struct {
        std::string text;
        bool digest;
    } cases[] = {
        {kDigest, true},
        {std::string(64, '0'), true},
        {std::string(64, 'f'), true},
        {"9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08", false},
        {kDigest.substr(1), false},
        {kDigest + "0", false},
        {kDigest.substr(0, 63) + "g", false},
        {"../../launcher.exe", false},
        {std::string("a\0b", 3), false},
        {"", false},
    };
    for (const auto& c : cases) {
        const Sha256Text held(c.text);
        EXPECT_EQ(held.str(), c.text);
        EXPECT_EQ(held.IsLowerCaseHex(), c.digest) << c.text;
        EXPECT_EQ(held.empty(), c.text.empty()) << c.text;
        EXPECT_TRUE(held == c.text) << c.text;
        const Sha256Text copy = held;
        EXPECT_EQ(copy, held) << c.text;
    }
}

TEST(Sha256TextTest, ComparesAsItsText) {
    const std::string upper = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
    EXPECT_FALSE(Sha256Text(kDigest) == Sha256Text(upper));
    EXPECT_FALSE(Sha256Text(kDigest) == upper);
    EXPECT_FALSE(Sha256Text(kDigest) == kDigest.substr(0, 63));
    EXPECT_FALSE(Sha256Text(kDigest) == Sha256Text(std::string(64, '0')));
    EXPECT_FALSE(Sha256Text("") == Sha256Text(std::string(64, '0')));
    // Order as of the texts, digests and other texts mixed.
    const std::string texts[] = {
        "", "0", std::string(64, '0'), kDigest, std::string(64, 'a') + "x", upper, std::string(64, 'f')};
    for (const std::string& a : texts) {
        for (const std::string& b : texts) {
            EXPECT_EQ(Sha256Text(a) < Sha256Text(b), a < b) << a << " " << b;
        }
    }
    EXPECT_EQ(Sha256Text(kDigest) + ".part", kDigest + ".part");
    EXPECT_EQ("blobs/" + Sha256Text(kDigest), "blobs/" + kDigest);
}

}  // namespace
}  // namespace vk
