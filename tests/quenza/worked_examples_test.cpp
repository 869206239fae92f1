// The documented examples of the format: each input's exact search-mode output, through both
// match finders, and the way back.
#include <gtest/gtest.h>

#include <string>

#include "plugins/quenza/decoder.h"
#include "plugins/quenza/search_encoder.h"
#include "tests/quenza/quenza_test_support.h"
#include "tests/quenza/worked_examples.h"

namespace lumbra::test {
namespace {

class WorkedExampleTest : public ::testing::TestWithParam<WorkedExample> {};

TEST_P(WorkedExampleTest, BothFindersWriteTheDocumentedBytes) {
    // Both finders have to choose identical matches, not just decodable ones, so a change in how
    // either breaks a tie shows up here.
    EXPECT_EQ(searchEncoded<quenza::ExhaustiveMatchFinder>(GetParam().plain), GetParam().encoded);
    EXPECT_EQ(searchEncoded<quenza::ChainMatchFinder>(GetParam().plain), GetParam().encoded);
}

TEST_P(WorkedExampleTest, DecodesToThePlainBytes) {
    const auto& [name, plain, encoded] = GetParam();
    // Measuring works from the encoded bytes alone, so it is checked apart from decoding, which is
    // told the size.
    const quenza::Result length = quenza::measureDecodedLength(view(encoded));
    EXPECT_TRUE(length.ok());
    EXPECT_EQ(length.length, plain.size());
    EXPECT_EQ(decoded(encoded, plain.size()), plain);
}

// GoogleTest evaluates the generator in InitGoogleTest, after static initialization, so the table
// defined in another source file is already filled. The names become test names and must be
// unique.
INSTANTIATE_TEST_SUITE_P(Quenza, WorkedExampleTest, ::testing::ValuesIn(kWorkedExamples),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(StoredGroups, CopyTheSourceBehindZeroFlagWords) {
    EXPECT_EQ(storedEncoded(bytesOf("abc")), hex("00 00 00 00 61 62 63"));

    Bytes fortyZeros(40, 0);
    // One flag word covers 32 items, so forty literals need two: 4 + 32 + 4 + 8 = 48 bytes.
    Bytes expected(4, 0);
    expected.insert(expected.end(), 32, 0);
    expected.insert(expected.end(), 4, 0);
    expected.insert(expected.end(), 8, 0);
    ASSERT_EQ(expected.size(), 48u);
    EXPECT_EQ(storedEncoded(fortyZeros), expected);

    const Bytes plain = randomBytes(1000, 7);
    EXPECT_EQ(decoded(storedEncoded(plain), plain.size()), plain);
}

}  // namespace
}  // namespace lumbra::test
