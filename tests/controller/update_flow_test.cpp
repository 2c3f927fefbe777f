// Updates, pauses, requests of other programs and the refusal of work while the launcher is busy.
#include <windows.h>

#include <gtest/gtest.h>

#include "controller/handlers.h"
#include "controller/tasks.h"
#include "infra/handles.h"
#include "infra/language_portable.h"
#include "recording_effects.h"

namespace vk {
namespace {

using test::LauncherFixture;
using test::SampleRelease;
using Events = std::vector<std::string>;

// Each flag is set independently. The cases combine them as ok for a finished update, cancelled
// without ok for a pause, and an error text for a failure.
std::unique_ptr<UpdateResult> Finished(bool ok, bool cancelled = false, std::string error = {}) {
    auto result = std::make_unique<UpdateResult>();
    result->ok = ok;
    result->cancelled = cancelled;
    result->error = std::move(error);
    return result;
}

// A launcher that knows release b2 and whose install folder holds `installed`.
void Known(LauncherFixture& f, const InstalledState& installed) {
    // Release b2 is known, and the given state is both written to the fixture's disk and held in
    // memory.
    f.app.release = SampleRelease("b2");
    f.app.releaseKnown = true;
    f.Install(f.app.release, installed);
    f.app.installed = installed;
    // Derives the starting state from the release and the installation. Take then drops the
    // refresh's effects so each test starts with an empty list.
    RefreshInstallState(f.app, f.effects);
    f.effects.Take();
}

// The same extra file entry is saved to installed.json before every outcome, and it appears in
// app.installed afterwards. This shows the handler reloads the installation from disk instead of
// keeping its own copy. Only a finished update prepares the runtime.
TEST(UpdateFinished, ReachesTheStateOfTheOutcomeAndReloadsTheInstallation) {
    struct Case {
        const char* label;
        bool installedAfter;  // the update recorded the release in installed.json
        // A factory is used because results are move-only: each iteration gets a fresh result to
        // hand to the handler. The captureless lambdas convert to this pointer type.
        std::unique_ptr<UpdateResult> (*result)();
        LauncherState expected;
        std::wstring text;
        Events events;
    };
    const Case cases[] = {
        {"done", true, [] { return Finished(true); }, LauncherState::Ready, L"", {"stop 1", "runtime"}},
        {"paused", false, [] { return Finished(false, true); }, LauncherState::Paused, L"", {"stop 1"}},
        {"failed",
         false,
         [] { return Finished(false, false, "Disk full."); },
         LauncherState::UpdateFailed,
         L"Disk full.",
         {"stop 1"}},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        Known(f, test::InstalledFrom(SampleRelease("b1"), false));
        // The second argument is the repair mode, and false asks for a plain update. Starting arms
        // timer 1 at 250 and queues the update task.
        ASSERT_TRUE(StartUpdate(f.app, f.effects, false)) << c.label;
        EXPECT_EQ(f.effects.Take(), (Events{"arm 1 250", "task update"})) << c.label;
        ASSERT_EQ(f.app.machine.state, LauncherState::Updating) << c.label;

        // What the update left on disk: the new build, or the files of the old one it kept.
        InstalledState onDisk = test::InstalledFrom(c.installedAfter ? f.app.release : SampleRelease("b1"), false);
        // The entry belongs to no release, with a made-up digest and a size of 1, so its presence
        // can only come from the saved file.
        onDisk.files.Set("Extra/partial.bin", {std::string(64, 'e'), 1});
        f.updater().SaveInstalledState(onDisk);
        OnUpdateFinished(f.app, f.effects, c.result());
        EXPECT_EQ(f.app.machine.state, c.expected) << c.label;
        EXPECT_EQ(f.app.machine.statusText, c.text) << c.label;
        EXPECT_EQ(f.effects.Take(), c.events) << c.label;
        EXPECT_TRUE(f.app.installed.files.Contains("Extra/partial.bin")) << c.label;
    }
}

TEST(Pause, ShowsAtOnceThenTheUpdateReportsPausedAndResumeRepeatsTheMode) {
    LauncherFixture f;
    Known(f, {});
    // This starts in repair mode, so the resume below can show that the mode is repeated.
    ASSERT_TRUE(StartUpdate(f.app, f.effects, true));
    const int repaints = f.effects.repaints;
    // Pausing only asks: the state remains Updating until the task reports cancelled, but one
    // repaint happens at once so the request is visible.
    RequestPause(f.app, f.effects);
    EXPECT_TRUE(f.app.machine.pauseRequested);
    EXPECT_TRUE(f.app.stopRequested.load());
    EXPECT_EQ(f.effects.repaints, repaints + 1);
    EXPECT_EQ(f.app.machine.state, LauncherState::Updating);

    OnUpdateFinished(f.app, f.effects, Finished(false, true));
    EXPECT_EQ(f.app.machine.state, LauncherState::Paused);
    EXPECT_FALSE(f.app.machine.pauseRequested);
    f.effects.Take();

    // Resume: a new update in the interrupted one's mode, with the stop flag and the speed reset.
    ASSERT_TRUE(StartUpdate(f.app, f.effects, f.app.machine.repairMode));
    EXPECT_TRUE(f.app.machine.repairMode);
    EXPECT_FALSE(f.app.stopRequested.load());
    EXPECT_EQ(f.app.progress.phase.load(), UpdatePhase::Verifying);
    EXPECT_EQ(f.effects.Take(), (Events{"arm 1 250", "task update"}));
}

// Known with an empty installation yields NotInstalled. A running game blocks the start, returns
// false and leaves only a message effect.
TEST(StartUpdate, WhileTheGameRunsOnlyTellsThePlayer) {
    LauncherFixture f;
    Known(f, {});
    f.effects.gameRunning = true;
    useEnglish = true;
    EXPECT_FALSE(StartUpdate(f.app, f.effects, false));
    EXPECT_EQ(f.effects.Take(), Events{"message The game is running. Close it before updating."});
    EXPECT_EQ(f.app.machine.state, LauncherState::NotInstalled);
}

// Each busy state is given a reason for every kind of start: an older build on disk, a pending
// repair request and an offered launcher newer than this one. Still, every start function returns
// false, and the handlers record no effect and keep the state.
TEST(BusyLauncher, RefusesEveryStartThatWouldRunASecondTask) {
    const LauncherState busy[] = {LauncherState::Checking, LauncherState::Updating, LauncherState::SelfUpdating,
                                  LauncherState::PreparingRuntime};
    for (LauncherState state : busy) {
        LauncherFixture f;
        Known(f, test::InstalledFrom(SampleRelease("b1"), false));
        f.app.machine.state = state;
        // A check in flight is marked only for Checking, matching what a real check sets.
        f.app.machine.releaseCheckRunning = state == LauncherState::Checking;
        f.app.machine.requestPending = true;
        f.app.release.launcher.launcherVersion = "9.0.0";
        f.WriteMeta(L"repair.request", "");
        // The state's number labels a failing iteration.
        const auto label = static_cast<int>(state);
        EXPECT_FALSE(StartUpdate(f.app, f.effects, false)) << label;
        EXPECT_FALSE(StartUpdate(f.app, f.effects, true)) << label;
        EXPECT_FALSE(StartReleaseCheck(f.app, f.effects)) << label;
        EXPECT_FALSE(StartSelfUpdate(f.app, f.effects)) << label;
        ProcessRequests(f.app, f.effects);
        OnActivate(f.app, f.effects);
        OnTimer(f.app, f.effects, TimerId::RequestRetry);
        EXPECT_TRUE(f.effects.Take().empty()) << label;
        EXPECT_EQ(f.app.machine.state, state) << label;
    }
}

// The fixture begins in Checking with no check running, so the first call starts the news and
// check tasks. The second call is refused while the first is pending, and a failed result allows a
// retry.
TEST(BusyLauncher, TheFirstCheckStartsFromTheInitialStateAndASecondWaitsForItsResult) {
    LauncherFixture f;
    ASSERT_EQ(f.app.machine.state, LauncherState::Checking);
    EXPECT_TRUE(StartReleaseCheck(f.app, f.effects));
    EXPECT_FALSE(StartReleaseCheck(f.app, f.effects));
    EXPECT_EQ(f.effects.Take(), (Events{"task news", "task check"}));
    auto failed = std::make_unique<ReleaseCheckResult>();
    failed->error = "offline";
    OnReleaseChecked(f.app, f.effects, std::move(failed));
    EXPECT_TRUE(StartReleaseCheck(f.app, f.effects)) << "Retry";
}

TEST(BusyLauncher, ARequestAndACommandQueuedBehindAnUpdateStartNothingUntilItEnds) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b1"), false));
    ASSERT_TRUE(StartUpdate(f.app, f.effects, false));
    f.effects.Take();

