// The tool's messages as Qt dialogs: the text, caption, icon and buttons of each message, modal
// and owned by the message's window. Install it while a QApplication exists.
#pragma once

#include "tool/messages/message_box.h"

namespace brimforge::qt {

// A message's owner, when it has one, must be the QWidget of the window that shows it.
class QtMessageBackend final : public MessageBackend {
public:
    MessageAnswer Show(const Message& message) override;
};

}  // namespace brimforge::qt
