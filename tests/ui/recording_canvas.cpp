/*
 * A canvas for tests that paints nothing: each drawing call appends one DrawOp to ops, which tests
 * then query by text, rectangle or point. Text widths come from the replaceable measure function,
 * which by default counts characters scaled by style size. ViewInState builds the launcher view
 * for each state with fixed sizes, install facts and news. It takes the enabled commands from
 * kStateCases and lets PresentState word the state, as the launcher would.
 */
#include "recording_canvas.h"

#include <algorithm>
#include <cmath>

#include "controller/launcher_view_of.h"
#include "state_cases.h"
#include "ui/commands.h"

namespace vk::test {

namespace {

// Nominal size per style, used only as a ratio against 12.5, which is also what any unlisted style
// gets.
float StyleSize(TextStyle style) {
    switch (style) {
        case TextStyle::Body: return 14;
        case TextStyle::ItemTitle: return 15.5f;
        case TextStyle::PanelTitle:
        case TextStyle::StatusTitle: return 17;
        case TextStyle::Brand: return 52;
        case TextStyle::Tagline: return 21;
        case TextStyle::ActionLabel: return 18;
        default: return 12.5f;
    }
}

// True for the CJK Unified Ideographs, Halfwidth and Fullwidth Forms, and CJK Symbols and
// Punctuation blocks, which count double width.
bool IsWide(wchar_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x3000 && c <= 0x303F);
}

DrawOp Op(OpKind kind, const Rect& rect, Color color = 0, float opacity = 1, float radius = 0) {
    DrawOp op;
    op.kind = kind;
    op.rect = rect;
    op.color = color;
    op.opacity = opacity;
    op.radius = radius;
    return op;
}

}  // namespace

// Example: L"Play" in ActionLabel is 4 × 7 = 28 units, and 28 × 18 / 12.5 = 40.32; two ideographs
// in Body are 28 units, and 28 × 14 / 12.5 = 31.36. Empty text measures 0.
float DefaultTextWidth(const std::wstring& text, TextStyle style) {
    float units = 0;
    for (wchar_t c : text) units += IsWide(c) ? 14.0f : 7.0f;
    return units * StyleSize(style) / 12.5f;
}

// Scans in drawing order, so the earliest match wins; the pointer stays valid only while ops is
// not changed.
const DrawOp* RecordingCanvas::FindText(const std::wstring& text) const {
    for (const DrawOp& op : ops) {
        if (op.kind == OpKind::Text && op.text == text) return &op;
    }
    return nullptr;
}

// Keeps scanning and returns the last match, since a later fill of the same rectangle paints over
// an earlier one.
const DrawOp* RecordingCanvas::FindFill(const Rect& rect) const {
    const DrawOp* found = nullptr;
    for (const DrawOp& op : ops) {
        if (op.kind == OpKind::FillRect && op.rect == rect) found = &op;
    }
    return found;
}

// Hits are in drawing order, so front() is the earliest text painted under the point.
std::vector<const DrawOp*> RecordingCanvas::TextsAt(float x, float y) const {
    std::vector<const DrawOp*> found;
    for (const DrawOp& op : ops) {
        if (op.kind == OpKind::Text && op.rect.Contains(x, y)) found.push_back(&op);
    }
    return found;
}

void RecordingCanvas::FillRect(const Rect& rect, Color color, float opacity, float radius) {
    ops.push_back(Op(OpKind::FillRect, rect, color, opacity, radius));
}

void RecordingCanvas::StrokeRect(const Rect& rect, Color color, float, float radius, float opacity) {
    ops.push_back(Op(OpKind::StrokeRect, rect, color, opacity, radius));
}

// The endpoints are stored as the rect's left, top, right and bottom, with a fixed colour; the
// stroke width is dropped.
void RecordingCanvas::DrawDivider(float x1, float y1, float x2, float y2, float, float opacity) {
    ops.push_back(Op(OpKind::Divider, {x1, y1, x2, y2}, 0x2E2E31, opacity));
}

// Records the bounding square: centre (28, 566) with radius 6 becomes {22, 560, 34, 572}.
void RecordingCanvas::FillCircle(Point center, float radius, Color color) {
    ops.push_back(
        Op(OpKind::Circle, {center.x - radius, center.y - radius, center.x + radius, center.y + radius}, color));
}

void RecordingCanvas::FillFade(const Rect& rect) { ops.push_back(Op(OpKind::Fade, rect)); }