    // Another program asks for the full map, and the player clicks Repair, while the update runs.
    f.WriteMeta(L"request.json", "{\"groups\": [\"island\"]}");
    OnActivate(f.app, f.effects);
    EXPECT_TRUE(f.app.machine.requestPending);
    EXPECT_FALSE(StartUpdate(f.app, f.effects, true));
    EXPECT_TRUE(f.effects.Take().empty());
    EXPECT_FALSE(f.app.machine.repairMode);

    // The update ends with the release installed; the request now makes it incomplete: one more update.
    f.Install(f.app.release, test::InstalledFrom(f.app.release, false));
    OnUpdateFinished(f.app, f.effects, Finished(true));
    // Timer 1 is stopped and armed again because the merged request selects the full map. The
    // installation becomes incomplete, and a second update starts at once.
    EXPECT_EQ(f.effects.Take(), (Events{"stop 1", "arm 1 250", "task update"}));
    EXPECT_FALSE(f.app.machine.requestPending);
    EXPECT_TRUE(f.app.fullMapSelected);
    EXPECT_FALSE(f.MetaExists(L"request.json"));
}

// From Ready, a request on activation first runs a check, which also starts news. When the check
// returns the same release, the pending request turns it into a plain update instead of Ready.
TEST(Requests, AContentRequestMakesTheNextCheckUpdateAndStartsTheUpdate) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b2"), false));
    ASSERT_EQ(f.app.machine.state, LauncherState::Ready);

