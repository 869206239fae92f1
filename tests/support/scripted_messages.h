// A message backend for tests: records every message that the packing tool shows and answers
// its questions from a queue. Install it with ScriptedMessageScope for the length of a test.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "tool/messages/message_box.h"

namespace lumbra::test {

class ScriptedMessages final : public brimforge::MessageBackend {
public:
    std::vector<brimforge::Message> shown;
    std::deque<brimforge::MessageAnswer> answers;  // for Yes/No questions, in order
    std::vector<std::u16string> notes;              // the console's extra lines

    void Note(std::u16string_view line) override { notes.emplace_back(line); }

    brimforge::MessageAnswer Show(const brimforge::Message& message) override {
        shown.push_back(message);
        if (message.buttons == brimforge::MessageButtons::Ok) return brimforge::MessageAnswer::Ok;
        if (answers.empty()) {
            ADD_FAILURE() << "a question nobody scripted an answer for";
            return brimforge::MessageAnswer::No;
        }
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::u16string> texts() const {
        std::vector<std::u16string> result;
        for (const auto& message : shown) result.push_back(message.text);
        return result;
    }
};

struct ScriptedMessageScope {
    std::shared_ptr<ScriptedMessages> messages = std::make_shared<ScriptedMessages>();
    brimforge::ScopedMessageBackend installed{messages};
};

}  // namespace lumbra::test
