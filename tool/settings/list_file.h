// The fields of one line of a list file.
//
// Fields are separated by a comma; outside quotes any character from U+0000 to U+0020 also
// ends a field, and blanks around a comma and at both ends of the line are skipped. A field
// that begins with a double quote runs to the next double quote that is not doubled (to the
// end of the line when there is none); the quotes are removed and a doubled quote stands for
// one; text right after the closing quote begins a new field. Two commas in a row give an
// empty field between them, a comma at the end an empty last field; a blank line has none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimforge {

std::vector<std::u16string> SplitListLine(std::u16string_view line);

}  // namespace brimforge
