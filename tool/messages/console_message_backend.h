// Messages on a text console: "caption: text" on standard error. A question is answered on
// the terminal when standard input is one; otherwise it takes its default button (Yes) and
// says so. Notes go to standard error one line each. Captions, texts and notes are shown as
// common/terminal_text.h escapes names and paths, so that a path or a list line cannot act
// on the terminal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/messages/message_box.h"

namespace brimforge {

class ConsoleMessageBackend final : public MessageBackend {
public:
    MessageAnswer Show(const Message& message) override;
    void Note(std::u16string_view line) override;
};

// The console form of a message: "caption: text", each CR LF of the text a plain line end and
// everything else escaped for the terminal.
std::u16string FormatConsoleMessage(const Message& message);

// The answer a console line gives to a Yes/No question; nullopt when it is neither.
std::optional<MessageAnswer> ParseConsoleAnswer(std::u16string_view line);

}  // namespace brimforge
