// Files taken into the store with their chunk index, whose chunks are cut on a second thread while
// the file is hashed whole and copied.
#include "blob_intake.h"

#include <gtest/gtest.h>

#include "engine/chunk_index_portable.h"
#include "infra/sha256_portable.h"
#include "parallel.h"
#include "support.h"
#include "support/generated_content.h"

namespace vk::publish {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using vk::test::GeneratedBytes;
using vk::test::IndexOf;

constexpr std::size_t kBlock = kReadBlockSize;

class BlobIntakeTest : public ::testing::Test {
protected:
    // Sizes on both sides of the read blocks, and more blocks than the chunking thread has buffers.
    const std::vector<std::size_t> kSizes = {1, kBlock - 1, kBlock, 3 * kBlock, 3 * kBlock + 1, 11 * kBlock + 4321};

    // hashFirst: the store may have blobs of these sizes already, so such files are hashed before they are copied.
    BlobIntake Intake(bool hashFirst, const std::vector<std::size_t>& sizes) const {
        return BlobIntake(store, hashFirst ? std::unordered_set<std::uint64_t>(sizes.begin(), sizes.end())
                                           : std::unordered_set<std::uint64_t>{});
    }

    TempDir work;
    const Store store{work / "store"};
    std::vector<char> buffer = std::vector<char>(kBlock);
    const ReadCounter ignore = [](std::uint64_t) {};
};

// Copied in one pass, or hashed first because the store may have the blob already: the same blob and
// the same index as the indexer makes from the bytes held whole.
TEST_F(BlobIntakeTest, AnIndexedFileGetsItsBlobAndTheIndexOfItsBytes) {
    for (const bool hashFirst : {false, true}) {
        std::vector<std::pair<std::string, IntakeResult>> taken;
        BlobIntake intake = Intake(hashFirst, kSizes);
        for (const std::size_t size : kSizes) {
            const std::string content = GeneratedBytes(size, size * 2 + (hashFirst ? 1 : 0));
            const fs::path source = work / ("game/" + std::to_string(size));
            WriteBytes(source, content);
            taken.emplace_back(content, intake.Take(source, size, true, buffer, ignore));
        }
        intake.Commit();
        for (const auto& [content, result] : taken) {
            const std::string what = std::to_string(content.size()) + (hashFirst ? " hashed first" : " copied");
            EXPECT_EQ(result.blob.sha256, Sha256Hex(content)) << what;
            EXPECT_TRUE(result.added) << what;
            // Compared whole, not printed: a difference would fill the log with bytes.
            EXPECT_TRUE(ReadBytes(store.Resolve(BlobAddress(result.blob.sha256))) == content) << what;
            ASSERT_TRUE(result.chunks) << what;
            EXPECT_TRUE(ReadBytes(store.Resolve(BlobAddress(result.chunks->sha256))) ==
                        ChunkIndexBytes(IndexOf(content)))
                << what;
        }
    }
}

// The chunking thread is stopped with its index unfinished, and no part of a blob is left behind.
TEST_F(BlobIntakeTest, AnIndexedFileThatChangedFailsAsAnyOther) {
    const fs::path source = work / "game/big.pak";
    WriteBytes(source, GeneratedBytes(5 * kBlock, 7));
    for (const std::size_t listed : {4 * kBlock, 5 * kBlock + 1}) {
        for (const bool hashFirst : {false, true}) {
            {
                BlobIntake intake = Intake(hashFirst, {listed});
                try {
                    intake.Take(source, listed, true, buffer, ignore);
                    ADD_FAILURE() << listed << " taken";
                } catch (const std::runtime_error& error) {
                    EXPECT_NE(std::string(error.what()).find("big.pak changed while it was being published"),
                              std::string::npos)
                        << error.what();
                }
            }
            EXPECT_TRUE(fs::is_empty(store.IncomingFolder())) << listed;
        }
    }
}

}  // namespace
}  // namespace vk::publish
