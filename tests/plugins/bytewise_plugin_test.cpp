// Store and Not: the shared transform, its length rules and its progress reports.
#include <gtest/gtest.h>

#include "tests/support/files.h"
#include "tests/support/plugin_library.h"
#include "tests/support/progress_recorder.h"

namespace lumbra::test {
namespace {

// One row per plug-in. The mask is XORed into every byte, so 0x00 leaves the data as it is and
// 0xFF inverts it.
struct BytewiseCodec {
    const char* name;
    int32_t type;
    int32_t otherType;  // the sibling's type, which this plug-in must refuse
    uint8_t mask;
    // GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const BytewiseCodec& c, std::ostream* os) { *os << c.name; }
};

// Loads the plug-in named by the parameter anew for each test. Members initialise in declaration
// order, so plugin has to stay above call, which refers into it.
class BytewiseTest : public ::testing::TestWithParam<BytewiseCodec> {
protected:
    PluginLibrary plugin = PluginLibrary::open(builtPlugin(GetParam().name));
    const manager::PluginEntryPoints& call = plugin.call;
    int32_t type = GetParam().type;

    // XOR with a fixed mask undoes itself, so this gives the right answer for encoding and
    // decoding alike.
    Bytes expected(const Bytes& source) const {
        Bytes out = source;
        for (auto& b : out) b ^= GetParam().mask;
        return out;
    }
};

TEST_P(BytewiseTest, TransformsEveryByteIncludingTheTail) {
    // The sizes fall on both sides of multiples of four and eight, so code that works in whole
    // words must also get leftovers of different lengths right; 4096 + 3 does the same after a
    // long run. The size doubles as the random seed, which makes a failing size repeatable.
    for (size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 31, 4096 + 3}) {
        const Bytes source = randomBytes(size, static_cast<uint32_t>(size));
        Bytes encoded(size + 8, 0xAA);
        // The length goes in as the capacity and comes out as the bytes written: for size 5 it
        // enters as 13 and must return as 5, with the eight 0xAA bytes behind intact.
        uint32_t length = static_cast<uint32_t>(encoded.size());
        ASSERT_EQ(call.encode(type, 0, source.data(), static_cast<uint32_t>(size), encoded.data(),
                              &length, nullptr, 0),
                  1);
        ASSERT_EQ(length, size);
        EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + size), expected(source)) << size;
        EXPECT_EQ(Bytes(encoded.begin() + size, encoded.end()), Bytes(8, 0xAA))
            << "bytes past the source length are not touched";

        Bytes decoded(size);
        // Decoding gets exactly the room it needs, which shows that a capacity equal to the source
        // length is enough.
        length = static_cast<uint32_t>(size);
        ASSERT_EQ(call.decode(type, encoded.data(), static_cast<uint32_t>(size), decoded.data(),
                              &length, nullptr, 0),
                  1);
        EXPECT_EQ(decoded, source) << size;
    }
}

TEST_P(BytewiseTest, WorksInPlace) {
    Bytes buffer = bytesOf("abcdefg");
    // Encoding overwrites its own source here, so the expected bytes have to come from a copy
    // taken beforehand.
    const Bytes original = buffer;
    uint32_t length = 7;
    ASSERT_EQ(call.encode(type, 0, buffer.data(), 7, buffer.data(), &length, nullptr, 0), 1);
    EXPECT_EQ(buffer, expected(original));
}

TEST_P(BytewiseTest, ShortCapacityFailsBeforeWritingOrReporting) {
    const Bytes source = bytesOf("abcde");
    // The buffer really has five bytes although only four are declared, so a write that ignores
    // the capacity shows up as a changed 0x55 rather than running off the end.
    Bytes destination(5, 0x55);
    uint32_t length = 4;
    ProgressRecorder progress;
    EXPECT_EQ(call.encode(type, 0, source.data(), 5, destination.data(), &length,
                          &ProgressRecorder::callback, progress.data()),
              0);
    EXPECT_EQ(call.decode(type, source.data(), 5, destination.data(), &length,
                          &ProgressRecorder::callback, progress.data()),
              0);
    // A failed call does not store the needed size of 5; the length still holds the caller's 4,
    // which also lets the decode above reuse it.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(destination, Bytes(5, 0x55));
    EXPECT_TRUE(progress.reports.empty());
}

