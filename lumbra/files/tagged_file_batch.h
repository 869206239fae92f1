// An EntryFileBatch whose files each carry what their writer must know of them once they are
// named, handed back together with the file's outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lumbra/files/entry_file.h"

namespace lumbra::cli {

template <class Tag>
class TaggedFileBatch {
public:
    struct Named {
        Tag tag;
        EntryFileWrite outcome;
    };

    TaggedFileBatch(std::u16string folder, bool replaceExisting, EntryFileBatch::Sync sync,
                    std::u16string temporaryFolder = {})
        : batch_(std::move(folder), replaceExisting, sync, std::move(temporaryFolder)) {}

    void add(Tag tag, const std::u16string& path, std::span<const std::byte> bytes,
             std::optional<uint64_t> lastWriteTime) {
        add(std::move(tag), stage(path, bytes, lastWriteTime));
    }

    // EntryFileBatch::stage: on any thread, for add() on the batch's own.
    StagedEntryFile stage(const std::u16string& path, std::span<const std::byte> bytes,
                          std::optional<uint64_t> lastWriteTime) const {
        return batch_.stage(path, bytes, lastWriteTime);
    }

    void add(Tag tag, StagedEntryFile staged) {
        batch_.add(std::move(staged));
        tags_.push_back(std::move(tag));
    }

    bool full() const { return batch_.full(); }

    // EntryFileBatch::commit, each outcome beside the tag of its file, in the order added.
    std::vector<Named> commit() {
        // The batch gives its outcomes in the order of add(), which is the order of tags_.
        const std::vector<EntryFileWrite> outcomes = batch_.commit();
        std::vector<Named> named;
        named.reserve(outcomes.size());
        for (size_t i = 0; i < outcomes.size(); ++i) named.push_back({std::move(tags_[i]), outcomes[i]});
        tags_.clear();
        return named;
    }

    // EntryFileBatch::abandon, each outcome (none for a file that waited for its name) beside
    // the tag of its file, in the order added.
    std::vector<std::pair<Tag, std::optional<EntryFileWrite>>> abandon() {
        const auto outcomes = batch_.abandon();
        std::vector<std::pair<Tag, std::optional<EntryFileWrite>>> left;
        left.reserve(outcomes.size());
        for (size_t i = 0; i < outcomes.size(); ++i) left.emplace_back(std::move(tags_[i]), outcomes[i]);
        tags_.clear();
        return left;
    }

private:
    EntryFileBatch batch_;
    std::vector<Tag> tags_;
};

}  // namespace lumbra::cli
