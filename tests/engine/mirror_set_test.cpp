/*
 * Checks MirrorSet's choice of server by replaying scripted runs of reported failures and
 * successes. It also checks NewestOffer, StoreBaseUrls and MirrorHost against tables of inputs.
 * Each scenario builds one MirrorSet over distinct placeholder URLs and applies its steps in
 * order. It calls Choose after every step and checks Avoided for each server at the end, so state
 * carries from one step to the next.
 */
#include "engine/mirror_set.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vk {
namespace {

// One step of a run: a failure or success reported, then the choice for a request that already failed on
// the servers of `failedHere` (bit i for server i).
struct Step {
    char event;  // 'f' failed, 's' succeeded, '-' nothing
    // Index of the server the event is reported for; unused for '-'.
    std::size_t on;
    // For example, 5 excludes servers 0 and 2, which leaves only server 1 for this request.
    std::uint32_t failedHere;
    // Index that Choose must return after this step's event.
    std::size_t expected;
};

struct Scenario {
    const char* name;
    std::size_t servers;
    std::vector<Step> steps;
    // One flag per server, read with Avoided after the last step.
    std::vector<bool> avoidedAtEnd;
};

TEST(MirrorSet, ChoosesTheHealthiestServerAndAvoidsOneThatKeepsFailing) {
    // Trace of the last run: server 0 fails four times and server 1 three times, so both are
    // avoided. Choose(0) gives 1 for its shorter run of failures, and Choose(2) excludes server 1
    // and falls back to 0.
    const std::vector<Scenario> runs = {
        {"one server is always chosen, however often it fails",
         1,
         {{'-', 0, 0, 0}, {'f', 0, 1, 0}, {'f', 0, 1, 0}, {'f', 0, 1, 0}, {'f', 0, 1, 0}},
         {false}},
        {"the base URL first while all are healthy", 3, {{'-', 0, 0, 0}, {'s', 0, 0, 0}}, {false, false, false}},
        {"a request that failed on the first moves to the next after one failure",
         3,
         {{'f', 0, 1, 1}, {'-', 0, 0, 1}},
         {false, false, false}},
        {"a request leaves the servers it failed on, even healthier ones",
         3,
         {{'-', 0, 1, 1},
          {'f', 1, 0, 0},
          {'f', 1, 0, 0},
          {'-', 0, 1, 2},
          {'-', 0, 3, 2},
          {'f', 2, 0, 0},
          {'-', 0, 5, 1}},
         {false, false, false}},
        {"a success clears a server's failures in a row", 2, {{'f', 0, 0, 1}, {'s', 0, 0, 0}}, {false, false}},
        {"three failures in a row avoid a server for the rest of the run, a later success does not bring it back",
         2,
         {{'f', 0, 0, 1}, {'f', 0, 0, 1}, {'f', 0, 0, 1}, {'s', 0, 0, 1}},
         {true, false}},
        {"of two failing servers, the one with fewer failures in a row",
         3,
         {{'f', 0, 0, 1}, {'f', 1, 0, 2}, {'f', 2, 0, 0}, {'f', 0, 0, 1}},
         {false, false, false}},
        {"when every server is avoided, the one that failed least in a row",
         2,
         {{'f', 0, 0, 1},
          {'f', 0, 0, 1},
          {'f', 0, 0, 1},
          {'f', 0, 0, 1},
          {'f', 1, 0, 1},
          {'f', 1, 0, 1},
          {'f', 1, 0, 1},
          {'-', 0, 0, 1},
          {'-', 0, 2, 0}},
         {true, true}},
    };
    for (const Scenario& run : runs) {
        SCOPED_TRACE(run.name);
        std::vector<std::string> urls;
        for (std::size_t i = 0; i < run.servers; ++i) urls.push_back("https://m" + std::to_string(i) + ".example");
        MirrorSet set(urls);
        for (std::size_t i = 0; i < run.steps.size(); ++i) {
            const Step& step = run.steps[i];
            if (step.event == 'f') set.Failed(step.on);
            if (step.event == 's') set.Succeeded(step.on, 10);
            EXPECT_EQ(set.Choose(step.failedHere), step.expected) << "step " << i;
        }
        for (std::size_t i = 0; i < run.servers; ++i) EXPECT_EQ(set.Avoided(i), run.avoidedAtEnd[i]) << "server " << i;
    }
}

TEST(MirrorSet, NewestOfferIsTheHighestSequenceFirstInOrder) {
    using Offers = std::vector<std::optional<std::uint64_t>>;
    // Each entry is one server's manifest sequence, in server order, with nullopt where fetching
    // failed. The expected value is the index of the server to take the manifest from.
    const struct {
        Offers offers;
        std::optional<std::size_t> expected;
    } cases[] = {
        {{}, std::nullopt},
        {{std::nullopt, std::nullopt}, std::nullopt},
        {{7}, 0},
        {{3, 5}, 1},  // the base URL replays an older manifest: the mirror's newer one
        {{5, 3}, 0},
        {{std::nullopt, 4, 4}, 1},  // the first server failed; of two equal ones, the first
        {{0, std::nullopt, 2}, 2},  // an unnumbered manifest counts as 0
    };
    for (const auto& c : cases) EXPECT_EQ(NewestOffer(c.offers), c.expected);
}

TEST(MirrorSet, BaseUrlsKeepTheirOrderOnceEachAndHostsReadAsPeopleWriteThem) {
    // The base URL comes first. Empty strings and repeats are dropped, and the rest keep the order
    // in which they were first seen.
    EXPECT_EQ(StoreBaseUrls("https://a", {"https://b", "https://a", "", "https://b", "http://c"}),
              (std::vector<std::string>{"https://a", "https://b", "http://c"}));
    EXPECT_EQ(StoreBaseUrls("https://a", {}), std::vector<std::string>{"https://a"});
    // The scheme and path are removed and the port stays.
    EXPECT_EQ(MirrorHost("https://cdn2.example.com:8443/velkar/live"), "cdn2.example.com:8443");
    EXPECT_EQ(MirrorHost("https://localhost:4431"), "localhost:4431");
}

}  // namespace
}  // namespace vk
