/*
 * Paints the window's bottom status strip and, during a self-update, a card that covers the
 * window. Both functions draw through the shared Frame: its canvas, its button list and the
 * read-only LauncherView. The strip's colour and its server text follow the same order of checks:
 * online first, then connecting, then unreachable. DrawSelfUpdateOverlay clears every button the
 * earlier panels registered in the frame, so it only works if it is drawn after them. It then
 * registers the minimise button again as the only target left.
 */
#include <algorithm>

#include "engine/launcher_version.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "ui/commands.h"
#include "ui/palette.h"
#include "ui/panels.h"
#include "ui/progress_text.h"
#include "ui/state_text.h"

namespace vk {

namespace {

// Drawn in the Icon16 style in the 22-pixel cell at the strip's left edge, ahead of the server
// text.
constexpr wchar_t kGlyphServer = 0xE968;

// Online takes precedence over connecting, just as in ServerText, so the colour and the words
// always name the same case.
Color ServerStripColor(const LauncherView& view) {
    if (view.serverOnline) return palette::kServerOnline;
    return view.connecting ? palette::kServerConnecting : palette::kServerUnreachable;
}

}  // namespace

void DrawFooter(Frame& frame) {
    Canvas& canvas = frame.canvas;
    // The arguments after the colour are opacity and corner radius. The strip runs the full
    // 1000-pixel width and is 26 pixels tall, with square corners.
    canvas.FillRect({0, 614, 1000, 640}, ServerStripColor(frame.view), 1, 0);
    canvas.DrawGlyph(kGlyphServer, {10, 614, 32, 640}, TextStyle::Icon16, palette::kWhite, 1);
    canvas.DrawText(ServerText(frame.view), {38, 614, 338, 640}, TextStyle::Small, palette::kWhite, TextAlign::Leading,
                    false, 1);
    // The text is right-aligned in a box that ends at 986, which leaves a 14-pixel margin that
    // mirrors the glyph's 10-pixel inset on the left.
    canvas.DrawText(VersionLine(frame.view), {500, 614, 986, 640}, TextStyle::Small, palette::kWhite,
                    TextAlign::Trailing, false, 1);
}

void DrawSelfUpdateOverlay(Frame& frame) {
    Canvas& canvas = frame.canvas;
    const LauncherView& view = frame.view;
    // Only minimising stays possible while the launcher replaces itself.
    frame.buttons.Clear();
    // The dimming starts at y 36, so the header row stays undimmed. The minimise button
    // re-registered at the end sits in that row.
    canvas.FillRect({0, 36, 1000, 640}, palette::kDim, palette::kDimOpacity, 0);
    // The card is 440 by 170 pixels, centred on the 1000 by 640 window: (280+720)/2 = 500 and
    // (235+405)/2 = 320.
    const Rect c{280, 235, 720, 405};
    canvas.FillRect(c, palette::kCard, 1, 8);
    canvas.StrokeRect(c, palette::kDivider, 1, 8, 1);
    canvas.DrawAppIcon({c.left + 24, c.top + 24, c.left + 56, c.top + 56});
    canvas.DrawText(Localized(L"Updating the launcher", L"正在更新启动器"),
                    {c.left + 70, c.top + 20, c.left + 410, c.top + 46}, TextStyle::PanelTitle, palette::kText,
                    TextAlign::Leading, false, 1);
    canvas.DrawText(Utf8ToWide(LauncherVersion) + L"  \u2192  " + view.newLauncherVersion,
                    {c.left + 70, c.top + 44, c.left + 410, c.top + 64}, TextStyle::Small, palette::kSecondaryText,
                    TextAlign::Leading, false, 1);
    const std::uint64_t total = view.newLauncherSize;
    // The clamp keeps the bar inside its track and lets the text switch once the count reaches the
    // size. For example, 130 bytes counted against a size of 120 gives a done value of 120.
    const std::uint64_t done = std::min(view.selfUpdateBytes, total);
    canvas.FillRect({c.left + 24, c.top + 88, c.left + 416, c.top + 94}, palette::kTrack, 1, 3);
    // With a size of 0, no fill is drawn, which also keeps the division below from dividing by
    // zero.
    if (total > 0) {
        // The track is 392 pixels wide (416 − 24). The ratio is taken in double so large byte
        // counts keep their precision. For example, 30 MB of 120 MB gives 0.25, which is 98
        // pixels.
        const float fill = 392.0f * static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
        canvas.FillRect({c.left + 24, c.top + 88, c.left + 24 + fill, c.top + 94}, palette::kAccent, 1, 3);
    }
    // While bytes remain, the line shows sizes such as "30.0 MB / 120.0 MB". Once done equals
    // total, it shows the opening message instead.
    const std::wstring line =
        done < total ? FormatSize(done) + L" / " + FormatSize(total)
                     : Localized(L"Downloaded. Opening the new version\u2026", L"下载完成，正在打开新版本\u2026");
    canvas.DrawText(line, {c.left + 24, c.top + 104, c.left + 416, c.top + 126}, TextStyle::Small,
                    palette::kSecondaryText, TextAlign::Leading, false, 1);
    canvas.DrawText(
        Localized(L"The new launcher opens by itself when done.", L"完成后会自动打开新版启动器，无需操作。"),
        {c.left + 24, c.top + 130, c.left + 416, c.top + 152}, TextStyle::Small, palette::kMutedText,
        TextAlign::Leading, false, 1);
    // These are the header's coordinates for minimise. It is the only button registered after the
    // Clear above, so clicks anywhere else find no target.
    frame.buttons.RegisterButton({908, 0, 954, 36}, CmdMinimize, true, {});
}

}  // namespace vk
