#include "commands.h"

#include <stdexcept>

#include "console.h"
#include "engine/install_decision.h"
#include "engine/installation_read.h"
#include "engine/release_sizes.h"
#include "engine/verify.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "platform/game_process.h"
#include "progress_line.h"

namespace vk::headless {

namespace {

std::string Size(std::uint64_t bytes) {
    return WideToUtf8(FormatSize(bytes)) + " (" + std::to_string(bytes) + " bytes)";
}

const char* VerdictWord(InstallVerdict verdict) {
    switch (verdict) {
        case InstallVerdict::LauncherTooOld: return "launcher-too-old";
        case InstallVerdict::NotInstalled: return "not-installed";
        case InstallVerdict::UpdateAvailable: return "update-available";
        case InstallVerdict::Ready: return "ready";
    }
    return "";
}

bool HasMirrors(const Updater& updater) { return updater.BaseUrls().size() > 1; }

// With mirrors, which server's manifest was taken.
void PrintManifestServer(const Updater& updater, const RemoteRelease& release) {
    if (HasMirrors(updater))
        WriteOut(Localized("Release information from ", "版本信息来自 ") + release.servedBy + "\n");
}

// With mirrors, the servers that delivered the download, in their order.
void PrintDownloadServers(const Updater& updater, const UpdateProgress& progress) {
    if (!HasMirrors(updater)) return;
    const std::vector<std::string> bases = updater.BaseUrls();
    std::string servers;
    for (std::size_t i = 0; i < bases.size() && i < 32; ++i) {
        if (progress.mirrorsServed & (1u << i)) servers += (servers.empty() ? "" : ", ") + bases[i];
    }
    if (servers.empty()) servers = Localized("none (nothing to download)", "无（无需下载）");
    WriteOut(Localized("Downloaded from ", "下载来源：") + servers + "\n");
}

// What a normal update would fetch. (A repair may find more by reading the files.)
void PrintDownloadPlan(const Updater& updater, const RemoteRelease& release, const InstalledState& installed) {
    const DownloadPlan plan = updater.PlanDownload(release, installed);
    WriteOut("download: " + std::to_string(plan.files) + " files, " + Size(plan.bytes) + "\n");
    const DeltaEstimate delta = updater.PlanDeltas(release, installed);
    if (delta.files == 0) return;
    WriteOut("delta: " + std::to_string(delta.files) +
             " of these files rebuilt from the installed copies: " + Size(delta.fetchBytes) +
             " fetched (chunk indexes included) in place of " + Size(delta.wholeBytes) + " as whole files\n");
}

int Check(const Updater& updater) {
    const RemoteRelease release = updater.FetchRelease();
    const InstalledState installed = updater.LoadInstalledState();
    WriteOut("build: " + release.buildId + "\n");
    WriteOut("version: " + release.projectVersion + "\n");
    // Old stores name neither; a publication time that stays old may mean a frozen server.
    WriteOut("sequence: " + (release.sequence ? std::to_string(*release.sequence) : std::string("none")) + "\n");
    WriteOut("published: " + (release.published.empty() ? std::string("unknown") : release.published) + "\n");
    // Past it the manifest is refused; a server that stops refreshing the channel shows here first.
    WriteOut("expires: " + (release.expires.empty() ? std::string("never") : release.expires) + "\n");
    WriteOut("total: " + Size(release.totalSize) + "\n");
    PrintDownloadPlan(updater, release, installed);
    PrintManifestServer(updater, release);
    WriteOut(std::string("state: ") + VerdictWord(DecideInstallState(updater, release, installed)) + "\n");
    return kDone;
}

int RunUpdate(const Options& options, const Updater& updater, bool repair) {
    if (IsGameRunning()) {
        throw std::runtime_error(GameRunningMessage());
    }
    // The installation is read while the release is fetched: both take a while for a large game.
    InstallationAhead installation(updater);
    const RemoteRelease release = updater.FetchRelease();
    if (NeedsNewerLauncher(release)) {
        throw std::runtime_error(NewerLauncherNeededMessage());
    }
    for (const std::string& group : options.select) updater.SelectGroup(group);
    UpdateProgress progress;
    {
        std::unique_ptr<ProgressPrinter> printer;
        if (!options.quiet) printer = std::make_unique<ProgressPrinter>(progress);
        updater.Update(release, repair, progress, stopRequested, &installation);
    }
    PrintManifestServer(updater, release);
    PrintDownloadServers(updater, progress);
    if (repair) updater.ClearRepairRequest();
    return kDone;
}

// Silent when the game may start.
int Verify(const Updater& updater) {
    const RemoteRelease release = updater.FetchRelease();
    UpdateProgress progress;
    const std::string problem = updater.VerifyForLaunch(release, progress, stopRequested);
    if (problem.empty()) return kDone;
    WriteErr(GameFileProblemMessage(problem) + "\n");
    return kProblemFound;
}

int Status(const Updater& updater) {
    const InstalledState installed = updater.LoadInstalledState();
    std::string groups;
    for (const std::string& group : updater.LoadSelectedGroups()) groups += (groups.empty() ? "" : ", ") + group;
    WriteOut("build: " +
             (!HasInstallation(installed) ? std::string("not installed")
              : installed.buildId.empty() ? "unfinished"
                                          : installed.buildId) +
             "\n");
    WriteOut("files: " + std::to_string(installed.files.size()) + "\n");
    WriteOut("size: " + Size(InstalledBytes(installed)) + "\n");
    WriteOut("groups: " + groups + "\n");
    return kDone;
}

}  // namespace

int RunCommand(const Options& options, const Updater& updater) {
    if (options.command == "check") return Check(updater);
    if (options.command == "update") return RunUpdate(options, updater, false);
    if (options.command == "repair") return RunUpdate(options, updater, true);
    if (options.command == "verify") return Verify(updater);
    return Status(updater);
}

}  // namespace vk::headless
