// Texts the window words from the view's facts: the disk line and the notices.
#include <gtest/gtest.h>

#include "infra/language_portable.h"
#include "recording_canvas.h"
#include "ui/notices.h"
#include "ui/state_text.h"

namespace vk {
namespace {

using test::ViewInState;

// Each case sets the language and both byte counts on a fresh view. The sizes are binary:
// 26414048051 / 2^30 gives 24.6, and 120688314777 / 2^30 gives 112.4, both shown with one decimal.
TEST(DiskLine, InstalledSizeAndFreeSpaceWhenKnown) {
    struct Case {
        bool english;
        std::uint64_t installed;
        std::uint64_t free;
        const wchar_t* text;
    };
    // The cases cover both languages, with each count zero or not. A zero installed size gives the
    // not-installed wording instead of a size. A zero free size drops the free part and its
    // separator.
    const Case cases[] = {
        {true, 26414048051, 120688314777, L"24.6 GB \u00B7 112.4 GB free"},
        {false, 0, 120688314777, L"未安装 \u00B7 可用 112.4 GB"},
        {true, 0, 0, L"not installed"},
        {false, 26414048051, 0, L"24.6 GB"},
    };
    for (const Case& c : cases) {
        // useEnglish is global and stays as the last case set it once the test ends.
        useEnglish = c.english;
        LauncherView view;
        view.installedBytes = c.installed;
        view.diskFreeBytes = c.free;
        EXPECT_EQ(DiskLine(view), c.text);
    }
}

// Each case sets the state and the fields the notices depend on, then compares the notice texts in
// order. Every notice must be exactly one of an error or the full-map offer.
TEST(Notices, WhichCardsShowInWhichStates) {
    struct Case {
        LauncherState state;
        bool installed;
        bool selected;
        const wchar_t* selfUpdateError;
        const wchar_t* runtimeNote;
        std::vector<std::wstring> texts;
    };
    const std::wstring fullMap = L"Full map not installed: training only. Bot matches and online play need it.";
    // The offer appears only when the game is installed, the full map is not selected and the
    // state allows it: UpdateFailed and Ready allow it, LauncherTooOld does not. In Ready, the
    // self-update error comes first, then the runtime note, then the offer.
    const Case cases[] = {
        {LauncherState::UpdateFailed, true, false, L"", L"", {L"Disk full.", fullMap}},
        {LauncherState::NotInstalled, false, false, L"", L"", {}},  // nothing installed: no offer
        {LauncherState::Ready, true, true, L"", L"", {}},           // already selected
        {LauncherState::LauncherTooOld, true, false, L"x", L"", {L"Please download the new launcher."}},
        {LauncherState::Ready,
         true,
         false,
         L"Hash mismatch.",
         L"Runtime failed.",
         {L"Launcher self-update failed: Hash mismatch.", L"Runtime failed.", fullMap}},
        {LauncherState::Paused, true, true, L"", L"Runtime failed.", {}},  // the runtime note only when ready
    };
    useEnglish = true;
    for (const Case& c : cases) {
        LauncherView view = ViewInState(c.state);
        view.installed = c.installed;
        view.fullMapSelected = c.selected;
        view.selfUpdateError = c.selfUpdateError;
        view.runtimeNote = c.runtimeNote;
        std::vector<std::wstring> texts;
        for (const Notice& notice : BuildNotices(view)) {
            texts.push_back(notice.text);
            EXPECT_EQ(notice.isError, !notice.offersFullMap);
        }
        // The state's number is printed on failure to tell the cases apart.
        EXPECT_EQ(texts, c.texts) << static_cast<int>(c.state);
    }
    // The remaining checks use the other language; useEnglish is left false after this test.
    useEnglish = false;
    LauncherView view = ViewInState(LauncherState::Ready);
    view.selfUpdateError = L"x";
    // With a self-update error set in Ready, its notice comes first, as in the English case above.
    EXPECT_EQ(BuildNotices(view).front().text, L"启动器自动更新失败：x");
    EXPECT_EQ(FullMapLabel(view), L"下载完整地图（8.0 GB）");
}

}  // namespace
}  // namespace vk
