#include <gtest/gtest.h>

#include <utility>

#include "common/case_folding.h"

namespace lumbra::test {
namespace {

TEST(CaseFolding, FoldsTheLettersACodePageHoldsInBothCases) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},
        {u'@', u'@'},           {u'[', u'['},           {u'0', u'0'},
        {u'\u00C0', u'\u00E0'}, {u'\u00DE', u'\u00FE'}, {u'\u00D7', u'\u00D7'},  // × stays
        {u'\u00DF', u'\u00DF'}, {u'\u0391', u'\u03B1'}, {u'\u03A2', u'\u03A2'},  // no capital final sigma
        {u'\u03A9', u'\u03C9'}, {u'\u0410', u'\u0430'}, {u'\u042F', u'\u044F'},
        {u'\u0400', u'\u0450'}, {u'\u040F', u'\u045F'}, {u'\uFF21', u'\uFF41'},
        {u'\uFF3A', u'\uFF5A'}, {u'\uFF41', u'\uFF41'}, {u'\u65E5', u'\u65E5'},
    };
    for (const auto& [letter, folded] : cases) {
        EXPECT_EQ(foldCase(letter), folded) << std::hex << static_cast<int>(letter);
    }
}

}  // namespace
}  // namespace lumbra::test
