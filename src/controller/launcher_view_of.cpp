/*
 * Fills the frame's LauncherView from the launcher record just before a paint. ViewOf copies the
 * facts out of AppState, taking one snapshot of the progress the workers share, and asks MayRun
 * about every command so the painter greys out buttons that would do nothing. PresentState then
 * maps the state to texts, the primary button and display flags. Its detail line reads the sizes,
 * progress and version already in the view, so it runs after those are filled. Each state switch
 * covers all eleven states, and the trailing returns only serve values outside the enum.
 */
#include "controller/launcher_view_of.h"

#include <cwchar>
#include <utility>

#include "engine/mirror_set.h"
#include "engine/release_sizes.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "ui/commands.h"
#include "ui/progress_text.h"

namespace vk {

namespace {

constexpr wchar_t kGlyphRefresh = 0xE72C;
constexpr wchar_t kGlyphDownload = 0xE896;
constexpr wchar_t kGlyphPlay = 0xF5B0;
constexpr wchar_t kGlyphPause = 0xE769;

// Rounds the completed fraction to a whole percent, with "%%" printing the sign: a fraction of
// 0.456 gives "46%".
std::wstring Percentage(const ProgressNumbers& progress) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%.0f%%", static_cast<double>(ProgressFraction(progress)) * 100.0);
    return buffer;
}

// While Updating, a pending pause request replaces the phase label at once, so the title answers
// the click before the worker has stopped. Otherwise the title names the current progress phase.
std::wstring TitleOf(const LauncherView& view, LauncherState state, bool pauseRequested) {
    switch (state) {
        case LauncherState::Checking: return Localized(L"Checking for updates", L"正在检查更新");
        case LauncherState::CheckFailed: return Localized(L"No version info", L"无法获取版本信息");
        case LauncherState::NotInstalled: return Localized(L"Not installed", L"尚未安装");
        case LauncherState::UpdateAvailable: return Localized(L"Update available", L"有新版本");
        case LauncherState::Ready: return Localized(L"Up to date", L"已是最新版本");
        case LauncherState::Updating:
            if (pauseRequested) return Localized(L"Pausing", L"正在暂停");
            return PhaseLabel(view.progress.phase);
        case LauncherState::Paused: return Localized(L"Paused", L"已暂停");
        case LauncherState::UpdateFailed: return Localized(L"Update failed", L"更新失败");
        case LauncherState::LauncherTooOld: return Localized(L"Launcher too old", L"启动器版本过旧");
        case LauncherState::SelfUpdating: return Localized(L"Updating the launcher", L"正在更新启动器");
        case LauncherState::PreparingRuntime: return Localized(L"Installing the runtime", L"正在安装运行库");
    }
    return {};
}

struct PrimaryFace {
    std::wstring label;
    wchar_t glyph = 0;
};

// Every state gets a label and a glyph, and the two waiting states share one face. A pending pause
// keeps the pause glyph and changes only the label.
PrimaryFace PrimaryFaceOf(LauncherState state, bool pauseRequested) {
    switch (state) {
        case LauncherState::Checking: return {Localized(L"Checking", L"检查中"), kGlyphRefresh};
        case LauncherState::CheckFailed: return {Localized(L"Retry", L"重试"), kGlyphRefresh};
        case LauncherState::NotInstalled: return {Localized(L"Download", L"下载游戏"), kGlyphDownload};
        case LauncherState::UpdateAvailable: return {Localized(L"Update", L"更新"), kGlyphDownload};
        case LauncherState::Ready: return {Localized(L"Play", L"启动游戏"), kGlyphPlay};
        case LauncherState::Updating:
            if (pauseRequested) return {Localized(L"Pausing", L"正在暂停"), kGlyphPause};
            return {Localized(L"Pause", L"暂停"), kGlyphPause};
        case LauncherState::Paused: return {Localized(L"Resume", L"继续"), kGlyphPlay};
        case LauncherState::UpdateFailed: return {Localized(L"Retry", L"重试"), kGlyphRefresh};
        case LauncherState::LauncherTooOld: return {Localized(L"Cannot update", L"无法更新"), kGlyphRefresh};
        case LauncherState::SelfUpdating:
        case LauncherState::PreparingRuntime: return {Localized(L"Please wait", L"请稍候"), kGlyphRefresh};
    }
    return {};
}

// Bytes a fresh install downloads: the release without the full map unless it is selected.
std::uint64_t InstallDownloadSize(const LauncherView& view) {
    // The optional full map is subtracted only when the release is known and the group is not
    // selected. Example: a 10 GiB release whose full map is 3 GiB shows 7 GiB until the player
    // selects the map, then 10 GiB.
    const std::uint64_t fullMap = view.releaseKnown && !view.fullMapSelected ? view.fullMapSize : 0;
    return view.releaseTotalSize - fullMap;
}

std::wstring DetailOf(const LauncherView& view, LauncherState state) {
    switch (state) {
        case LauncherState::Checking:
            return Localized(L"Contacting the update server\u2026", L"正在连接更新服务器\u2026");
        case LauncherState::CheckFailed:
        case LauncherState::UpdateFailed: return Localized(L"See the message above", L"详情见上方提示");
        case LauncherState::NotInstalled: {
            const std::wstring size = FormatSize(InstallDownloadSize(view));
            // This is built by hand instead of with Localized because the size sits at the end in
            // English and at the start in Chinese.
            return useEnglish ? size + L" total" : L"共 " + size;
        }
        case LauncherState::UpdateAvailable:
            return Localized(L"Only changed files are downloaded", L"只下载变化的部分");
        case LauncherState::Ready: return Localized(L"Version ", L"版本 ") + view.releaseVersion;
        case LauncherState::Updating: {
            const std::wstring detail = ProgressDetail(view.progress, view.bytesPerSecond);
            // The percentage always shows. The ProgressDetail text is appended after a middle dot
            // only when it is non-empty, e.g. "46% · " followed by that detail.
            return detail.empty() ? Percentage(view.progress) : Percentage(view.progress) + L" \u00B7 " + detail;
        }
        case LauncherState::Paused: return Localized(L"Downloaded data is kept", L"已下载的部分会保留");
        case LauncherState::LauncherTooOld: return Localized(L"A new launcher is needed", L"需要新版启动器");
        case LauncherState::SelfUpdating: return Localized(L"Reopens when done", L"完成后自动重新打开");
        case LauncherState::PreparingRuntime:
            return Localized(L"Answer Yes to the Windows prompt", L"请在系统的权限提示里选\u201C是\u201D");
    }
    return {};
}

// Sorts the states into the status dot's tones: failures, states waiting for the player, work in
// progress, ready, and the idle check.
StatusTone ToneOf(LauncherState state) {
    switch (state) {
        case LauncherState::Checking: return StatusTone::Idle;
        case LauncherState::CheckFailed:
        case LauncherState::UpdateFailed:
        case LauncherState::LauncherTooOld: return StatusTone::Failed;
        case LauncherState::NotInstalled:
        case LauncherState::UpdateAvailable:
        case LauncherState::Paused: return StatusTone::Attention;
        case LauncherState::Ready: return StatusTone::Ready;
        case LauncherState::Updating:
        case LauncherState::SelfUpdating:
        case LauncherState::PreparingRuntime: return StatusTone::Busy;
    }
    return StatusTone::Idle;
}

// Both languages of each news item are converted from UTF-8, so the painter can switch language
// without reloading.
NewsEntry EntryOf(const NewsItem& item) {
    return {Utf8ToWide(item.date), Utf8ToWide(item.titleEn), Utf8ToWide(item.titleZh), Utf8ToWide(item.bodyEn),
            Utf8ToWide(item.bodyZh)};
}

}  // namespace