TEST_P(BytewiseTest, EmptySourceAndNullArguments) {
    // Starting at 99 proves that the call stores the zero itself. Null buffers are accepted when
    // the source is empty, but a null length pointer is refused even then.
    uint32_t length = 99;
    EXPECT_EQ(call.encode(type, 0, nullptr, 0, nullptr, &length, nullptr, 0), 1);
    EXPECT_EQ(length, 0u);
    length = 99;
    EXPECT_EQ(call.decode(type, nullptr, 0, nullptr, &length, nullptr, 0), 1);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(call.encode(type, 0, nullptr, 0, nullptr, nullptr, nullptr, 0), 0);

    // With four bytes to process, a null on either side must fail.
    Bytes buffer(4);
    length = 4;
    EXPECT_EQ(call.encode(type, 0, nullptr, 4, buffer.data(), &length, nullptr, 0), 0);
    EXPECT_EQ(call.encode(type, 0, buffer.data(), 4, nullptr, &length, nullptr, 0), 0);

    // The transform keeps the length, so 100 encoded bytes mean 100 decoded ones and the source
    // pointer can be null.
    uint32_t decoded = 0;
    EXPECT_EQ(call.getDecodedLength(type, nullptr, 100, &decoded), 1) << "source is not read";
    EXPECT_EQ(decoded, 100u);
    EXPECT_EQ(call.getDecodedLength(type, nullptr, 100, nullptr), 0);

    uint32_t maximum = 0;
    EXPECT_EQ(call.getMaximumEncodedLength(type, 0, 1000, &maximum), 1);
    EXPECT_EQ(maximum, 1000u);
    EXPECT_EQ(call.getMaximumEncodedLength(type, 0, 1000, nullptr), 0);
}

TEST_P(BytewiseTest, RefusesEveryOtherTypeAndLevelWithoutSideEffects) {
    const Bytes source = bytesOf("abc");
    Bytes destination(3, 0x55);
    // One cell serves as the result of the length queries and as the capacity of the transforms.
    // Three is enough room for the source, so a refusal can only come from the type or level, and
    // the cell must still be 3 after all the calls.
    uint32_t cell = 3;
    for (auto [t, level] : {std::pair{GetParam().otherType, 0}, {type, 5}, {type, 1},
                            {LB_ENCODE_FENNICK, 0}}) {
        EXPECT_EQ(call.getMaximumEncodedLength(t, level, 3, &cell), 0);
        EXPECT_EQ(call.encode(t, level, source.data(), 3, destination.data(), &cell, nullptr, 0),
                  0);
    }
    for (int32_t t : {GetParam().otherType, LB_ENCODE_FENNICK, -1}) {
        EXPECT_EQ(call.getDecodedLength(t, source.data(), 3, &cell), 0);
        EXPECT_EQ(call.decode(t, source.data(), 3, destination.data(), &cell, nullptr, 0), 0);
    }
    EXPECT_EQ(cell, 3u);
    EXPECT_EQ(destination, Bytes(3, 0x55));
}

TEST_P(BytewiseTest, ReportsStartAndEndAndStopsWhenAsked) {
    const Bytes source = randomBytes(20000, 1);
    Bytes destination(source.size());
    const auto size = static_cast<uint32_t>(source.size());
    using Reports = std::vector<std::pair<uint32_t, uint32_t>>;

    // Even 20000 bytes give just two reports, one at zero and one at the full size, with none in
    // between.
    ProgressRecorder full;
    uint32_t length = size;
    ASSERT_EQ(call.encode(type, 0, source.data(), size, destination.data(), &length,
                          &ProgressRecorder::callback, full.data()),
              1);
    EXPECT_EQ(full.reports, (Reports{{0, size}, {size, size}}));

    ProgressRecorder stopFirst;
    // Stopping at the first report, index 0, must leave the destination untouched, so that report
    // has to come before any byte is written.
    stopFirst.stopAt = 0;
    Bytes untouched(source.size(), 0x55);
    length = size;
    EXPECT_EQ(call.decode(type, source.data(), size, untouched.data(), &length,
                          &ProgressRecorder::callback, stopFirst.data()),
              0);
    EXPECT_EQ(untouched, Bytes(source.size(), 0x55));
    EXPECT_EQ(length, size);

    ProgressRecorder stopLast;
    stopLast.stopAt = 1;
    // The ten spare bytes make the length update visible: it must drop to size before the last
    // report, whose refusal still turns the result into 0. Callers therefore have to go by the
    // return value, not by the length or the buffer.
    length = size + 10;
    EXPECT_EQ(call.encode(type, 0, source.data(), size, destination.data(), &length,
                          &ProgressRecorder::callback, stopLast.data()),
              0);
    EXPECT_EQ(length, size) << "the output is complete although the call fails";
    EXPECT_EQ(destination, expected(source));
}

// Each row names the other's type as the one to refuse. The names become part of the test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(StoreAndNot, BytewiseTest,
                         ::testing::Values(BytewiseCodec{"PlainEncode", 0, 3, 0x00},
                                           BytewiseCodec{"InvertEncode", 3, 0, 0xFF}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// Fixed bytes check the mask without going through expected(): 0x61 ^ 0xFF is 0x9E.
TEST(NotCodec, InvertsTheWorkedExample) {
    PluginLibrary plugin = PluginLibrary::open(builtPlugin("InvertEncode"));
    const Bytes source = {0x61, 0x62, 0x63};
    Bytes encoded(3);
    uint32_t length = 3;
    ASSERT_EQ(plugin.call.encode(3, 0, source.data(), 3, encoded.data(), &length, nullptr, 0), 1);
    EXPECT_EQ(encoded, (Bytes{0x9E, 0x9D, 0x9C}));
}

}  // namespace
}  // namespace lumbra::test
