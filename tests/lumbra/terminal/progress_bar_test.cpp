#include <gtest/gtest.h>

#include <sstream>

#include "lumbra/terminal/progress_bar.h"

namespace lumbra::cli {
namespace {

TEST(ProgressBarTest, DrawsOnOneLineAndLeavesItClean) {
    std::ostringstream out;
    {
        // The inner block destroys the bar before the text is read, so the final erase sequence is
        // part of it.
        ProgressBar bar(out, true);
        bar.start("checking a.pak", 200);
        for (uint64_t done = 1; done <= 200; ++done) bar.update(done);
    }
    const std::string text = out.str();
    EXPECT_EQ(text.find('\n'), std::string::npos) << "the bar redraws its own line";
    EXPECT_EQ(text.rfind("\r[", 0), 0u);
    EXPECT_NE(text.find("] 0% checking a.pak"), std::string::npos);
    // Redraws are limited in time, but the end is always shown before the line is cleared.
    EXPECT_NE(text.find("[##############################] 100% checking a.pak"), std::string::npos);
    // One frame takes about 50 characters, so 200 redraws would give some 10,000.
    EXPECT_LT(text.size(), 400u) << "not one redraw per update";
    EXPECT_TRUE(text.ends_with("\r\x1b[K"));
}

// The label names an archive as the user gave it; only the bar's own controls act.
TEST(ProgressBarTest, ShowsItsLabelEscaped) {
    std::ostringstream out;
    {
        ProgressBar bar(out, true);
        bar.start("checking \x1b[2J\r.pak", 1);
        bar.update(1);
    }
    const std::string text = out.str();
    EXPECT_NE(text.find("] 100% checking \\x1b[2J\\x0d.pak\x1b[K"), std::string::npos) << text;
    EXPECT_EQ(text.find("\x1b[2J"), std::string::npos) << text;
}

TEST(ProgressBarTest, ADisabledBarWritesNothing) {
    std::ostringstream out;
    ProgressBar bar(out, false);
    bar.start("decoding", 10);
    bar.update(10);
    bar.clear();
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace lumbra::cli
