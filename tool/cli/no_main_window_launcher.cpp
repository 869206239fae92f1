// The program built without a window toolkit: the command-line mode is all it has.
#include "tool/cli/main_window_launcher.h"

namespace brimforge {

MainWindowRunner MainWindowLauncher() { return {}; }

}  // namespace brimforge