    f.WriteMeta(L"request.json", "{\"groups\": [\"island\"]}");
    OnActivate(f.app, f.effects);
    EXPECT_TRUE(f.app.machine.requestPending);
    EXPECT_EQ(f.app.machine.state, LauncherState::Checking);
    EXPECT_EQ(f.effects.Take(), (Events{"task news", "task check"}));

    auto checked = std::make_unique<ReleaseCheckResult>();
    checked->ok = true;
    checked->release = f.app.release;
    checked->installed = f.app.installed;
    OnReleaseChecked(f.app, f.effects, std::move(checked));
    EXPECT_EQ(f.app.machine.state, LauncherState::Updating);
    EXPECT_FALSE(f.app.machine.repairMode);
    EXPECT_FALSE(f.app.machine.requestPending);
    EXPECT_EQ(f.effects.Take(), (Events{"arm 1 250", "task update"}));
}

TEST(Requests, OnlyGroupsTheReleaseDefinesAreTakenFromARequest) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b2"), false));
    // Of the four names, only island survives the filter: a relative path, hd and an empty name
    // are dropped. The expected set shows hd is not one of SampleRelease's groups.
    f.WriteMeta(L"request.json", "{\"groups\": [\"island\", \"..\\\\..\\\\Windows\", \"hd\", \"\"]}");
    RefreshInstallState(f.app, f.effects);
    EXPECT_EQ(f.app.machine.state, LauncherState::UpdateAvailable);
    EXPECT_TRUE(f.app.fullMapSelected);
    EXPECT_EQ(f.updater().LoadSelectedGroups(), std::set<std::string>{"island"});

    // Naming nothing the release knows changes nothing and fails nothing.
    f.WriteMeta(L"request.json", "{\"groups\": [\"hd\"]}");
    RefreshInstallState(f.app, f.effects);
    EXPECT_EQ(f.app.machine.state, LauncherState::UpdateAvailable);
    EXPECT_FALSE(f.MetaExists(L"request.json"));
    EXPECT_EQ(f.updater().LoadSelectedGroups(), std::set<std::string>{"island"});
}

