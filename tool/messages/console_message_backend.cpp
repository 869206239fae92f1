/*
 * Writes messages to standard error and reads the answers to questions from standard input. Show
 * formats a message with FormatConsoleMessage and, on a terminal, prompts until ParseConsoleAnswer
 * recognises a line.
 */
#include "tool/messages/console_message_backend.h"

#include "platform/console.h"
#include "tool/messages/messages.h"
#include "tool/settings/text_compare.h"

namespace brimforge {

std::u16string FormatConsoleMessage(const Message& message) {
    std::u16string line = message.caption;
    line += u": ";
    for (size_t i = 0; i < message.text.size(); ++i) {
        // Only a CR directly before an LF is dropped: "a\r\nb" becomes "a\nb", while a lone CR
        // stays.
        if (message.text[i] == u'\r' && i + 1 < message.text.size() && message.text[i + 1] == u'\n') {
            continue;  // the line feed that follows ends the line
        }
        line += message.text[i];
    }
    line += u'\n';
    return line;
}

// Surrounding blanks do not count, so " YES " is Yes. An empty line gives nullopt, on which Show
// prompts again.
std::optional<MessageAnswer> ParseConsoleAnswer(std::u16string_view line) {
    const std::u16string_view answer = TrimBlanks(line);
    for (std::u16string_view yes : {u"y", u"yes", u"はい"}) {
        if (EqualsIgnoreCase(answer, yes)) return MessageAnswer::Yes;
    }
    for (std::u16string_view no : {u"n", u"no", u"いいえ"}) {
        if (EqualsIgnoreCase(answer, no)) return MessageAnswer::No;
    }
    return std::nullopt;
}

MessageAnswer ConsoleMessageBackend::Show(const Message& message) {
    namespace platform = lumbra::platform;
    platform::writeStandardError(FormatConsoleMessage(message));
    if (message.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    if (platform::standardInputIsTerminal()) {
        while (true) {
            platform::writeStandardError(text::kConsoleYesNoPrompt);
            const auto line = platform::readStandardInputLine();
            if (!line) break;  // the terminal was closed: fall back to the default below
            if (const auto answer = ParseConsoleAnswer(*line)) return *answer;
        }
    }
    // Reached without a terminal or at the end of input. Callers must word questions so that Yes
    // suits an unattended run; the limit question in ReadListLine, for one, gives up the list on
    // Yes.
    std::u16string note(text::kConsoleTookDefaultYes);
    note += u'\n';
    platform::writeStandardError(note);
    return MessageAnswer::Yes;
}

void ConsoleMessageBackend::Note(std::u16string_view line) {
    std::u16string text(line);
    text += u'\n';
    lumbra::platform::writeStandardError(text);
}

}  // namespace brimforge
