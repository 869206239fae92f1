// The way messages are shown from the program's first moment, before any window exists: the
// system's own message box where the program has one, else the console. Each build of the
// program links exactly one definition, as it does for MainWindowLauncher.
#pragma once

#include <memory>

#include "tool/messages/message_box.h"

namespace brimforge {

// The backend to install for the whole run; null leaves the console in charge.
std::shared_ptr<MessageBackend> StartupMessageBackend();

}  // namespace brimforge
