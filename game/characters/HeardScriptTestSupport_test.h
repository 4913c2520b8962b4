#pragma once

// A real AI script of named states for characters under test: every state
// holds one line that, each time the state is entered, notes the state's
// name (and, when asked, the character's) in a list and then waits there.
// What a character's script was told is read from the states it ran.

#include "game/characters/CharacterInstance.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "ry2api/rycore/rylist.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace chartest {

class HeardScript {
public:
    // How an entry names the character before the state: not at all, by its
    // pool index, or by its type name.
    enum class Label { None, Index, TypeName };
    // The states the script has; each state entered adds its name to heard.
    HeardScript(const std::vector<std::string>& states, std::vector<std::string>* heard, Label label = Label::None)
        : heard_(heard), label_(label)
    {
        script.name = names_.emplace_back("heard").data();
        for (const std::string& name : states) {
            AIScriptState& s = states_.emplace_back();
            s = AIScriptState{};
            s.name = names_.emplace_back(name).data();
            AIScriptLine& line = lines_.emplace_back();
            line = AIScriptLine{};
            line.entry = &kNote;
            s.actions.first = s.actions.last = &line;
            RyLinkAppend(script.body.states.first, script.body.states.last, &s);
        }
        script.startState = script.body.states.first;
        Owners().push_back(this);
    }
    HeardScript(const HeardScript&) = delete;
    HeardScript& operator=(const HeardScript&) = delete;
    ~HeardScript()
    {
        // The characters outlive the script in the pool: they forget it.
        for (CharacterInstance* c : given_)
            if (AIScriptInstance* i = c->ai.creature.scriptInstance; i && i->script == &script) {
                i->script = i->baseScript = nullptr;
                i->state = nullptr;
            }
        std::erase(Owners(), this);
    }

    // The character's own script instance runs the script, in no state yet.
    // Give it while the character lives; drop the script before its pool goes.
    void Give(CharacterInstance* c)
    {
        AIScriptInstance* instance = c->ai.creature.scriptInstance;
        if (!instance) {
            instance = &c->ai.script;
            *instance = AIScriptInstance{};
            instance->character = &c->ai.creature;
            c->ai.creature.scriptInstance = instance;
        }
        instance->script = instance->baseScript = &script;
        instance->state = nullptr;
        given_.push_back(c);
    }

    AIScript script{};

private:
    static std::vector<HeardScript*>& Owners()
    {
        static std::vector<HeardScript*> owners;
        return owners;
    }
    static int32_t Note(AISystem*, AIScriptInstance* instance, AICreature*, char**, int32_t, int32_t run)
    {
        if (!run || !instance || !instance->state)
            return 0;
        for (HeardScript* h : Owners())
            for (const CharacterInstance* c : h->given_)
                if (c->ai.creature.scriptInstance == instance && instance->script == &h->script && h->heard_) {
                    std::string entry = instance->state->name;
                    if (h->label_ == Label::Index)
                        entry = std::to_string(c->index) + " " + entry;
                    else if (h->label_ == Label::TypeName)
                        entry = std::string(c->typeName ? c->typeName : "?") + " " + entry;
                    h->heard_->push_back(entry);
                    return 0;
                }
        return 0; // the state waits on its line
    }
    static constexpr AIScriptCommand kNote = {"NoteState", Note, 0, 0, 0};

    std::vector<std::string>* heard_;
    Label label_;
    std::deque<std::string> names_;
    std::deque<AIScriptState> states_;
    std::deque<AIScriptLine> lines_;
    std::vector<CharacterInstance*> given_;
};

} // namespace chartest
