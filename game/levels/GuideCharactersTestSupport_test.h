#pragma once

// The guide's characters on the real character pool and table: eight loaded
// types, the one at kHelperType named "Helper"; the game's AI interface that
// gives a guide its movement mask; global AI scripts of the guides' names
// (no states: a character put on one only names it). All given back afterwards.

#include "game/app/KuboGame.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptRunner.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace guidetest {

class GuideCharacters : public chartest::CharacterMakeTest {
protected:
    static constexpr int32_t kHelperType = 7;
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gKuboGame);
        Keep(gAIGlobalScripts);
        MakeTypes(8);
        std::snprintf(world.entries[kHelperType].name, sizeof world.entries[kHelperType].name, "Helper");
        game_.ai = new DovanAI;
        gKuboGame = &game_;
        Scripts({"guide_Potions", "guide_Charms"});
    }
    // The global scripts, in order, in place of those before.
    void Scripts(std::initializer_list<const char*> names)
    {
        scriptNames_.assign(names.begin(), names.end());
        scripts_.assign(scriptNames_.size(), AIScript{});
        for (size_t i = 0; i < scripts_.size(); ++i) {
            scripts_[i].name = scriptNames_[i].data();
            scripts_[i].prev = i ? &scripts_[i - 1] : nullptr;
            scripts_[i].next = i + 1 < scripts_.size() ? &scripts_[i + 1] : nullptr;
        }
        gAIGlobalScripts = {scripts_.empty() ? nullptr : &scripts_.front(),
                            scripts_.empty() ? nullptr : &scripts_.back()};
    }
    // A guide as the real creation leaves it: in use, of the helper's type,
    // flagged as guide (bit 17), its mask taking the "Door" links, with points.
    static bool IsLiveGuide(const CharacterInstance* c)
    {
        return c && (c->stateFlags & kCharInUse) && c->typeId == kHelperType && (c->flags4556 & (1u << 17)) &&
               (c->ai.creature.capability & 0x100u) && c->hitPoints > 0;
    }
    // The live guides in the pool (a removed one is dying, with no points left).
    static std::vector<CharacterInstance*> LiveGuides()
    {
        std::vector<CharacterInstance*> out;
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (IsLiveGuide(&gCharacterInstances[i]))
                out.push_back(&gCharacterInstances[i]);
        return out;
    }
    // The name of the script the character was put on ("" for none).
    static std::string ScriptOf(const CharacterInstance* c)
    {
        const AIScriptInstance* s = c ? c->ai.creature.scriptInstance : nullptr;
        return s && s->script && s->script->name ? s->script->name : "";
    }

private:
    DefaultGame game_;
    std::vector<std::string> scriptNames_;
    std::vector<AIScript> scripts_;
};

} // namespace guidetest