TEST(Requests, ARequestThatCannotBeMergedIsANoticeAndTheLauncherCarriesOn) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b2"), false));
    ASSERT_EQ(f.app.machine.state, LauncherState::Ready);
    f.WriteMeta(L"groups.json", "{\"groups\": []}");
    f.WriteMeta(L"request.json", "{\"groups\": [\"island\"]}");
    {
        // Held without delete sharing, groups.json cannot be replaced.
        const std::wstring groups = f.updater().MetadataDir() + L"\\groups.json";
        // The handle is opened without write or delete sharing, so groups.json cannot be replaced.
        // UniqueHandle closes it when the block ends, which lets the merge after the block
        // succeed.
        UniqueHandle holder(CreateFileW(groups.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(holder.valid());
        // The failed merge does not throw. fullMapSelected stays false, and the notice names the
        // file that could not be written.
        EXPECT_NO_THROW(ReloadFullMapFlag(f.app));
        EXPECT_FALSE(f.app.fullMapSelected);
        EXPECT_NE(f.app.requestNote.find(L"groups.json"), std::wstring::npos);

        EXPECT_NO_THROW(RefreshInstallState(f.app, f.effects));
        EXPECT_EQ(f.app.machine.state, LauncherState::UpdateAvailable);
        EXPECT_FALSE(f.app.requestNote.empty());
        // request.json is kept so the merge is tried again on a later refresh.
        EXPECT_TRUE(f.MetaExists(L"request.json"));
    }
    // Once the file can be written, the request is merged and the notice goes.
    RefreshInstallState(f.app, f.effects);
    EXPECT_TRUE(f.app.fullMapSelected);
    EXPECT_TRUE(f.app.requestNote.empty());
}

TEST(Requests, ARepairWaitsForTheGameThenRunsAndStartsTheGameAgain) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b2"), false));
    f.WriteMeta(L"repair.request", "");
    f.app.machine.requestPending = true;
    f.effects.gameRunning = true;

    // While the game runs, the repair only arms timer 3 at 500, and each retry tick arms it again.
    ProcessRequests(f.app, f.effects);
    EXPECT_EQ(f.effects.Take(), Events{"arm 3 500"});
    EXPECT_EQ(f.app.machine.state, LauncherState::Ready);
    OnTimer(f.app, f.effects, TimerId::RequestRetry);
    EXPECT_EQ(f.effects.Take(), Events{"arm 3 500"});

    f.effects.gameRunning = false;
    OnTimer(f.app, f.effects, TimerId::RequestRetry);
    // Once the game has closed, the retry timer is stopped and a repair update starts.
    // repairPending stays set until the update ends.
    EXPECT_EQ(f.effects.Take(), (Events{"stop 3", "arm 1 250", "task update"}));
    EXPECT_TRUE(f.app.machine.repairMode && f.app.machine.repairPending);
    EXPECT_FALSE(f.app.machine.requestPending);

    OnUpdateFinished(f.app, f.effects, Finished(true));
    // A successful repair restarts the game: the runtime step, then launch and minimize. The
    // request file is removed, and the flags and state are reset.
    EXPECT_EQ(f.effects.Take(), (Events{"stop 1", "runtime", "launch", "minimize"}));
    EXPECT_FALSE(f.MetaExists(L"repair.request"));
    EXPECT_FALSE(f.app.machine.repairPending || f.app.machine.offlineLaunch);
    EXPECT_EQ(f.app.machine.state, LauncherState::Ready);
}

