// What of an entry's record the packing tool cannot write again from an unpacked folder.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/entry_name_rule.h"
#include "reader/archive_entry.h"

namespace lumbra::cli {

class RecordCheck {
public:
    // Why the packing tool would not give back this record as it is, one reason each; empty
    // when it would. Entries are checked in table order: a name is compared with those of the
    // entries checked before it.
    std::vector<std::string> problemsOf(const archive::ArchiveEntry& entry);

private:
    std::set<EntryNameKey> names_;  // as the duplicate check compares them
};

}  // namespace lumbra::cli
