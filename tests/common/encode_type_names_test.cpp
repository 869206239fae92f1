/*
 * Checks the mapping between encode type numbers and names in both directions: types 0 to 3 give a
 * name that leads back to the number, other numbers give none, and text must match a name exactly,
 * case and blanks included.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "common/encode_type_names.h"

namespace lumbra::test {
namespace {

struct EncodeTypeNameCase {
    int32_t type;
    std::optional<std::u16string_view> name;
};

// Passed as the name of type 0, so a match shows that the caller's text comes back and not a
// built-in one.
constexpr std::u16string_view kStoreName = u"Kept as is";

TEST(EncodeTypeNames, NameEveryDefinedTypeAndLeadBack) {
    const EncodeTypeNameCase cases[] = {
        {0, kStoreName}, {1, u"Quenza"},     {2, u"Fennick"},    {3, u"Not"},
        {4, std::nullopt}, {-1, std::nullopt}, {255, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(knownEncodeTypeName(c.type, kStoreName), c.name) << c.type;
        if (c.name) {
            EXPECT_EQ(knownEncodeTypeOfName(*c.name, kStoreName), c.type) << c.type;
        }
    }
}

TEST(EncodeTypeNames, TakeNoOtherTextForAType) {
    for (const std::u16string_view text : {u"quenza", u"NOT", u"Not ", u"", u"Store", u"Unknown"}) {
        EXPECT_EQ(knownEncodeTypeOfName(text, kStoreName), std::nullopt)
            << std::string(text.begin(), text.end());
    }
    EXPECT_EQ(knownEncodeTypeOfName(u"Store", u"Store"), 0) << "the stored type's name is the caller's";
}

}  // namespace
}  // namespace lumbra::test
