#pragma once
// The lines the window words itself from the view's facts: the disk line and the footer's lines (the
// state's own texts come worded in the view).
#include <string>

#include "ui/launcher_view.h"

namespace vk {

// "24.6 GB · 112.4 GB free": installed size (or "not installed") and the last known free space.
std::wstring DiskLine(const LauncherView& view);

// "Connecting…", "Server online" or "Server unreachable".
std::wstring ServerText(const LauncherView& view);

// "Launcher 2.4.0  ·  Windows · x64", after "Custom update source  ·  " for a custom source.
std::wstring VersionLine(const LauncherView& view);

}  // namespace vk
