/*
 * Builds the list of notices shown above the news, in a fixed order: the state's error, the
 * self-update failure, the runtime note, the request note, then the full-map hint. The first four
 * carry true as their first field. The map hint carries false there and true in its last field.
 */
#include "ui/notices.h"

#include "infra/language_portable.h"
#include "ui/progress_text.h"

namespace vk {

std::vector<Notice> BuildNotices(const LauncherView& view) {
    std::vector<Notice> notices;
    // The status text counts as a notice only when the view marks it as an error and it is not
    // empty.
    if (view.statusIsError && !view.statusText.empty()) notices.push_back({true, view.statusText, false});
    // Too old already shows the self-update failure as its own message.
    if (!view.selfUpdateError.empty() && !view.launcherTooOld) {
        notices.push_back(
            {true, Localized(L"Launcher self-update failed: ", L"启动器自动更新失败：") + view.selfUpdateError, false});
    }
    if (!view.runtimeNote.empty() && view.readyToPlay) notices.push_back({true, view.runtimeNote, false});
    if (!view.requestNote.empty()) notices.push_back({true, view.requestNote, false});
    // The hint needs all of the following: a known release with a non-empty island group, that
    // group not selected, something installed, and a launcher that is not too old.
    if (view.releaseKnown && view.fullMapSize > 0 && !view.fullMapSelected && view.installed && !view.launcherTooOld) {
        notices.push_back({false,
                           Localized(L"Full map not installed: training only. Bot matches and online play need it.",
                                     L"未包含完整地图：只能进入训练场，人机对战和联机需要下载。"),
                           true});
    }
    return notices;
}

std::wstring FullMapLabel(const LauncherView& view) {
    const std::wstring size = FormatSize(view.fullMapSize);
    // Here useEnglish is checked directly because the size sits inside the wording, and each
    // language uses its own brackets.
    return useEnglish ? L"Download full map (" + size + L")" : L"下载完整地图（" + size + L"）";
}

}  // namespace vk
