// The one way the packing tool shows a message and learns the answer.
//
// ShowMessage hands every message to the installed backend: a window toolkit's dialog, the
// system's message box, or the console. With none installed the console backend serves.
// Tests install a scripted backend for the length of a scope.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace brimforge {

enum class MessageIcon { Error, Warning, Question, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// The window that owns a message (a toolkit's widget or a system window handle); null when
// the message has no owner, as in the command-line mode.
using WindowHandle = void*;

struct Message {
    WindowHandle owner = nullptr;
    std::u16string text;
    std::u16string caption;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessageBackend {
public:
    virtual ~MessageBackend() = default;
    // Shows the message modally; returns once it has been answered. With Ok buttons the answer
    // is Ok; with YesNo it is Yes or No.
    virtual MessageAnswer Show(const Message& message) = 0;
    // A plain line for a text console, beside the messages: what a user reading a console log
    // needs and a dialog does not say. Dialogs leave it out.
    virtual void Note(std::u16string_view /*line*/) {}
};

MessageAnswer ShowMessage(WindowHandle owner, std::u16string_view text,
                          std::u16string_view caption, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);

// Hands the line to the installed backend's Note; with none installed the console writes it.
void ShowConsoleNote(std::u16string_view line);

// Makes backend the one that ShowMessage uses from now on; null goes back to the console.
// Returns the backend that was installed before, for a caller that wants to put it back.
std::shared_ptr<MessageBackend> InstallMessageBackend(std::shared_ptr<MessageBackend> backend);

// Installs a backend for the lifetime of this object, then puts the previous one back.
class ScopedMessageBackend {
public:
    explicit ScopedMessageBackend(std::shared_ptr<MessageBackend> backend)
        : previous_(InstallMessageBackend(std::move(backend))) {}
    ~ScopedMessageBackend() { InstallMessageBackend(std::move(previous_)); }
    ScopedMessageBackend(const ScopedMessageBackend&) = delete;
    ScopedMessageBackend& operator=(const ScopedMessageBackend&) = delete;

private:
    std::shared_ptr<MessageBackend> previous_;
};

}  // namespace brimforge
