// A fresh, empty knowledge base for every test, and a scripted stand-in for
// the user's dialogs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pool.h"
#include "model/dialogs.h"
#include "model/kb.h"
#include "model/options.h"

// The dialog table holds plain function pointers, which carry no state, so the answer and the
// records are static. They outlive a single test and must be reset in SetUp.
struct DialogScript {
    static inline bool answer = true;
    static inline std::vector<int> asked;
    static inline std::vector<std::string> texts;
    static bool confirm(int number, const std::string& text) {
        asked.push_back(number);
        texts.push_back(text);
        return answer;
    }
    static void warning(int number, const std::string& text) {
        asked.push_back(number);
        texts.push_back(text);
    }
    static constexpr KbDialogs table{nullptr, warning, confirm, nullptr, nullptr, nullptr, nullptr};
};

class KbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pools are emptied before kb_new builds on them, so records of an earlier test must
        // not be used after this.
        pools_reset();
        ASSERT_TRUE(kb_new());
        DialogScript::answer = true;
        DialogScript::asked.clear();
        DialogScript::texts.clear();
        kb_dialogs_install(&DialogScript::table);
    }
    void TearDown() override { kb_dialogs_install(nullptr); }
};

// The records a list refers to, in order.
template <class T> std::vector<T*> refs(const List* list) {
    // The cast is unchecked: T must be the record type that the list really refers to.
    std::vector<T*> v;
    for (ListNode* n = list_first(list); n; n = node_next(n))
        v.push_back(static_cast<T*>(node_data(n)));
    return v;
}
