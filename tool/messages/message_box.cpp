/*
 * Routes messages and console notes through one process-wide backend pointer. Both show functions
 * read it on each call and fall back to a temporary console backend while it is null;
 * InstallMessageBackend exchanges it.
 */
#include "tool/messages/message_box.h"

#include "tool/messages/console_message_backend.h"

namespace brimforge {
namespace {

// Created on first use, so a backend can be installed even during static initialisation. The
// reference lets InstallMessageBackend swap in place.
std::shared_ptr<MessageBackend>& installedBackend() {
    static std::shared_ptr<MessageBackend> backend;
    return backend;
}

}  // namespace

MessageAnswer ShowMessage(WindowHandle owner, std::u16string_view text,
                          std::u16string_view caption, MessageIcon icon,
                          MessageButtons buttons) {
    const Message message{owner, std::u16string(text), std::u16string(caption), icon, buttons};
    // A copy keeps the backend alive even if it replaces itself while the message is shown.
    const std::shared_ptr<MessageBackend> backend = installedBackend();
    if (backend) return backend->Show(message);
    ConsoleMessageBackend console;
    return console.Show(message);
}

void ShowConsoleNote(std::u16string_view line) {
    const std::shared_ptr<MessageBackend> backend = installedBackend();
    if (backend) {
        backend->Note(line);
    } else {
        ConsoleMessageBackend().Note(line);
    }
}

// After the swap the parameter holds the former backend, possibly null.
std::shared_ptr<MessageBackend> InstallMessageBackend(std::shared_ptr<MessageBackend> backend) {
    std::swap(installedBackend(), backend);
    return backend;
}

}  // namespace brimforge
