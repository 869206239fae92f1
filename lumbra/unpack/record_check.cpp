/*
 * Collects the reasons why an entry's record would not survive a rebuild: its name text, a clash
 * with an earlier name, a missing CRC. The checks are independent, so one entry can yield up to
 * three reasons, at most one of them about the text.
 */
#include "lumbra/unpack/record_check.h"

#include <algorithm>
#include <string_view>

#include "common/entry_name_rule.h"
#include "platform/text_encoding.h"

namespace lumbra::cli {
namespace {

using archive::ArchiveEntry;

// Why the list cannot give the tool back this entry's name exactly; empty when it can.
std::string nameProblem(const ArchiveEntry& entry) {
    if (entry.name().empty() && entry.extension().empty()) {
        return "its name and extension are both empty, and the packing tool then takes them "
               "from the file's name";
    }
    for (const std::string_view part : {entry.name(), entry.extension()}) {
        const std::u16string text = platform::fromArchiveCodePage(part);
        // The round trip through UTF-16 has to return the same bytes, since the list carries the
        // name as text and not as bytes.
        if (platform::toArchiveCodePage(text) != std::string(part)) {
            return "its name is not exact text in the archive code page, so the UTF-8 list "
                   "cannot hold it";
        }
        if (text.find_first_of(u"\r\n") != std::u16string::npos) {
            return "its name holds a line break, which no list line can hold";
        }
    }
    return {};
}

EntryNameKey duplicateKey(const ArchiveEntry& entry) {
    return entryNameKey(platform::fromArchiveCodePage(entry.name()),
                        platform::fromArchiveCodePage(entry.extension()));
}

}  // namespace

std::vector<std::string> RecordCheck::problemsOf(const ArchiveEntry& entry) {
    std::vector<std::string> problems;
    if (std::string why = nameProblem(entry); !why.empty()) problems.push_back(std::move(why));
    // The key goes in even when nameProblem found a reason, so later entries are still compared
    // with this one.
    if (!names_.insert(duplicateKey(entry)).second) {
        problems.push_back("an earlier entry has the same name ignoring case, and the packing "
                           "tool refuses the second");
    }
    if (!entry.hasCrc()) {
        problems.push_back("it was written without a CRC, and the packing tool always records one");
    }
    return problems;
}

}  // namespace lumbra::cli
