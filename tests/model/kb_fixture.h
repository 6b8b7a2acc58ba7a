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
#include "platform/services.h"

// The members are static because the dialog table takes plain function pointers, and both handlers
// ignore the context pointer they are given. Their state therefore outlives a test, which is why
// SetUp empties it.
struct DialogScript {
    static inline bool answer = true;
    static inline std::vector<int> asked;
    static inline std::vector<std::string> texts;
    static bool confirm(void*, int number, const std::string& text) {
        asked.push_back(number);
        texts.push_back(text);
        return answer;
    }
    static void warning(void*, int number, const std::string& text) {
        asked.push_back(number);
        texts.push_back(text);
    }
    static constexpr KbDialogs table{.warning = warning, .confirm = confirm};
};

class KbTest : public ::testing::Test {
  protected:
    // A fixture that overrides SetUp calls this one first, as Attributes does, since records made
    // before kb_new would belong to no fresh base.
    void SetUp() override {
        pools_reset();
        ASSERT_TRUE(kb_new());
        DialogScript::answer = true;
        DialogScript::asked.clear();
        DialogScript::texts.clear();
        // The services are saved before the scripted dialogs go in, so that TearDown can put the
        // old ones back.
        before = services();
        services_use(services_with(&Services::dialogs, &DialogScript::table));
    }
    void TearDown() override { services_use(before); }
    Services before;
};

// The records a list refers to, in order.
template <class T> std::vector<T*> refs(const List* list) {
    std::vector<T*> v;
    for (ListNode* n = list_first(list); n; n = node_next(n))
        v.push_back(static_cast<T*>(node_data(n)));
    return v;
}
