// The main window as the program's start sees it. Each build of the program links exactly one
// definition: a toolkit's view (tool/window/qt, tool/window/win32) or no_main_window_launcher.cpp
// for a build without one, so that the program's start knows nothing of any toolkit.
#pragma once

#include "tool/cli/program_start.h"

namespace brimforge {

// Runs the main window until it is closed, or says that no window can open here (nullopt);
// empty when the program has no window at all.
MainWindowRunner MainWindowLauncher();

}  // namespace brimforge
