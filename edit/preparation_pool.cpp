#include "edit/preparation_pool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace lumbra::edit {
namespace {

using Prepared = std::variant<PreparedEntry, EditFailureKind>;

Prepared prepare(const PlannedEntry& planned, const SourceArchive* source) {
    if (const auto* copy = std::get_if<CopiedEntry>(&planned.origin)) {
        if (source == nullptr) return EditFailureKind::sourceDamaged;
        return prepareCopy(*source, *copy);
    }
    try {
        return prepareFile(std::get<FileEntry>(planned.origin));
    } catch (const std::bad_alloc&) {
        return EditFailureKind::outOfMemory;
    }
}

class Preparation {
public:
    Preparation(const EditPlan& plan, const SourceArchive* source)
        : plan_(plan), source_(source), results_(plan.entries.size()) {}

    void work() {
        while (!failed_.load(std::memory_order_relaxed)) {
            const size_t index = next_.fetch_add(1, std::memory_order_relaxed);
            if (index >= results_.size()) return;
            results_[index] = prepare(plan_.entries[index], source_);
            if (std::holds_alternative<EditFailureKind>(*results_[index])) {
                failed_.store(true, std::memory_order_relaxed);
            }
        }
    }

    std::variant<std::vector<PreparedEntry>, PreparationFailure> outcome() {
        std::vector<PreparedEntry> entries;
        entries.reserve(results_.size());
        for (size_t index = 0; index < results_.size(); ++index) {
            // Unclaimed entries lie only after a failed one, which comes first.
            auto& result = *results_[index];
            if (const auto* failure = std::get_if<EditFailureKind>(&result)) {
                return PreparationFailure{static_cast<uint32_t>(index), *failure};
            }
            entries.push_back(std::move(std::get<PreparedEntry>(result)));
        }
        return entries;
    }

private:
    const EditPlan& plan_;
    const SourceArchive* source_;
    std::vector<std::optional<Prepared>> results_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> failed_{false};
};

}  // namespace

std::variant<std::vector<PreparedEntry>, PreparationFailure> prepareAll(
    const EditPlan& plan, const SourceArchive* source, unsigned threads) {
    if (threads == 0) threads = std::max(std::thread::hardware_concurrency(), 1u);
    Preparation preparation(plan, source);
    {
        std::vector<std::jthread> helpers;
        const size_t wanted = std::min<size_t>(threads, plan.entries.size());
        try {
            for (size_t i = 1; i < wanted; ++i) helpers.emplace_back([&] { preparation.work(); });
        } catch (const std::system_error&) {
            // The threads that started carry the work with this one.
        }
        preparation.work();
    }
    return preparation.outcome();
}

}  // namespace lumbra::edit
