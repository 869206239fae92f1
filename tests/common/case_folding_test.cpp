#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "common/case_folding.h"

#if !defined(_WIN32)
#include <locale.h>
#include <wctype.h>

#include "platform/text_encoding.h"
#include "tests/support/environment_variable.h"
#endif

namespace lumbra::test {
namespace {

TEST(CaseFolding, FoldsAsTheCaseBlindFileSystemsCompare) {
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},
        {u'@', u'@'},           {u'[', u'['},           {u'0', u'0'},
        {u'\u00C0', u'\u00E0'}, {u'\u00DE', u'\u00FE'}, {u'\u00D7', u'\u00D7'},  // × stays
        {u'\u00DF', u'\u00DF'}, {u'\u1E9E', u'\u1E9E'},  // ß and ẞ: no simple mapping joins them
        {u'\u0391', u'\u03B1'}, {u'\u03A2', u'\u03A2'},  // no capital final sigma
        {u'\u03C2', u'\u03C3'}, {u'\u03A3', u'\u03C3'},  // ς, σ and Σ are one letter
        {u'\u00B5', u'\u03BC'},                          // the micro sign is μ
        {u'\u212A', u'\u212A'},                          // the Kelvin sign is not k
        {u'\u03A9', u'\u03C9'}, {u'\u0410', u'\u0430'}, {u'\u042F', u'\u044F'},
        {u'\u0400', u'\u0450'}, {u'\u040F', u'\u045F'}, {u'\uFF21', u'\uFF41'},
        {u'\uFF3A', u'\uFF5A'}, {u'\uFF41', u'\uFF41'}, {u'\u65E5', u'\u65E5'},
        {u'\u2160', u'\u2170'}, {u'\u216F', u'\u217F'}, {u'\u2170', u'\u2170'},  // Ⅰ ⅰ, Ⅿ ⅿ
        {u'\u24B6', u'\u24D0'},                                                  // Ⓐ ⓐ
        {char16_t{0xD801}, char16_t{0xD801}},  // a surrogate: letters beyond the BMP never fold
    };
    for (const auto& [letter, folded] : cases) {
        EXPECT_EQ(foldCase(letter), folded) << std::hex << static_cast<int>(letter);
    }
}

#if !defined(_WIN32)
// Every character CP932 holds, as the platform's conversion reads it.
std::set<char16_t> cp932Characters() {
    const ScopedEnvironmentVariable codePage("LUMBRA_CODEPAGE", "CP932");
    std::set<char16_t> characters;
    const auto add = [&](std::string bytes) {
        const std::u16string text = platform::fromArchiveCodePage(bytes);
        if (text.size() == 1 && text[0] != u'\uFFFD') characters.insert(text[0]);
    };
    for (int byte = 0; byte < 0x100; ++byte) add(std::string(1, static_cast<char>(byte)));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            add({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    return characters;
}

// The C library's Unicode upper-case mapping is the independent judge: two characters of the
// code page fold together exactly when it maps them to the same letter.
TEST(CaseFolding, JoinsExactlyTheCharactersOfCp932ThatUnicodeJoins) {
    const std::set<char16_t> characters = cp932Characters();
    ASSERT_GT(characters.size(), 7000u);
    ASSERT_TRUE(characters.contains(u'\u2160') && characters.contains(u'\u2170')) << "Ⅰ and ⅰ";
    const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(unicode, nullptr);
    std::map<wint_t, std::set<char16_t>> byUpperCase;
    std::map<char16_t, std::set<char16_t>> byFolding;
    for (const char16_t c : characters) {
        byUpperCase[towupper_l(c, unicode)].insert(c);
        byFolding[foldCase(c)].insert(c);
    }
    size_t joined = 0;
    for (const char16_t c : characters) {
        const std::set<char16_t>& unicodeClass = byUpperCase[towupper_l(c, unicode)];
        EXPECT_EQ(byFolding[foldCase(c)], unicodeClass) << "U+" << std::hex << static_cast<int>(c);
        joined += unicodeClass.size() > 1;
    }
    freelocale(unicode);
    // ASCII 52, full-width Latin 52, Greek 48, Cyrillic 66, Roman numerals 20.
    EXPECT_EQ(joined, 238u) << "the letters CP932 holds in both cases";
}
#endif

}  // namespace
}  // namespace lumbra::test
