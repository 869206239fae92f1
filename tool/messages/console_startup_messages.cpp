// A program without a system message box: the console shows the command-line mode's messages,
// and a window toolkit installs its own dialogs when it opens the window.
#include "tool/messages/startup_messages.h"

namespace brimforge {

std::shared_ptr<MessageBackend> StartupMessageBackend() { return nullptr; }

}  // namespace brimforge
