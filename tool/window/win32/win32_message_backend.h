// The tool's messages as the system's message box (MessageBoxW): modal, owned by the message's
// window, with the icon and the buttons the message asks for.
#pragma once

#include "tool/messages/console_message_backend.h"
#include "tool/messages/message_box.h"

namespace brimforge::win32 {

// A message's owner, when it has one, is the HWND of the window that shows it.
class Win32MessageBackend final : public MessageBackend {
public:
    MessageAnswer Show(const Message& message) override;

private:
    // Where no message box can be shown (a process without a desktop), the message still
    // reaches the user, and a question still gets its answer, on the console.
    ConsoleMessageBackend console_;
};

}  // namespace brimforge::win32