TEST(Requests, ARepairThatNeedsTheRuntimeFirstLeavesTheGameStartToTheRuntimeStep) {
    LauncherFixture f;
    Known(f, test::InstalledFrom(SampleRelease("b2"), false));
    f.app.machine.repairPending = true;
    f.app.machine.offlineLaunch = true;
    ProcessRequests(f.app, f.effects);
    f.effects.Take();
    // runtimeStarts makes the runtime step report that it queued a task, so the launch is left to
    // that task.
    f.effects.runtimeStarts = true;
    OnUpdateFinished(f.app, f.effects, Finished(true));
    // The "task runtime" event takes the place of "launch" and "minimize", and offlineLaunch is
    // cleared.
    EXPECT_EQ(f.effects.Take(), (Events{"stop 1", "runtime", "task runtime"}));
    EXPECT_FALSE(f.app.machine.offlineLaunch);
}

TEST(Timers, ProgressSamplesTheSpeedWhileUpdatingAndTheNewsTimerRefreshes) {
    LauncherFixture f;
    Known(f, {});
    ASSERT_TRUE(StartUpdate(f.app, f.effects, false));
    f.effects.Take();
    f.app.progress.phase = UpdatePhase::Downloading;
    // The ticks are 250 ms apart and bytesDone grows by 4096 bytes per millisecond. For example,
    // 250 ms gives 1,024,000 bytes, so the sampled speed is 4,096,000 bytes per second.
    const std::uint64_t ticks[] = {1000, 1250, 1500, 1750, 2000};
    for (std::uint64_t tick : ticks) {
        f.effects.now = tick;
        f.app.progress.bytesDone = (tick - 1000) * 4096;  // 4 MiB per second
        OnTimer(f.app, f.effects, TimerId::Progress);
    }
    EXPECT_DOUBLE_EQ(f.app.speed.bytesPerSecond(), 4096.0 * 1000);
    const int repaints = f.effects.repaints;

    // The Progress timer repaints only in busy states: nothing in Ready, and once in SelfUpdating.
    f.app.machine.state = LauncherState::Ready;
    OnTimer(f.app, f.effects, TimerId::Progress);
    EXPECT_EQ(f.effects.repaints, repaints);
    f.app.machine.state = LauncherState::SelfUpdating;
    OnTimer(f.app, f.effects, TimerId::Progress);
    EXPECT_EQ(f.effects.repaints, repaints + 1);

    // The news timer only queues a news task and leaves the state alone.
    OnTimer(f.app, f.effects, TimerId::News);
    EXPECT_EQ(f.effects.Take(), Events{"task news"});
    EXPECT_EQ(f.app.machine.state, LauncherState::SelfUpdating);
}

TEST(NewsLoaded, ARefreshReplacesTheListAndAFailureKeepsIt) {
    LauncherFixture f;
    auto failed = std::make_unique<NewsResult>();
    // Even a failed load marks the news as loaded, so the list is shown as empty.
    OnNewsLoaded(f.app, f.effects, std::move(failed));
    EXPECT_TRUE(f.app.newsLoaded);
    EXPECT_TRUE(f.app.news.empty());

    auto loaded = std::make_unique<NewsResult>();
    loaded->ok = true;
    loaded->items = {{"2026-12-01", "标题", "Title", "", ""}};
    OnNewsLoaded(f.app, f.effects, std::move(loaded));
    ASSERT_EQ(f.app.news.size(), 1u);

    // A result without ok keeps the earlier list. Each of the three calls repaints once.
    OnNewsLoaded(f.app, f.effects, std::make_unique<NewsResult>());
    ASSERT_EQ(f.app.news.size(), 1u);
    EXPECT_EQ(f.app.news[0].titleEn, "Title");
    EXPECT_EQ(f.effects.repaints, 3);
}

}  // namespace
}  // namespace vk
