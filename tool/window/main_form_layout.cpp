/*
 * Cuts the filter text at every bar, keeping empty parts, then joins the parts two by two, so
 * "A|*.a|B" gives three parts but only the pair A and *.a.
 */
#include "tool/window/main_form_layout.h"

namespace brimforge::layout {

std::vector<FileFilter> SplitFileFilter(std::u16string_view filter) {
    std::vector<std::u16string_view> parts;
    while (true) {
        const size_t bar = filter.find(u'|');
        parts.push_back(filter.substr(0, bar));
        if (bar == std::u16string_view::npos) break;
        filter.remove_prefix(bar + 1);
    }
    std::vector<FileFilter> filters;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        filters.push_back({std::u16string(parts[i]), std::u16string(parts[i + 1])});
    }
    return filters;
}

}  // namespace brimforge::layout
