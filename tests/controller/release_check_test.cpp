// What the launcher decides when a release check reports back.
#include <gtest/gtest.h>

#include "controller/commands.h"
#include "controller/handlers.h"
#include "controller/launcher_view_of.h"
#include "controller/play.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "recording_effects.h"
#include "ui/commands.h"

namespace vk {
namespace {

using test::LauncherFixture;
using test::SampleRelease;

// Builds the result of a check that reached the server: only ok, release and installed are set,
// and the handler takes ownership of the pointer.
std::unique_ptr<ReleaseCheckResult> Checked(const RemoteRelease& release, const InstalledState& installed) {
    auto result = std::make_unique<ReleaseCheckResult>();
    result->ok = true;
    result->release = release;
    result->installed = installed;
    return result;
}

// Builds a failed check that carries nothing but the error text; ok keeps the type's default,
// which the tests read as a failure.
std::unique_ptr<ReleaseCheckResult> CheckFailedWith(const std::string& error) {
    auto result = std::make_unique<ReleaseCheckResult>();
    result->error = error;
    return result;
}

TEST(ReleaseChecked, DecidesTheStateFromTheReleaseAndTheInstallation) {
    // ReleaseWithoutExecutable records b2 as installed but skips f.Install, so the record alone
    // must not make the launcher Ready.
    enum class Disk { Nothing, OtherBuild, Release, ReleaseWithoutExecutable };
    struct Case {
        const char* label;
        Disk disk;
        std::string minLauncher;
        std::string offeredLauncher;
        bool selfUpdateEnabled;
        LauncherState expected;
        std::vector<std::string> events;
    };
    // The events list what the recording effects saw. A self-update arms timer 1 at 100 before
    // queuing its task, and every other case records no effects.
    const Case cases[] = {
        {"nothing installed", Disk::Nothing, "2.0.0", "", true, LauncherState::NotInstalled, {}},
        {"another build", Disk::OtherBuild, "2.0.0", "", true, LauncherState::UpdateAvailable, {}},
        {"this build", Disk::Release, "2.4.0", "", true, LauncherState::Ready, {}},
        {"executable deleted", Disk::ReleaseWithoutExecutable, "2.0.0", "", true, LauncherState::UpdateAvailable, {}},
        {"older offer", Disk::Release, "2.0.0", "2.3.9", true, LauncherState::Ready, {}},
        {"launcher too old", Disk::Release, "2.5.0", "", true, LauncherState::LauncherTooOld, {}},
        {"too old, self-update off", Disk::Release, "2.5.0", "2.5.0", false, LauncherState::LauncherTooOld, {}},
        {"newer offer",
         Disk::Release,
         "2.0.0",
         "2.5.0",
         true,
         LauncherState::SelfUpdating,
         {"arm 1 100", "task self-update"}},
        {"too old with an offer",
         Disk::Nothing,
         "2.5.0",
         "2.5.0",
         true,
         LauncherState::SelfUpdating,
         {"arm 1 100", "task self-update"}},
    };
    // The status text compared below is the English one.
    useEnglish = true;
    for (const Case& c : cases) {
        LauncherFixture f;
        f.app.settings.selfUpdateEnabled = c.selfUpdateEnabled;
        RemoteRelease release = SampleRelease("b2");
        release.minLauncherVersion = c.minLauncher;
        release.launcher.launcherVersion = c.offeredLauncher;
        InstalledState installed;
        // A record of b1 against the offered b2 is a different build, so the expected state is
        // UpdateAvailable.
        if (c.disk == Disk::OtherBuild) installed = test::InstalledFrom(SampleRelease("b1"), false);
        if (c.disk == Disk::Release || c.disk == Disk::ReleaseWithoutExecutable) {
            installed = test::InstalledFrom(release, false);
        }
        // Only here are the release's files put on the fixture's disk, which is what separates
        // Release from ReleaseWithoutExecutable.
        if (c.disk == Disk::Release) f.Install(release, installed);

        OnReleaseChecked(f.app, f.effects, Checked(release, installed));
        EXPECT_EQ(f.app.machine.state, c.expected) << c.label;
        EXPECT_EQ(f.effects.Take(), c.events) << c.label;
        // Every case reports a successful check, so whatever state follows, the release is known,
        // the server counts as online and b2 is stored.
        EXPECT_TRUE(f.app.releaseKnown && f.app.serverOnline) << c.label;
        EXPECT_EQ(f.app.release.buildId, "b2") << c.label;
        // Only LauncherTooOld sets a status text, and every other state leaves it empty.
        const std::wstring tooOldText =
            c.expected == LauncherState::LauncherTooOld ? L"Please download the new launcher." : L"";
        EXPECT_EQ(f.app.machine.statusText, tooOldText) << c.label;
        // Facts for other programs are published whenever the state is decided.
        EXPECT_EQ(f.MetaExists(L"launcher.path"), c.expected != LauncherState::SelfUpdating) << c.label;
    }
}

// A host is named only when mirrors are configured and a server is online. servedBy is reduced to
// host and port, without the scheme or path.
TEST(ReleaseChecked, WithMirrorsTheFooterNamesTheServerWhoseReleaseWasTaken) {
    LauncherFixture f;
    f.app.updater.baseUrl = "https://updates.example.com/velkar";
    RemoteRelease release = SampleRelease("b1");
    release.servedBy = "https://cdn2.example.com:8443/velkar";
    OnReleaseChecked(f.app, f.effects, Checked(release, InstalledState{}));
    EXPECT_EQ(ViewOf(f.app, 0).serverHost, L"") << "one server: the footer reads as it always did";
    // ViewOf reads the app each time it is called, so adding a mirror after the check is enough to
    // change the footer.
    f.app.updater.mirrors = {"https://cdn2.example.com:8443/velkar"};
    EXPECT_EQ(ViewOf(f.app, 0).serverHost, L"cdn2.example.com:8443");
    // A failed check clears serverOnline, and with it the host in the footer.
    OnReleaseChecked(f.app, f.effects, CheckFailedWith("Could not get update info: HTTP 503"));
    EXPECT_EQ(ViewOf(f.app, 0).serverHost, L"") << "no server online names none";
}

TEST(ReleaseChecked, AFailedCheckKeepsTheKnownReleaseAndInstallation) {
    LauncherFixture f;
    const RemoteRelease release = SampleRelease("b1");
    const InstalledState installed = test::InstalledFrom(release, false);
    f.Install(release, installed);
    OnReleaseChecked(f.app, f.effects, Checked(release, installed));
    ASSERT_EQ(f.app.machine.state, LauncherState::Ready);

    // This mimics a recheck that is in flight when a failure arrives.
    f.app.machine.state = LauncherState::Checking;
    OnReleaseChecked(f.app, f.effects, CheckFailedWith("Could not get update info: HTTP 503"));
    EXPECT_EQ(f.app.machine.state, LauncherState::CheckFailed);
    EXPECT_EQ(f.app.machine.statusText, L"Could not get update info: HTTP 503");
    EXPECT_FALSE(f.app.serverOnline);
    // Among the fields checked, the failure changes only the state, the status text and
    // serverOnline; the b1 release and installation stay known.
    EXPECT_TRUE(f.app.releaseKnown);
    EXPECT_EQ(f.app.release.buildId, "b1");
    EXPECT_EQ(f.app.installed.buildId, "b1");
}

// Unlike CheckFailedWith, it keeps the release and installation the check read. This lets the
// handler compare the expired manifest's build with the installed one.
std::unique_ptr<ReleaseCheckResult> ExpiredCheck(const RemoteRelease& release, const InstalledState& installed) {
    auto result = CheckFailedWith("The update information has expired. Try again later.");
    result->expired = true;
    result->release = release;
    result->installed = installed;
    return result;
}

TEST(ReleaseChecked, AnExpiredManifestOfTheInstalledBuildLeavesOnlyTheOfflineStart) {
    useEnglish = true;
    LauncherFixture f;
    const RemoteRelease release = SampleRelease("b1");
    const InstalledState installed = test::InstalledFrom(release, false);
    f.Install(release, installed);
    OnReleaseChecked(f.app, f.effects, ExpiredCheck(release, installed));
    EXPECT_EQ(f.app.machine.state, LauncherState::CheckFailed);
    EXPECT_EQ(f.app.machine.statusText, L"The update information has expired. Try again later.");
    // Nothing is updated from it: no repair, and the full map is selected for later, not fetched.
    EXPECT_FALSE(f.app.releaseKnown);
    // Neither command produces an effect. Full map only sets fullMapSelected, and the state stays
    // CheckFailed.
    for (const int command : {CmdRepair, CmdFullMap}) RunCommand(f.app, f.effects, command);
    EXPECT_TRUE(f.effects.Take().empty());
    EXPECT_EQ(f.app.machine.state, LauncherState::CheckFailed);
    EXPECT_TRUE(f.app.fullMapSelected);

    // The game starts offline with the release's command line, and the runtime step comes back to the refusal.
    RunCommand(f.app, f.effects, CmdPlayOffline);
    EXPECT_TRUE(f.app.machine.offlineLaunch);
    // The offline start prepares the runtime, launches the game and minimizes the launcher, in
    // that order.
    EXPECT_EQ(f.effects.Take(), (std::vector<std::string>{"runtime", "launch", "minimize"}));
    // releaseKnown is false, yet the expired manifest's launch path is what the game is started
    // with.
    EXPECT_EQ(f.app.release.launchPath, release.launchPath);
    // This simulates the runtime step ending with the runtime installed; the handler falls back to
    // the expired refusal instead of Ready.
    f.app.machine.state = LauncherState::PreparingRuntime;
    auto finished = std::make_unique<RuntimeFinished>();
    finished->outcome.kind = RuntimeInstalled;
    OnRuntimeFinished(f.app, f.effects, std::move(finished));
    EXPECT_EQ(f.app.machine.state, LauncherState::CheckFailed);
    EXPECT_EQ(f.app.machine.statusText, L"The update information has expired. Try again later.");

    // A fresh manifest ends it; the full map selected meanwhile is now to be fetched.
    OnReleaseChecked(f.app, f.effects, Checked(release, installed));
    EXPECT_EQ(f.app.machine.state, LauncherState::UpdateAvailable);
    EXPECT_FALSE(f.app.offlineOnly);
}

// The expired manifest names b2 while b1 is installed, so no offline start is offered. Play
// offline records no effect, and b2 never replaces the stored release.
TEST(ReleaseChecked, AnExpiredManifestOfAnotherBuildStartsNothing) {
    LauncherFixture f;
    const InstalledState installed = test::InstalledFrom(SampleRelease("b1"), false);
    f.Install(SampleRelease("b1"), installed);
    OnReleaseChecked(f.app, f.effects, ExpiredCheck(SampleRelease("b2"), installed));
    EXPECT_EQ(f.app.machine.state, LauncherState::CheckFailed);
    EXPECT_FALSE(f.app.offlineOnly);
    RunCommand(f.app, f.effects, CmdPlayOffline);
    EXPECT_TRUE(f.effects.Take().empty());
    EXPECT_NE(f.app.release.buildId, "b2");
}

// The digest recorded as shown is the release's bannerSha256; the banner bytes themselves are not
// hashed. A rejected image leaves the recorded digest unchanged, so the old banner stays and the
// next check offers the new one again. Empty bytes neither show anything nor record a digest.
TEST(ReleaseChecked, ShowsANewBannerOnceAndKeepsTheOldOneWhenTheNewCannotBeShown) {
    struct Case {
        const char* label;
        std::string shownBefore;
        std::string banner;
        bool accepted;
        std::vector<std::string> events;
        std::string shownAfter;
    };
    const std::string digest(64, 'c');
    const Case cases[] = {
        {"new banner", "", "picture", true, {"image picture"}, digest},
        {"same banner again", digest, "picture", true, {}, digest},
        {"no banner bytes", "", "", true, {}, ""},
        {"undecodable", "", "garbage", false, {"image garbage"}, ""},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        f.app.loadedBannerSha256 = c.shownBefore;
        // imageAccepted decides whether the recording effects report the image as displayed.
        f.effects.imageAccepted = c.accepted;
        RemoteRelease release = SampleRelease("b1");
        release.launcher.bannerSha256 = digest;
        auto result = Checked(release, {});
        result->banner = c.banner;
        OnReleaseChecked(f.app, f.effects, std::move(result));
        EXPECT_EQ(f.effects.Take(), c.events) << c.label;
        EXPECT_EQ(f.app.loadedBannerSha256, c.shownAfter) << c.label;
    }
}

// An offer of 2.5.0 moves the launcher to SelfUpdating. After the failure, the minimum version
// decides the state: with 2.5.0 the state is LauncherTooOld and the status text shows the
// self-update's error; with 2.0.0 and nothing installed the state is NotInstalled and the text is
// empty.
TEST(SelfUpdateFinished, AFailureIsRememberedAndDecidesTheStateWithoutRetrying) {
    struct Case {
        const char* label;
        std::string minLauncher;
        LauncherState expected;
        std::wstring text;
    };
    const Case cases[] = {
        {"release needs the new launcher", "2.5.0", LauncherState::LauncherTooOld, L"Disk full."},
        {"release works with this launcher", "2.0.0", LauncherState::NotInstalled, L""},
    };
    for (const Case& c : cases) {
        LauncherFixture f;
        RemoteRelease release = SampleRelease("b1");
        release.minLauncherVersion = c.minLauncher;
        release.launcher.launcherVersion = "2.5.0";
        OnReleaseChecked(f.app, f.effects, Checked(release, {}));
        ASSERT_EQ(f.app.machine.state, LauncherState::SelfUpdating) << c.label;
        // The arm and task events of the first check are discarded, so only the failure's events
        // are compared.
        f.effects.Take();

        auto failed = std::make_unique<SelfUpdateResult>();
        failed->error = L"Disk full.";
        OnSelfUpdateFinished(f.app, f.effects, std::move(failed));
        // The failure stops timer 1, the one the check armed at 100, and queues nothing.
        EXPECT_EQ(f.effects.Take(), std::vector<std::string>{"stop 1"}) << c.label;
        EXPECT_EQ(f.app.machine.state, c.expected) << c.label;
        EXPECT_EQ(f.app.machine.statusText, c.text) << c.label;
        EXPECT_TRUE(f.app.selfUpdateFailed) << c.label;
        EXPECT_EQ(f.app.selfUpdateError, L"Disk full.") << c.label;

        // The next check offers the same launcher: no second attempt in this run.
        f.app.machine.state = LauncherState::Checking;
        // The same offer comes back, but selfUpdateFailed blocks a second attempt: there is no
        // timer and no task, and the state is reached directly.
        OnReleaseChecked(f.app, f.effects, Checked(release, {}));
        EXPECT_EQ(f.app.machine.state, c.expected) << c.label;
        EXPECT_TRUE(f.effects.Take().empty()) << c.label;
    }
}

TEST(SelfUpdateFinished, SuccessEndsThisLauncher) {
    LauncherFixture f;
    f.app.machine.state = LauncherState::SelfUpdating;
    auto done = std::make_unique<SelfUpdateResult>();
    done->ok = true;
    OnSelfUpdateFinished(f.app, f.effects, std::move(done));
    // Success stops timer 1 and then destroys the launcher's window, leaving selfUpdateFailed
    // unset.
    EXPECT_EQ(f.effects.Take(), (std::vector<std::string>{"stop 1", "destroy"}));
    EXPECT_FALSE(f.app.selfUpdateFailed);
}

}  // namespace
}  // namespace vk
