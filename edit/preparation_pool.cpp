/*
 * Prepares a whole plan in three steps: lay out one block for the copies, let threads fill a
 * result slot per entry, then gather the slots in plan order. The layout is finished before the
 * threads start, so they share the block without locks, each entry writing only to its own part.
 * Gathering begins once doClaimedWork has returned, and yields either the full edit or the first
 * failure in the plan.
 */
#include "edit/preparation_pool.h"

#include <optional>

#include "edit/claimed_work.h"

namespace lumbra::edit {
namespace {

using Prepared = std::variant<PreparedEntry, EditFailureKind>;

Prepared prepare(const PlannedEntry& planned, const SourceArchive* source,
                 std::span<std::byte> room) {
    if (const auto* copy = std::get_if<CopiedEntry>(&planned.origin)) {
        if (source == nullptr) return EditFailureKind::sourceDamaged;
        return prepareCopy(*source, *copy, room);
    }
    // A file allocates its own buffers, so running out of memory is turned into this entry's
    // failure instead of leaving the worker as an exception.
    try {
        return prepareFile(std::get<FileEntry>(planned.origin));
    } catch (const std::bad_alloc&) {
        return EditFailureKind::outOfMemory;
    }
}

// Holds the plan, source and stop function by reference or pointer, so they must outlive it.
// results_ gets its full length at construction and is not resized, so threads can write different
// slots at once.
class Preparation {
public:
    // Throws std::bad_alloc when the copies' block cannot be had.
    Preparation(const EditPlan& plan, const SourceArchive* source,
                const std::function<bool()>& stopRequested)
        : plan_(plan),
          source_(source),
          stopRequested_(stopRequested),
          results_(plan.entries.size()),
          rooms_(plan.entries.size()) {
        // Offsets are running totals. For a copy of 10 bytes, a file and a copy of 5, they are 0,
        // 10 and 10 with a total of 15, giving rooms of 10, 0 and 5 bytes.
        size_t total = 0;
        std::vector<size_t> offsets(plan.entries.size());
        for (size_t index = 0; index < plan.entries.size(); ++index) {
            offsets[index] = total;
            const auto* copy = std::get_if<CopiedEntry>(&plan.entries[index].origin);
            if (copy != nullptr && source != nullptr) total += roomForCopy(*source, *copy);
        }
        // Sized once, before any span is taken: a later resize could move the block and leave the
        // rooms dangling.
        copies_.resize(total);
        for (size_t index = 0; index < plan.entries.size(); ++index) {
            const size_t end = index + 1 < offsets.size() ? offsets[index + 1] : total;
            rooms_[index] = std::span(copies_).subspan(offsets[index], end - offsets[index]);
        }
    }

    // False once the entry has failed.
    bool prepareEntry(size_t index) {
        // The stop function runs on whichever thread claimed the entry, so with several threads it
        // must allow calls at the same time.
        results_[index] = stopRequested_ && stopRequested_()
                              ? Prepared(EditFailureKind::stopped)
                              : prepare(plan_.entries[index], source_, rooms_[index]);
        return std::holds_alternative<PreparedEntry>(*results_[index]);
    }

    // Call once, after the work has ended, since it moves the results and the block out.
    std::variant<PreparedEdit, PreparationFailure> outcome() {
        PreparedEdit edit;
        auto& entries = edit.entries;
        entries.reserve(results_.size());
        for (size_t index = 0; index < results_.size(); ++index) {
            // Unclaimed entries lie only after a failed one, which comes first.
            auto& result = *results_[index];
            // The scan follows plan order, not time: if entry 5 fails before entry 2 does, entry 2
            // is still the one reported.
            if (const auto* failure = std::get_if<EditFailureKind>(&result)) {
                return PreparationFailure{static_cast<uint32_t>(index), *failure};
            }
            entries.push_back(std::move(std::get<PreparedEntry>(result)));
        }
        // A moved vector keeps its memory, so the entries' spans still point into it.
        edit.copies = std::move(copies_);
        return edit;
    }

private:
    const EditPlan& plan_;
    const SourceArchive* source_;
    const std::function<bool()>& stopRequested_;
    std::vector<std::optional<Prepared>> results_;
    archive::ByteBuffer copies_;
    std::vector<std::span<std::byte>> rooms_;
};

}  // namespace

std::variant<PreparedEdit, PreparationFailure> prepareAll(const EditPlan& plan,
                                                         const SourceArchive* source,
                                                         unsigned threads,
                                                         const std::function<bool()>& stopRequested) {
    // The optional lets construction alone sit inside the try, while the object lives on for the
    // steps after it.
    std::optional<Preparation> made;
    try {
        made.emplace(plan, source, stopRequested);
    } catch (const std::bad_alloc&) {
        return PreparationFailure{std::nullopt, EditFailureKind::outOfMemory};
    }
    // The result is not needed here, as outcome finds a failure from the slots themselves.
    doClaimedWork(plan.entries.size(), threads, [&](size_t index) { return made->prepareEntry(index); });
    return made->outcome();
}

}  // namespace lumbra::edit
