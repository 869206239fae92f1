// A view of the main window for tests: it records what the form asks of it and answers the
// save dialog from a queue.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "tool/window/main_form_view.h"

namespace lumbra::test {

// Stands in for the real window so that tests can drive the form without a screen. Questions put
// to the user take the next answer from the queue for that dialog, and the other calls are counted
// or keep their latest value in public fields. A test fills the queues before it triggers an
// action and reads the fields afterwards.
class ScriptedView final : public brimforge::TMainFormView {
public:
    std::deque<std::optional<std::u16string>> outputPaths;  // nullopt: the user cancels
    std::deque<std::optional<std::u16string>> archivePaths;  // the open dialog's answers
    std::deque<std::optional<std::u16string>> replacementPaths;
    std::deque<std::optional<std::u16string>> extractFolders;
    std::u16string proposedOutputPath;
    std::u16string title;
    int saveDialogs = 0;
    bool acceptsDrops = false;
    int listChanges = 0;
    int broughtToFront = 0;
    int closesPosted = 0;
    std::u16string statusText;
    std::vector<std::u16string> paintedStatusTexts;  // the status line at each PaintNow

    brimforge::WindowHandle MessageOwner() override { return this; }
    void AcceptDroppedFiles() override { acceptsDrops = true; }
    std::optional<std::u16string> AskOutputPath() override {
        // Counted before the answer is taken, so a cancelled or unscripted dialog counts too.
        ++saveDialogs;
        return Answer(outputPaths, "a save dialog");
    }
    std::optional<std::u16string> AskArchivePath() override { return Answer(archivePaths, "an open dialog"); }
    std::optional<std::u16string> AskReplacementPath() override {
        return Answer(replacementPaths, "a replacement dialog");
    }
    std::optional<std::u16string> AskExtractFolder() override {
        return Answer(extractFolders, "a folder dialog");
    }
    void ProposeOutputPath(std::u16string_view path) override { proposedOutputPath = path; }
    void ShowTitle(std::u16string_view text) override { title = text; }
    void ShowStatusText(std::u16string_view text) override { statusText = text; }
    void ListChanged() override { ++listChanges; }
    // Copies the status text as it stands now; a text that is replaced before the next paint
    // leaves no entry.
    void PaintNow() override { paintedStatusTexts.push_back(statusText); }
    void BringToFront() override { ++broughtToFront; }
    void PostClose() override { ++closesPosted; }

private:
    static std::optional<std::u16string> Answer(std::deque<std::optional<std::u16string>>& answers,
                                                const char* dialog) {
        if (answers.empty()) {
            // This marks the test as failed but does not stop it, so the form carries on as if the
            // user had cancelled.
            ADD_FAILURE() << dialog << " nobody scripted an answer for";
            return std::nullopt;
        }
        // Copied out first, because pop_front destroys the element that front refers to.
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace lumbra::test
