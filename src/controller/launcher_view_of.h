#pragma once
// The frame's view record, filled from the launcher record just before a paint.
#include <cstdint>

#include "controller/app_state.h"
#include "controller/launcher_state.h"
#include "ui/launcher_view.h"

namespace vk {

LauncherView ViewOf(const AppState& app, std::uint64_t diskFreeBytes);

// What the state shows, in the current language: the title, the detail line, the primary button's
// label and glyph, the status dot's tone and the flags the painter follows. The sizes, the progress
// and the version in the texts come from the facts already in the view.
void PresentState(LauncherView& view, LauncherState state, bool pauseRequested);

}  // namespace vk
