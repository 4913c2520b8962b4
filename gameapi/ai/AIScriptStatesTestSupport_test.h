#pragma once

// A script of named states without actions, as a loaded script has them: the
// states linked in order, the first one its start state.

#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/rylist.h"

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>

namespace ai_test {

class StatesScript {
public:
    StatesScript(const char* name, std::initializer_list<const char*> states)
    {
        script.name = Text(name);
        for (const char* stateName : states) {
            AIScriptState& s = states_.emplace_back();
            s.name = Text(stateName);
            RyLinkAppend(script.body.states.first, script.body.states.last, &s);
        }
        script.startState = script.body.states.first;
    }
    StatesScript(const StatesScript&) = delete;
    StatesScript& operator=(const StatesScript&) = delete;

    // The state of that name, or null.
    AIScriptState* State(const char* name)
    {
        for (AIScriptState& s : states_)
            if (std::strcmp(s.name, name) == 0)
                return &s;
        return nullptr;
    }

    AIScript script{};

private:
    char* Text(const char* text) { return names_.emplace_back(text).data(); }
    std::deque<std::string> names_;
    std::deque<AIScriptState> states_;
};

} // namespace ai_test
