/*
 * Composes the disk line and the footer's two lines from the view's facts. Each line picks English
 * or Chinese text through Localized or the useEnglish flag.
 */
#include "ui/state_text.h"

#include "engine/launcher_version.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "ui/progress_text.h"

namespace vk {

std::wstring DiskLine(const LauncherView& view) {
    // An installed size of 0 reads as "not installed", even if release information is known.
    std::wstring text =
        view.installedBytes > 0 ? FormatSize(view.installedBytes) : Localized(L"not installed", L"未安装");
    // Free space is appended only when it is known (above 0). The Chinese wording puts its word
    // before the size.
    if (view.diskFreeBytes > 0) {
        const std::wstring free = FormatSize(view.diskFreeBytes);
        text += useEnglish ? L" \u00B7 " + free + L" free" : L" \u00B7 可用 " + free;
    }
    return text;
}

std::wstring ServerText(const LauncherView& view) {
    // The host is named only when the server is online and a host is recorded. Online outranks
    // connecting, the same order the strip's colour uses.
    if (view.serverOnline && !view.serverHost.empty()) {
        return Localized(L"Server online \u00B7 via ", L"服务器在线 \u00B7 经由 ") + view.serverHost;
    }
    if (view.serverOnline) return Localized(L"Server online", L"服务器在线");
    if (view.connecting) return Localized(L"Connecting\u2026", L"正在连接服务器\u2026");
    return Localized(L"Server unreachable", L"无法连接服务器");
}

std::wstring VersionLine(const LauncherView& view) {
    std::wstring text =
        view.customSource ? Localized(L"Custom update source  \u00B7  ", L"自定义更新源  \u00B7  ") : L"";
    return text + Localized(L"Launcher ", L"启动器 ") + Utf8ToWide(LauncherVersion) + L"  \u00B7  Windows \u00B7 x64";
}

}  // namespace vk
