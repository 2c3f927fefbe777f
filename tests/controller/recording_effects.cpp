/*
 * Stands in for the controller's effects in tests. Each call appends a readable line to events and
 * stores what it was given: tasks, armed timers, the launch command line. It then returns whatever
 * the test set beforehand. A test can set duringModal to make something happen while a message or
 * folder picker is open; it fires once. Take hands over the events gathered so far and clears
 * them. The free helpers build a two-file sample release and its installed state, and
 * LauncherFixture points every updater folder into a temporary directory and can seed installed
 * state and metadata files.
 */
#include "recording_effects.h"

#include <stdexcept>

#include "engine/install_decision.h"
#include "infra/files.h"
#include "infra/paths.h"
#include "infra/text.h"

namespace vk::test {

namespace {

// A value outside the listed kinds falls through the switch to "task ?".
const char* TaskName(TaskKind kind) {
    switch (kind) {
        case TaskKind::NewsRefresh: return "task news";
        case TaskKind::ReleaseCheck: return "task check";
        case TaskKind::Update: return "task update";
        case TaskKind::SelfUpdate: return "task self-update";
        case TaskKind::LaunchVerify: return "task verify";
        case TaskKind::RuntimeInstall: return "task runtime";
    }
    return "task ?";
}

}  // namespace

void RecordingEffects::StartTask(Task task) {
    events.push_back(TaskName(task.kind));
    tasks.push_back(std::move(task));
}

// Keyed by timer id, so arming the same timer again replaces its interval. The event reads "arm
// <id> <ms>".
void RecordingEffects::ArmTimer(TimerId id, unsigned milliseconds) {
    armedTimers[id] = milliseconds;
    events.push_back("arm " + std::to_string(static_cast<int>(id)) + " " + std::to_string(milliseconds));
}

// The stop is recorded even for a timer that was never armed; the erase then does nothing.
void RecordingEffects::StopTimer(TimerId id) {
    armedTimers.erase(id);
    events.push_back("stop " + std::to_string(static_cast<int>(id)));
}

int RecordingEffects::ShowMessage(const std::wstring& text, unsigned) {
    events.push_back("message " + WideToUtf8(text));
    // std::exchange clears the callback before calling it, so it fires at most once, even if it
    // opens another modal.
    if (auto arriving = std::exchange(duringModal, nullptr)) arriving();
    return answer;
}

std::wstring RecordingEffects::PickFolder(const std::wstring& title) {
    events.push_back("picker " + WideToUtf8(title));
    if (auto arriving = std::exchange(duringModal, nullptr)) arriving();
    return pickedFolder;
}

unsigned long RecordingEffects::StartGame(const std::wstring&, const std::wstring& commandLine, const std::wstring&) {
    events.push_back("launch");
    launchedCommandLine = commandLine;
    return launchError;
}

bool RecordingEffects::SetBackgroundImage(const std::string& bytes) {
    events.push_back("image " + bytes);
    return imageAccepted;
}

RuntimeHost RecordingEffects::RuntimeHostFor(const RemoteRelease&, const std::wstring&, const std::wstring&) {
    events.push_back("runtime");
    // With runtimeStarts set, the returned host reports no app-local runtime; otherwise it reports
    // one.
    return HostFinding(!runtimeStarts);
}

// The installer version is fixed, and appLocal copies it only when the runtime is present,
// otherwise keeping its default. VerifyInstaller always succeeds. RunInstaller returns false
// without writing its two outputs.
RuntimeHost HostFinding(bool runtimePresent) {
    RuntimeHost host;
    host.GetFacts = [runtimePresent] {
        RuntimeFacts facts;
        facts.installer = {14, 44, 35211, 0};
        if (runtimePresent) facts.appLocal = facts.installer;
        return facts;
    };
    host.VerifyInstaller = [] { return true; };
    host.RunInstaller = [](std::uint32_t&, std::uint32_t&) { return false; };
    return host;
}

// Each call returns only the events since the previous call, because the list is left empty.
std::vector<std::string> RecordingEffects::Take() { return std::exchange(events, {}); }

// The executable's hash text ends with the build id, so two sample builds differ in that file. The
// 8-byte pak is in the "island" group, and totalSize is 12 = 4 + 8.
RemoteRelease SampleRelease(const std::string& buildId) {
    RemoteRelease release;
    release.buildId = buildId;
    release.projectVersion = "1.0." + buildId;
    release.minLauncherVersion = "2.0.0";
    release.launchPath = "Bin/Game.exe";
    release.files = {{"Bin/Game.exe", 4, std::string(64, 'a') + buildId, "", {}},
                     {"Paks/Island/island.pak", 8, std::string(64, 'b'), "island", {}}};
    release.totalSize = 12;
    return release;
}

InstalledState InstalledFrom(const RemoteRelease& release, bool withFullMap) {
    InstalledState installed;
    installed.buildId = release.buildId;
    for (const ReleaseFile& file : release.files) {
        // Files without a group are always recorded, and grouped ones only with the full map.
        // SampleRelease with false yields only Bin/Game.exe.
        if (file.group.empty() || withFullMap) installed.files.Set(file.path, {file.sha256, file.size});
    }
    return installed;
}

// Every folder lies under the temporary directory. Only the install folder is created here; the
// others are left for the code under test.
LauncherFixture::LauncherFixture() {
    app.settings.settingsFile = dir / L"profile\\settings.cfg";
    app.updater.baseUrl = "https://127.0.0.1:9/unreachable";
    app.updater.channel = "test";
    app.updater.installDir = dir / L"game";
    app.updater.gameUserDir = dir / L"user";
    app.updater.cacheDir = dir / L"cache";
    CreateDirectories(app.updater.installDir);
}

// A file named "profile" where the settings folder should be makes saving throw, like the blocked
// folder in the SaveSettings test.
void LauncherFixture::BlockSettings() const { WriteTestFile(dir / L"profile", "not a folder"); }

std::string LauncherFixture::SettingsFileText() const { return ReadWholeFile(app.settings.settingsFile); }

void LauncherFixture::WriteMeta(const std::wstring& name, const std::string& text) const {
    WriteTestFile(JoinPath(updater().MetadataDir(), name), text);
}

bool LauncherFixture::MetaExists(const std::wstring& name) const {
    return IsRegularFile(JoinPath(updater().MetadataDir(), name));
}

// Writes the installed state, then a placeholder at the executable path that GameExecutablePath
// derives from the release's launchPath.
void LauncherFixture::Install(const RemoteRelease& release, const InstalledState& installed) const {
    updater().SaveInstalledState(installed);
    WriteTestFile(GameExecutablePath(app.updater.installDir, release.launchPath), "game");
}

}  // namespace vk::test
