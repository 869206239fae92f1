// The console form of messages and the answers read from a terminal.
#include <gtest/gtest.h>

#include "tool/messages/console_message_backend.h"

namespace lumbra::test {
namespace {

using namespace brimforge;

// The "\r\n" inside the text comes out as "\n", and one more "\n" ends the message, so the next
// console output starts on its own line.
TEST(ConsoleMessage, IsTheCaptionThenTheTextWithPlainLineEnds) {
    const Message message{nullptr, u"一行目\r\n二行目", u"警告", MessageIcon::Warning, MessageButtons::Ok};
    EXPECT_EQ(FormatConsoleMessage(message), u"警告: 一行目\n二行目\n");
}

// A caption is often a path and a text may quote a list line: only the text's own CR LF
// breaks the line, and whatever came with the quote is escaped, a lone CR or LF included.
TEST(ConsoleMessage, ShowsCaptionAndQuotedTextEscaped) {
    const Message message{nullptr, u"次の行は無視されます\r\na\x1b[2J\rb\nc\x202E", u"dir/\x1b]0;x\x07.txt",
                          MessageIcon::Warning, MessageButtons::Ok};
    EXPECT_EQ(FormatConsoleMessage(message),
              u"dir/\\x1b]0;x\\x07.txt: 次の行は無視されます\na\\x1b[2J\\x0db\\x0ac\\u202e\n");
}

// Blanks around an answer and its letter case don't matter: " YES " counts as yes. Empty or
// unknown input gives nullopt rather than No, which leaves it to the caller to decide what an
// unclear answer means.
TEST(ConsoleMessage, AnswersAreYesOrNoInEitherLanguageAndCase) {
    EXPECT_EQ(ParseConsoleAnswer(u"y"), MessageAnswer::Yes);
    EXPECT_EQ(ParseConsoleAnswer(u" YES "), MessageAnswer::Yes);
    EXPECT_EQ(ParseConsoleAnswer(u"はい"), MessageAnswer::Yes);
    EXPECT_EQ(ParseConsoleAnswer(u"No"), MessageAnswer::No);
    EXPECT_EQ(ParseConsoleAnswer(u"いいえ"), MessageAnswer::No);
    EXPECT_EQ(ParseConsoleAnswer(u""), std::nullopt);
    EXPECT_EQ(ParseConsoleAnswer(u"maybe"), std::nullopt);
}

TEST(MessageBackends, AScopedBackendIsUsedAndThenReplacedByThePreviousOne) {
    struct Counting final : MessageBackend {
        int shown = 0;
        MessageAnswer answer;
        explicit Counting(MessageAnswer a) : answer(a) {}
        // The comma operator counts the call first and then returns the fixed answer.
        MessageAnswer Show(const Message&) override { return ++shown, answer; }
    };
    auto outer = std::make_shared<Counting>(MessageAnswer::No);
    ScopedMessageBackend outerScope(outer);
    {
        auto inner = std::make_shared<Counting>(MessageAnswer::Yes);
        // From here to the closing brace the inner backend takes the messages. Its destructor puts
        // the outer one back.
        ScopedMessageBackend innerScope(inner);
        EXPECT_EQ(ShowMessage(nullptr, u"q", u"確認", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
        EXPECT_EQ(inner->shown, 1);
    }
    EXPECT_EQ(ShowMessage(nullptr, u"q", u"確認", MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::No);
    // A count of 1 shows that the question asked in the inner scope did not reach the outer
    // backend as well.
    EXPECT_EQ(outer->shown, 1);
}

}  // namespace
}  // namespace lumbra::test