void RecordingCanvas::DrawText(const std::wstring& text, const Rect& rect, TextStyle style, Color color,
                               TextAlign align, bool multiline, float opacity) {
    DrawOp op = Op(OpKind::Text, rect, color, opacity);
    op.text = text;
    op.style = style;
    op.align = align;
    op.multiline = multiline;
    ops.push_back(op);
}

// Delegates to measure, so a test that swaps the function changes every width the screen lays out
// with.
float RecordingCanvas::MeasureText(const std::wstring& text, TextStyle style) { return measure(text, style); }

// One 18-DIP line per started width: a text measuring 250 in a width of 100 takes ceil(2.5) = 3
// lines, or 54 DIPs.
float RecordingCanvas::MeasureWrappedHeight(const std::wstring& text, TextStyle style, float width) {
    return std::ceil(measure(text, style) / width) * 18.0f;
}

void RecordingCanvas::DrawGlyph(wchar_t glyph, const Rect& rect, TextStyle style, Color color, float opacity) {
    DrawOp op = Op(OpKind::Glyph, rect, color, opacity);
    op.glyph = glyph;
    op.style = style;
    ops.push_back(op);
}

void RecordingCanvas::DrawAppIcon(const Rect& rect) { ops.push_back(Op(OpKind::AppIcon, rect)); }

// DrawOp has no field of its own for the anchor, so anchorY goes into opacity and cornerRadius
// into radius.
void RecordingCanvas::DrawBackgroundImage(const Rect& rect, float cornerRadius, float anchorY) {
    DrawOp op = Op(OpKind::Picture, rect, 0, anchorY, cornerRadius);
    ops.push_back(op);
}

LauncherView ViewInState(LauncherState state) {
    LauncherView view;
    // In Checking and CheckFailed nothing is known yet, so release, server and install all stay
    // false.
    const bool checked = state != LauncherState::Checking && state != LauncherState::CheckFailed;
    view.releaseKnown = checked;
    view.serverOnline = checked;
    view.releaseVersion = L"1.4.0";
    view.releaseTotalSize = 30ull << 30;
    view.fullMapSize = 8ull << 30;
    view.installed = checked && state != LauncherState::NotInstalled;
    view.installedBytes = view.installed ? 22ull << 30 : 0;
    view.installDir = L"C:\\Games\\Velkar";
    view.diskFreeBytes = 112ull << 30;
    if (state == LauncherState::CheckFailed) view.statusText = L"The update server could not be reached.";
    if (state == LauncherState::UpdateFailed) view.statusText = L"Disk full.";
    if (state == LauncherState::LauncherTooOld) view.statusText = L"Please download the new launcher.";
    // 4 of 10 GiB is 40 % progress, downloading at 8 MiB per second.
    if (state == LauncherState::Updating) {
        view.progress.phase = UpdatePhase::Downloading;
        view.progress.bytesDone = 4ull << 30;
        view.progress.bytesTotal = 10ull << 30;
        view.bytesPerSecond = 8.0 * (1 << 20);
    }
    view.newLauncherVersion = L"2.5.0";
    view.newLauncherSize = 10ull << 20;
    view.selfUpdateBytes = 3670016;  // 3.5 MiB
    // The commands the controller enables with these facts (its rule is tested with the controller).
    const StateCase& expected =
        *std::find_if(kStateCases.begin(), kStateCases.end(), [state](const StateCase& c) { return c.state == state; });
    // The find_if result is dereferenced, so each state passed in needs an entry in kStateCases.
    // Every command starts enabled, and only the listed ones are set from the case. The full map
    // follows the folder flag, and offline play is enabled only in Ready.
    view.enabled.set();
    view.enabled[CmdPrimary] = expected.primaryEnabled;
    view.enabled[CmdRepair] = expected.repairEnabled;
    view.enabled[CmdInstallFolder] = expected.folderEnabled;
    view.enabled[CmdFullMap] = expected.folderEnabled;
    view.enabled[CmdPlayOffline] = state == LauncherState::Ready;
    view.newsLoaded = true;
    view.news = {{L"2026-05-01", L"Season two", L"第二赛季", L"New maps and a ranked ladder.", L"新地图和排位。"},
                 {L"2026-04-12", L"Patch 1.3", L"1.3 补丁", L"Balance changes.", L"平衡性调整。"},
                 {L"2026-03-30", L"Servers", L"服务器", L"Maintenance done.", L"维护完成。"}};
    // Adds the state's wording in the current language; the pausing test passes true for the last
    // argument where this passes false.
    PresentState(view, state, false);
    return view;
}

}  // namespace vk::test
