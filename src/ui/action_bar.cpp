/*
 * Paints the launcher's bottom bar, from y 536 to 614 across a width of 1000, entirely from
 * frame.view. The bar holds a background and divider, a thin progress line on its top edge, and a
 * status column with a dot, title and detail. Beside it come the install folder with its change
 * button and the disk column, then the offline, repair and primary buttons. Buttons are registered
 * into frame.buttons through DrawButton, and texts that may be cut off through RegisterCutOffText.
 * The offline button appears only while its command is enabled, and then the disk column narrows
 * to make room for it.
 */
#include <algorithm>

#include "infra/language_portable.h"
#include "ui/button_painter.h"
#include "ui/commands.h"
#include "ui/palette.h"
#include "ui/panels.h"
#include "ui/progress_text.h"
#include "ui/state_text.h"

namespace vk {

namespace {

constexpr wchar_t kGlyphFolder = 0xE838;
constexpr wchar_t kGlyphRepair = 0xE90F;

// The return after the switch covers a tone value outside the listed cases.
Color StatusDotColor(StatusTone tone) {
    switch (tone) {
        case StatusTone::Idle: return palette::kDotIdle;
        case StatusTone::Failed: return palette::kDotError;
        case StatusTone::Attention: return palette::kDotAttention;
        case StatusTone::Ready: return palette::kDotReady;
        case StatusTone::Busy: return palette::kAccent;
    }
    return palette::kDotIdle;
}

void DrawStatus(Frame& frame) {
    Canvas& canvas = frame.canvas;
    // The dot's centre sits at x 28 with radius 6, ending left of the title, which starts at x 42.
    canvas.FillCircle({28, 566}, 6, StatusDotColor(frame.view.tone));
    canvas.DrawText(frame.view.title, {42, 552, 228, 580}, TextStyle::StatusTitle, palette::kText, TextAlign::Leading,
                    false, 1);
    const std::wstring& detail = frame.view.detail;
    const Rect d{42, 578, 228, 600};
    canvas.DrawText(detail, d, TextStyle::Small, palette::kSecondaryText, TextAlign::Leading, false, 1);
    // The detail is drawn on one line, and RegisterCutOffText gets the same rectangle and style
    // that were used to draw it.
    RegisterCutOffText(canvas, frame.buttons, detail, d, TextStyle::Small);
}

void DrawInstallFolder(Frame& frame) {
    Canvas& canvas = frame.canvas;
    canvas.DrawText(Localized(L"Install folder", L"安装位置"), {262, 552, 462, 574}, TextStyle::Small,
                    palette::kMutedText, TextAlign::Leading, false, 1);
    const Rect path{262, 576, 462, 598};
    canvas.DrawText(frame.view.installDir, path, TextStyle::Small, palette::kText, TextAlign::Leading, false, 1);
    RegisterCutOffText(canvas, frame.buttons, frame.view.installDir, path, TextStyle::Small);
    // The 30-wide button sits to the right of the path column, which ends at x 462.
    DrawButton(canvas, frame.buttons, {466, 569, 496, 599}, {L"", kGlyphFolder, TextStyle::Icon16}, CmdInstallFolder,
               ButtonStyle::Ghost, frame.view.enabled[CmdInstallFolder],
               Localized(L"Change the install folder", L"更改安装位置"));
}

void DrawDisk(Frame& frame, float right) {
    Canvas& canvas = frame.canvas;
    canvas.DrawText(Localized(L"Disk", L"磁盘占用"), {528, 552, right, 574}, TextStyle::Small, palette::kMutedText,
                    TextAlign::Leading, false, 1);
    canvas.DrawText(DiskLine(frame.view), {528, 576, right, 598}, TextStyle::Small, palette::kText, TextAlign::Leading,
                    false, 1);
}

}  // namespace

void DrawActionBar(Frame& frame) {
    Canvas& canvas = frame.canvas;
    const LauncherView& view = frame.view;
    // One flag both decides whether the offline button is drawn and sets the disk column's right
    // edge.
    const bool offline = view.enabled[CmdPlayOffline];
    canvas.FillRect({0, 536, 1000, 614}, palette::kActionBar, 1, 0);
    canvas.DrawDivider(0, 536.5f, 1000, 536.5f, 1, 1);
    if (view.progressShown) {
        // The bar is 3 high; its width is 1000 times the fraction, clamped at full width. For
        // example, a fraction of 0.42 fills 420.
        canvas.FillRect({0, 536, 1000 * std::min(1.0f, ProgressFraction(view.progress)), 539}, palette::kAccent, 1, 0);
    }
    DrawStatus(frame);
    canvas.DrawDivider(244, 558, 244, 592, 1, 1);
    DrawInstallFolder(frame);
    canvas.DrawDivider(510, 558, 510, 592, 1, 1);
    // Without the offline button the disk text may run to x 720, just before the repair button at
    // 732; with it the text stops at 616, before the offline button at 628.
    DrawDisk(frame, offline ? 616.0f : 720.0f);
    if (offline) {
        // Passed as enabled, since the button is drawn only while its command is enabled.
        DrawButton(canvas, frame.buttons, {628, 553, 724, 597}, {Localized(L"Offline", L"仅离线"), 0, TextStyle::Small},
                   CmdPlayOffline, ButtonStyle::Secondary, true);
    }
    DrawButton(canvas, frame.buttons, {732, 553, 776, 597}, {L"", kGlyphRepair, TextStyle::Icon16}, CmdRepair,
               ButtonStyle::Secondary, view.enabled[CmdRepair],
               Localized(L"Repair: verify every file and download only missing or damaged ones",
                         L"校验修复：重新校验全部文件，只下载缺失或损坏的部分"));
    // The primary button spans x 784 to 984 and stands 4 taller at top and bottom than the other
    // buttons (549 to 601 against 553 to 597).
    DrawButton(canvas, frame.buttons, {784, 549, 984, 601},
               {view.primaryLabel, view.primaryGlyph, TextStyle::ActionLabel}, CmdPrimary, ButtonStyle::Primary,
               view.enabled[CmdPrimary]);
}

}  // namespace vk
