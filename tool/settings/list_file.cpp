/*
 * Splits a line into fields with a cursor that only moves forward. The first character of a field
 * decides whether it is read as quoted or plain; after it, blanks and at most one comma are passed
 * before the next field starts.
 */
#include "tool/settings/list_file.h"

#include "tool/settings/text_compare.h"

namespace brimforge {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kDelimiter = u',';

// Holds a view, so the line must outlive the cursor. Peek reads without a bounds check and needs
// AtEnd to be false.
class LineCursor {
public:
    explicit LineCursor(std::u16string_view line) : line_(line) {}

    bool AtEnd() const { return position_ >= line_.size(); }
    char16_t Peek() const { return line_[position_]; }
    void SkipBlanks() {
        while (!AtEnd() && IsBlank(Peek())) ++position_;
    }

    // After the opening quote: up to the closing one, doubled quotes read as one.
    std::u16string QuotedField() {
        std::u16string field;
        ++position_;
        while (!AtEnd()) {
            const char16_t c = line_[position_++];
            if (c != kQuote) {
                // With the opening quote passed, a""b" gives a"b: the first of the two inner
                // quotes sees its twin and both are consumed.
                field += c;
            } else if (!AtEnd() && Peek() == kQuote) {
                field += kQuote;
                ++position_;
            } else {
                break;
            }
        }
        return field;
    }

    // At a comma this returns an empty field and does not move; the caller's SkipDelimiter then
    // moves on. That is how "a,,b" gets its empty middle field.
    std::u16string PlainField() {
        const size_t start = position_;
        while (!AtEnd() && !IsBlank(Peek()) && Peek() != kDelimiter) ++position_;
        return std::u16string(line_.substr(start, position_ - start));
    }

    // Passes a delimiter and the blanks after it; true when there was one.
    bool SkipDelimiter() {
        if (AtEnd() || Peek() != kDelimiter) return false;
        ++position_;
        SkipBlanks();
        return true;
    }

private:
    std::u16string_view line_;
    size_t position_ = 0;
};

}  // namespace

std::vector<std::u16string> SplitListLine(std::u16string_view line) {
    std::vector<std::u16string> fields;
    LineCursor cursor(line);
    cursor.SkipBlanks();
    while (!cursor.AtEnd()) {
        fields.push_back(cursor.Peek() == kQuote ? cursor.QuotedField() : cursor.PlainField());
        cursor.SkipBlanks();
        if (cursor.SkipDelimiter() && cursor.AtEnd()) fields.emplace_back();
    }
    return fields;
}

}  // namespace brimforge
