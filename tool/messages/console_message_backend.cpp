#include "tool/messages/console_message_backend.h"

#include "common/terminal_text.h"
#include "platform/console.h"
#include "tool/messages/messages.h"
#include "tool/settings/text_compare.h"

namespace brimforge {
namespace {

// Captions are often paths, and texts quote list lines and paths: whatever came from outside
// is shown escaped, as the notes are.
std::u16string shown(std::u16string_view text) { return lumbra::terminalTextUtf16(text); }

}  // namespace

std::u16string FormatConsoleMessage(const Message& message) {
    std::u16string line = shown(message.caption);
    line += u": ";
    // The text's own line breaks are CR LF; a lone CR or LF came with what it quotes.
    std::u16string_view text = message.text;
    for (size_t lineBreak = text.find(u"\r\n"); lineBreak != std::u16string_view::npos;
         lineBreak = text.find(u"\r\n")) {
        line += shown(text.substr(0, lineBreak));
        line += u'\n';
        text.remove_prefix(lineBreak + 2);
    }
    line += shown(text);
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
    std::u16string text = shown(line);
    text += u'\n';
    lumbra::platform::writeStandardError(text);
}

}  // namespace brimforge
