// Prints the button list the screen builds for one launcher state, so that tests driving the real
// window know where each button is without copying the layout.
//
//   velkar_layout_probe.exe --state <0..10 | name> [--lang en|zh] [--dpi N] [--installed]
//                           [--release-unknown] [--full-map BYTES] [--pausing] [--status TEXT]
//
// One JSON object per line, in painting order (later entries win where rectangles overlap):
//   {"command":4,"name":"primary","enabled":true,"tooltip":"","dip":[784,549,984,601],
//    "px":[784,549,984,601],"click":[884,575]}
// "dip" is the rectangle in device-independent pixels, "px" the same in client pixels at the DPI, and
// "click" its centre in client pixels. Exit code 2 for bad arguments, 3 when Direct2D cannot draw
// (it needs an X display under Wine).
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

#include "controller/launcher_machine.h"
#include "controller/launcher_view_of.h"
#include "infra/handles.h"
#include "infra/json_portable.h"
#include "infra/language_portable.h"
#include "infra/text.h"
#include "ui/commands.h"
#include "ui/renderer.h"
#include "ui/screen.h"

namespace vk {
namespace {

// Indexed by command number, so the order must follow the numbering of the command constants;
// entry 0 has no name.
constexpr const char* kCommandNames[] = {"",        "close",  "minimize", "language", "primary",
                                         "folder",  "repair", "offline",  "fullmap",  "info"};
// Indexed by LauncherState value. ParseState reads kLauncherStateCount entries, so the array needs
// at least that many names.
constexpr const wchar_t* kStateNames[] = {L"Checking", L"CheckFailed",  L"NotInstalled",   L"UpdateAvailable",
                                          L"Ready",    L"Updating",     L"Paused",         L"UpdateFailed",
                                          L"LauncherTooOld", L"SelfUpdating", L"PreparingRuntime"};

// What Parse produces: the view to paint, the state and pause flag it was built from, the DPI, and
// whether the arguments were usable.
struct Options {
    LauncherView view;
    LauncherState state = LauncherState::Checking;
    bool pauseRequested = false;
    unsigned dpi = 96;
    bool valid = true;
};

// Matches the text against each state's name or its decimal index and stops at the first match;
// for example, both "3" and "UpdateAvailable" give the fourth state. On failure state is left
// unchanged.
bool ParseState(const std::wstring& text, LauncherState& state) {
    for (int i = 0; i < kLauncherStateCount; ++i) {
        if (text == kStateNames[i] || text == std::to_wstring(i)) {
            state = static_cast<LauncherState>(i);
            return true;
        }
    }
    return false;
}

// A view like the one a launcher with a known release shows; the options change what moves buttons.
Options Parse(int argc, wchar_t** argv) {
    // The defaults describe an online launcher with a known, not yet installed 1 GiB release (1 <<
    // 30 bytes); each option then overrides single fields.
    Options options;
    LauncherView& view = options.view;
    view.releaseKnown = true;
    view.serverOnline = true;
    view.releaseVersion = L"1.0.0";
    view.releaseTotalSize = 1ull << 30;
    view.installDir = L"C:\\Games\\Velkar";
    view.newsLoaded = true;
    // useEnglish is the global language switch read when painting; it stays English unless --lang
    // zh is given.
    useEnglish = true;
    bool stateGiven = false;
    // Stops at the first invalid option. An option that takes a value but is the last argument
    // falls through to the else branch and makes the call invalid.
    for (int i = 1; i < argc && options.valid; ++i) {
        const std::wstring option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == L"--state" && hasValue) {
            stateGiven = ParseState(argv[++i], options.state);
            options.valid = stateGiven;
        } else if (option == L"--lang" && hasValue) {
            const std::wstring lang = argv[++i];
            options.valid = lang == L"en" || lang == L"zh";
            useEnglish = lang == L"en";
        } else if (option == L"--dpi" && hasValue) {
            // wcstoul gives 0 for text that is not a number, so such text fails the 48 minimum
            // just as a DPI that is too small does.
            options.dpi = static_cast<unsigned>(std::wcstoul(argv[++i], nullptr, 10));
            options.valid = options.dpi >= 48;
        } else if (option == L"--installed") {
            view.installed = true;
            // The installed size is set equal to the default release size, 1 GiB.
            view.installedBytes = 1ull << 30;
        } else if (option == L"--release-unknown") {
            view.releaseKnown = false;
        } else if (option == L"--full-map" && hasValue) {
            view.fullMapSize = std::wcstoull(argv[++i], nullptr, 10);
        } else if (option == L"--pausing") {
            options.pauseRequested = true;
        } else if (option == L"--status" && hasValue) {
            view.statusText = argv[++i];
        } else {
            options.valid = false;
        }
    }
    // --state is required; without it the other options still give the usage message.
    options.valid = options.valid && stateGiven;
    // The enabled flag of each command below kCommandLimit comes from CommandEnabled; PresentState
    // then fills in what the chosen state shows, pause request included.
    const CommandFacts facts{options.state, options.pauseRequested, view.releaseKnown, view.installed};
    for (int command = 0; command < kCommandLimit; ++command) view.enabled[command] = CommandEnabled(command, facts);
    PresentState(view, options.state, options.pauseRequested);
    return options;
}

// Tooltip text as a JSON string, built with QuoteJson from its UTF-8 form.
std::string Json(const std::wstring& text) { return QuoteJson(WideToUtf8(text)); }

void PrintEntry(const ButtonEntry& entry, unsigned dpi) {
    // DIPs scale by dpi / 96; for example, at 144 DPI a left edge at 784 DIPs lands at 1176 px.
    const float scale = static_cast<float>(dpi) / 96.0f;
    const Rect& r = entry.rect;
    // Edges round to the nearest pixel.
    const auto px = [scale](float dip) { return static_cast<long>(std::lround(dip * scale)); };
    // The click point takes the floor of the scaled midpoint; for 784..984 at 96 DPI that is 884.
    const auto mid = [scale](float a, float b) { return static_cast<long>(std::floor((a + b) * 0.5f * scale)); };
    // Any command number outside 0..CmdInfo prints an empty name instead of indexing past the
    // table.
    const char* name = entry.command >= 0 && entry.command <= CmdInfo ? kCommandNames[entry.command] : "";
    std::printf("{\"command\":%d,\"name\":\"%s\",\"enabled\":%s,\"tooltip\":%s,\"dip\":[%g,%g,%g,%g],"
                "\"px\":[%ld,%ld,%ld,%ld],\"click\":[%ld,%ld]}\n",
                entry.command, name, entry.enabled ? "true" : "false", Json(entry.tooltip).c_str(), r.left, r.top,
                r.right, r.bottom, px(r.left), px(r.top), px(r.right), px(r.bottom), mid(r.left, r.right),
                mid(r.top, r.bottom));
}

int Run(int argc, wchar_t** argv) {
    const Options options = Parse(argc, argv);
    if (!options.valid) {
        std::fprintf(stderr, "usage: velkar_layout_probe --state <0..10|name> [--lang en|zh] [--dpi N] "
                             "[--installed] [--release-unknown] [--full-map BYTES] [--pausing] [--status TEXT]\n");
        return 2;
    }
    // Holds the thread's COM apartment for the rest of Run, around all renderer and WIC use.
    const ComApartment apartment(COINIT_APARTMENTTHREADED);
    Renderer renderer;
    ComPtr<IWICBitmap> bitmap;
    // Offscreen bitmap sized for the 1000 x 640 DIP window at the requested DPI; for example, 1500
    // x 960 pixels at 144 DPI.
    const UINT width = static_cast<UINT>(1000 * options.dpi / 96);
    const UINT height = static_cast<UINT>(640 * options.dpi / 96);
    // The renderer is initialised with no window; if that or creating the WIC bitmap fails, the
    // result is exit code 3.
    if (!renderer.Init(nullptr) ||
        FAILED(renderer.Imaging()->CreateBitmap(width, height, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                                bitmap.put()))) {
        std::fprintf(stderr, "velkar_layout_probe: Direct2D cannot draw here\n");
        return 3;
    }
    // The bitmap becomes the drawing surface at the chosen DPI; EnsureTarget must then succeed
    // before a frame can begin.
    renderer.DrawIntoBitmap(bitmap.get(), options.dpi);
    Screen screen;
    if (!renderer.EnsureTarget()) {
        std::fprintf(stderr, "velkar_layout_probe: no render target\n");
        return 3;
    }
    // One full frame is painted so that the screen registers its buttons; the drawn pixels are
    // never read.
    renderer.BeginFrame(0);
    screen.Paint(renderer, options.view);
    renderer.EndFrame();
    // One JSON line per entry, in the order Paint registered them; stdout is flushed so a parent
    // process reading the pipe gets every line.
    for (const ButtonEntry& entry : screen.buttons().Entries()) PrintEntry(entry, options.dpi);
    std::fflush(stdout);
    return 0;
}

}  // namespace
}  // namespace vk

// Wide entry point, so arguments such as --status text arrive as UTF-16.
int wmain(int argc, wchar_t** argv) { return vk::Run(argc, argv); }
