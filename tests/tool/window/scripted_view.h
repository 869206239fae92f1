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

class ScriptedView final : public brimforge::TMainFormView {
public:
    std::deque<std::optional<std::u16string>> outputPaths;  // nullopt: the user cancels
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
        ++saveDialogs;
        if (outputPaths.empty()) {
            ADD_FAILURE() << "a save dialog nobody scripted an answer for";
            return std::nullopt;
        }
        auto answer = outputPaths.front();
        outputPaths.pop_front();
        return answer;
    }
    void ShowStatusText(std::u16string_view text) override { statusText = text; }
    void ListChanged() override { ++listChanges; }
    void PaintNow() override { paintedStatusTexts.push_back(statusText); }
    void BringToFront() override { ++broughtToFront; }
    void PostClose() override { ++closesPosted; }
};

}  // namespace lumbra::test
