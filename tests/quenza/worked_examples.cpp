/*
 * Builds a shared table of plain inputs, each paired with the exact encoded bytes that the tests
 * expect for it. Long repetitive inputs are generated; the others are written out as text.
 */
#include "tests/quenza/worked_examples.h"

#include <string>
#include <string_view>

#include "tests/quenza/quenza_test_support.h"

namespace lumbra::test {
namespace {

Bytes repeated(std::string_view unit, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += unit;
    return bytesOf(text);
}

}  // namespace

// The encoded forms start with a little-endian flag word, read from its top bit, where 1 marks a
// match. For "abcabcabcabc", 0x10000000 gives three literals and a match; 82 then means length 8 +
// 1 and distance 2 + 1.
const std::vector<WorkedExample> kWorkedExamples = {
    {"PeriodThree", bytesOf("abcabcabcabc"), hex("00 00 00 10 61 62 63 82")},
    {"RunWithLengthByte", Bytes(20, 0x61), hex("00 00 00 40 61 E0 13")},
    {"TwoLengthBytes", repeated("abc", 100), hex("00 00 00 10 61 62 63 F2 29 01")},
    {"OffsetByte", repeated("0123456789ABCDEF", 2),
     hex("00 80 00 00 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 EA 10 10")},
    {"TwoMatchesInOneGroup", bytesOf("Mississippi river, Mississippi"),
     hex("00 80 00 08 4D 69 73 73 32 70 70 69 20 72 69 76 65 72 2C 20 AA 13")},
    {"RunLongerThanOneMatch", Bytes(70000, 0), hex("00 00 00 60 00 F0 FF FF F0 70 11")},
    {"NearestOfEquallyLong", bytesOf("abcXabcYabc"), hex("00 00 00 0A 61 62 63 58 23 59 23")},
    {"FartherButLonger", bytesOf("abcdabcxabcd"), hex("00 00 00 0A 61 62 63 64 23 78 37")},
    {"NoMatch", bytesOf("abc"), hex("00 00 00 00 61 62 63")},
    {"FortyZeros", Bytes(40, 0), hex("00 00 00 40 00 E0 27")},
    {"ShortestMatch", bytesOf("aaa"), hex("00 00 00 40 61 10")},
    {"RunsOfExactlyTheLongestMatch", Bytes(1 + 2 * 65535, 0x78),
     hex("00 00 00 60 78 F0 FF FF F0 FF FF")},
};

}  // namespace lumbra::test