LauncherView ViewOf(const AppState& app, std::uint64_t diskFreeBytes) {
    LauncherView view;
    view.statusText = app.machine.statusText;
    // Each command is evaluated against the record as it is now, so a click queued before a state
    // change meets the same answer the painter shows. Command numbers run from 0 to below
    // kCommandLimit.
    for (int command = 0; command < kCommandLimit; ++command) view.enabled[command] = MayRun(app, command);
    view.progress = ProgressNumbers(app.progress);
    view.bytesPerSecond = app.speed.bytesPerSecond();
    view.releaseKnown = app.releaseKnown;
    view.releaseVersion = Utf8ToWide(app.release.projectVersion);
    view.releaseTotalSize = app.release.totalSize;
    view.fullMapSize = OptionalGroupSize(app.release, kFullMapGroup);
    view.fullMapSelected = app.fullMapSelected;
    view.installed = HasInstallation(app.installed);
    view.installedBytes = InstalledBytes(app.installed);
    view.installDir = app.updater.installDir;
    view.diskFreeBytes = diskFreeBytes;
    view.serverOnline = app.serverOnline;
    // The serving host is named only while the server is online and the updater has more than one
    // base URL; otherwise serverHost stays empty.
    if (app.serverOnline && app.updater.BaseUrls().size() > 1) {
        view.serverHost = Utf8ToWide(MirrorHost(app.release.servedBy));
    }
    view.customSource = app.settings.customSource;
    view.selfUpdateError = app.selfUpdateError;
    view.runtimeNote = app.runtimeNote;
    view.requestNote = app.requestNote;
    view.newLauncherVersion = Utf8ToWide(app.release.launcher.launcherVersion);
    view.newLauncherSize = app.release.launcher.launcherSize;
    view.selfUpdateBytes = app.selfUpdateBytes.load();
    view.news.reserve(app.news.size());
    for (const NewsItem& item : app.news) view.news.push_back(EntryOf(item));
    view.newsLoaded = app.newsLoaded;
    // This comes last because the texts it builds read the progress, sizes and version set above.
    PresentState(view, app.machine.state, app.machine.pauseRequested);
    return view;
}

void PresentState(LauncherView& view, LauncherState state, bool pauseRequested) {
    view.title = TitleOf(view, state, pauseRequested);
    view.detail = DetailOf(view, state);
    PrimaryFace primary = PrimaryFaceOf(state, pauseRequested);
    view.primaryLabel = std::move(primary.label);
    view.primaryGlyph = primary.glyph;
    view.tone = ToneOf(state);
    // These flags follow from the state alone; pauseRequested affects only the title and the
    // primary button.
    view.connecting = state == LauncherState::Checking;
    view.progressShown = state == LauncherState::Updating;
    view.selfUpdating = state == LauncherState::SelfUpdating;
    view.statusIsError = state == LauncherState::CheckFailed || state == LauncherState::UpdateFailed ||
                         state == LauncherState::LauncherTooOld;
    view.launcherTooOld = state == LauncherState::LauncherTooOld;
    view.readyToPlay = state == LauncherState::Ready;
}

}  // namespace vk
