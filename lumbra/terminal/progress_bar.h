// A one-line progress bar on standard error, for long work on a large archive.
#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace lumbra::cli {

class ProgressBar {
public:
    // Archives from this size on show progress when standard error is a terminal.
    static constexpr uint64_t kLargeArchive = 32ull << 20;

    // Draws nothing unless enabled.
    ProgressBar(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    ~ProgressBar() { clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Whether an archive of this size gets a progress bar in this process.
    static bool wanted(uint64_t archiveSize);

    // A new stage: "checking a.pak", "decoding a.pak", ...; the label is shown escaped, as
    // every name and path is (common/terminal_text.h).
    void start(const std::string& label, uint64_t total);
    // Redraws at most ten times a second.
    void update(uint64_t done);
    // Removes the bar, so that the next message starts on a clean line.
    void clear();

private:
    void draw(uint64_t done);

    std::ostream& out_;
    bool enabled_;
    bool drawn_ = false;
    std::string label_;
    uint64_t total_ = 0;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace lumbra::cli
