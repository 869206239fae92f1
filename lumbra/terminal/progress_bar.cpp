/*
 * Keeps one terminal line redrawn in place. start sets a stage's label and total and draws it at
 * zero, update passes later counts to draw under a time limit, and clear wipes the line. drawn_
 * ties them together: while it is false, the first update skips the limit and clear writes
 * nothing.
 */
#include "lumbra/terminal/progress_bar.h"

#include <algorithm>

#include "common/terminal_text.h"
#include "platform/console.h"

namespace lumbra::cli {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

bool ProgressBar::wanted(uint64_t archiveSize) {
    return archiveSize >= kLargeArchive && platform::standardErrorIsTerminal();
}

void ProgressBar::start(const std::string& label, uint64_t total) {
    label_ = terminalText(label);
    total_ = total;
    lastDraw_ = {};
    update(0);
}

void ProgressBar::update(uint64_t done) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    // A count that reaches the total ignores the interval, so the full bar is shown.
    if (drawn_ && now - lastDraw_ < kRedrawInterval && done < total_) return;
    lastDraw_ = now;
    draw(done);
}

void ProgressBar::draw(uint64_t done) {
    const uint64_t shown = std::min(done, total_);
    const int percent = total_ == 0 ? 100 : static_cast<int>(shown * 100 / total_);
    // Rounded down: 25% gives 7 marks and 23 blanks.
    const int filled = percent * kBarWidth / 100;
    out_ << '\r' << '[' << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(kBarWidth - filled), ' ') << "] " << percent << "% "
         << label_ << "\x1b[K" << std::flush;
    drawn_ = true;
}

void ProgressBar::clear() {
    if (!drawn_) return;
    out_ << "\r\x1b[K" << std::flush;
    drawn_ = false;
}

}  // namespace lumbra::cli
