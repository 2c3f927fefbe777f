// The state's texts that depend on more than the state: sizes and progress. Every state's title,
// detail and button in both languages are checked where the window paints them (tests/ui).
#include <gtest/gtest.h>

#include "controller/launcher_view_of.h"
#include "infra/language_portable.h"

namespace vk {
namespace {

TEST(PresentState, FreshInstallSizeLeavesOutTheFullMapUntilSelected) {
    LauncherView view;
    view.releaseKnown = true;
    view.releaseTotalSize = 30ull << 30;
    view.fullMapSize = 8ull << 30;
    const auto detail = [&view] {
        PresentState(view, LauncherState::NotInstalled, false);
        return view.detail;
    };
    useEnglish = true;
    EXPECT_EQ(detail(), L"22.0 GB total");
    view.fullMapSelected = true;
    EXPECT_EQ(detail(), L"30.0 GB total");
    useEnglish = false;
    EXPECT_EQ(detail(), L"共 30.0 GB");
    view.fullMapSelected = false;
    view.releaseKnown = false;  // without a release the group counts nothing
    EXPECT_EQ(detail(), L"共 30.0 GB");
}

TEST(PresentState, VerifyingShowsFilesAndThePercentage) {
    useEnglish = true;
    LauncherView view;
    view.bytesPerSecond = 8.0 * (1 << 20);
    view.progress.phase = UpdatePhase::Verifying;
    view.progress.filesDone = 10;
    view.progress.filesTotal = 200;
    view.progress.bytesDone = 1;
    view.progress.bytesTotal = 3;
    PresentState(view, LauncherState::Updating, false);
    EXPECT_EQ(view.detail, L"33% \u00B7 10 / 200 files");
    EXPECT_EQ(view.title, L"Verifying files");
    view.progress.phase = UpdatePhase::Idle;
    PresentState(view, LauncherState::Updating, false);
    EXPECT_EQ(view.detail, L"33%");
}

}  // namespace
}  // namespace vk
