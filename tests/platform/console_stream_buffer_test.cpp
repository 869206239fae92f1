#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console_stream_buffer.h"
#include "platform/utf16.h"

namespace lumbra::test {
namespace {

using namespace std::string_view_literals;

// Records what the console would have been handed, call by call.
struct RecordingConsole {
    std::vector<std::u16string> writes;
    bool refuses = false;

    platform::ConsoleStreamBuffer::CharacterWriter writer() {
        return [this](std::u16string_view text) {
            if (refuses) return false;
            writes.emplace_back(text);
            return true;
        };
    }

    std::u16string all() const {
        std::u16string text;
        for (const auto& write : writes) text += write;
        return text;
    }
};

// Every call to the console holds whole code points: no replacement character where the
// input had none, and no surrogate without its partner.
void expectWholeCodePoints(const RecordingConsole& console) {
    for (const auto& write : console.writes) {
        EXPECT_TRUE(platform::isValidUtf16(write)) << "a surrogate pair was parted";
        EXPECT_EQ(write.find(u'\uFFFD'), std::u16string::npos) << "a code point was split";
    }
}

struct SplitCase {
    std::string_view text;
    const char* what;
};

TEST(ConsoleStreamBuffer, CodePointsSplitBetweenFlushedWritesReachTheConsoleWhole) {
    const SplitCase cases[] = {
        {"名前.txt"sv, "three-byte characters"},
        {"\xC3\xA9t\xC3\xA9"sv, "two-byte characters"},
        {"a\xF0\x9F\x98\x80z"sv, "a four-byte character, a surrogate pair in UTF-16"},
    };
    for (const SplitCase& c : cases) {
        // Every cut of the text into two writes, each flushed as std::cerr flushes.
        for (size_t cut = 1; cut < c.text.size(); ++cut) {
            RecordingConsole console;
            {
                platform::ConsoleStreamBuffer buffer(console.writer());
                std::ostream out(&buffer);
                out << c.text.substr(0, cut) << std::flush;
                out << c.text.substr(cut) << std::flush;
                EXPECT_TRUE(out.good());
            }
            EXPECT_EQ(console.all(), platform::utf8ToUtf16(c.text)) << c.what << ", cut at " << cut;
            expectWholeCodePoints(console);
        }
    }
}

TEST(ConsoleStreamBuffer, ACodePointAcrossTheEndOfAFullBufferStaysWhole) {
    // Long enough that the buffer fills and empties itself many times; a run of 11 bytes puts
    // those ends at every place inside the two-, three- and four-byte characters in turn.
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\xC3\xA9名x\xF0\x9F\x98\x80x";
    RecordingConsole console;
    {
        platform::ConsoleStreamBuffer buffer(console.writer());
        std::ostream out(&buffer);
        out << text;
        EXPECT_FALSE(console.writes.empty()) << "nothing was written before the end";
    }
    EXPECT_EQ(console.all(), platform::utf8ToUtf16(text));
    expectWholeCodePoints(console);
}

TEST(ConsoleStreamBuffer, MalformedBytesAndAnUnfinishedEndBecomeReplacementCharacters) {
    RecordingConsole console;
    {
        platform::ConsoleStreamBuffer buffer(console.writer());
        std::ostream out(&buffer);
        // A stray byte is shown at once, not held back in hope of more.
        out << "a\xFF" << "b" << std::flush;
        EXPECT_EQ(console.all(), u"a\uFFFDb");
        // A lead byte that waits for continuation bytes that never come.
        out << "c\xE5\x90" << std::flush;
        EXPECT_EQ(console.all(), u"a\uFFFDbc");
    }
    EXPECT_EQ(console.all(), u"a\uFFFDbc\uFFFD");
}

TEST(ConsoleStreamBuffer, AConsoleThatRefusesTheTextFailsTheStream) {
    RecordingConsole console;
    console.refuses = true;
    platform::ConsoleStreamBuffer buffer(console.writer());
    std::ostream out(&buffer);
    out << "名前" << std::flush;
    EXPECT_TRUE(out.bad());
}

}  // namespace
}  // namespace lumbra::test
