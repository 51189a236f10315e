/*
 * Hands out memory views while keeping raw pointers to them, and records each question before
 * answering it.
 */
#include "fake_host.h"

std::unique_ptr<IOutputView> FakeHost::CreateOutputView() {
    auto v = std::make_unique<MemoryOutputView>();
    Views.push_back(v.get());
    return v;
}

TAnswer FakeHost::Ask(const std::string& caption, const std::string& text, TQuestionKind kind) {
    Questions.push_back({caption, text, kind});
    // Runs before Answers is read, so it can still queue the reply.
    if (OnAsk)
        OnAsk();
    if (Answers.empty())
        return DefaultAnswer;
    TAnswer a = Answers.front();
    Answers.pop_front();
    return a;
}
