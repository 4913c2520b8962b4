#pragma once

// The fight groups on the running game: a loaded level of area 2 whose AI data
// holds the locator set "Gate" (locators 10 apart along x), real characters of
// the pool made as members, the AI messages of the message system and the
// engine's random numbers from a fixed seed.

#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/levels/FightGroups.h"
#include "game/levels/FightGroupsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryrandom.h"

#include <vector>

class FightGroupLevel : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gCurrentWorld);
        Keep(gFightGroupManager);
        // Type words resolve through the level's character list here, not
        // through lookups another test or the game's wiring installed.
        AIGame_SetCharTypeLookups(nullptr, nullptr);
        RyRandSeed(7);
        levelWorld_.level = &level_;
        levelWorld_.areaIndex = 2;
        levelWorld_.aiData = &data_;
        gCurrentWorld = &levelWorld_;
        Game_FrameTime = 0.1f;
        set_ = new AIConvexLocatorSet;
        set_->name = ShortString_Create("Gate");
        data_.locatorSets.Append(set_);
        for (int32_t i = 0; i < 3; ++i)
            AddLocator();
    }

    // One more locator at the end of the set.
    void AddLocator()
    {
        auto* l = new AIConvexLocator(-1);
        const float at[3] = {10.0f * float(set_->members.size()), 0.0f, 0.0f};
        l->SetPosition(at);
        l->heading = 0x4000;
        data_.locators.Append(l);
        AIConvexLocatorSet_AddLocator(set_, l);
    }
    FightGroup* Create(std::initializer_list<const char*> words) { return FightGroupTest_Run(&m_, words, 3); }
    FightGroup* Change(std::initializer_list<const char*> words) { return FightGroupTest_Run(&m_, words, 0); }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            FightGroupManager_Update(&m_);
    }
    // The live characters of the group, in pool order.
    std::vector<CharacterInstance*> Members(const FightGroup* g)
    {
        std::vector<CharacterInstance*> out;
        for (int32_t i = 0; i < gCharacterCount; ++i) {
            CharacterInstance& c = gCharacterInstances[i];
            if ((c.stateFlags & kCharActive) && !(c.stateFlags >> 24) && c.ai.spawnGroup == g->number + 1)
                out.push_back(&c);
        }
        return out;
    }
    // A character of the pool made as a member of the group byte, far from the locators.
    CharacterInstance* Member(uint8_t groupByte)
    {
        CharacterInstance* c = Make(0, 500.0f, 500.0f);
        if (c)
            c->ai.spawnGroup = groupByte;
        return c;
    }
    // Kills one member as play does: dying, then gone.
    void KillOne(const FightGroup* g)
    {
        const std::vector<CharacterInstance*> live = Members(g);
        if (live.empty())
            return;
        Character_Killed(live[0], 5, nullptr, 0, 0, 0.0f, 0);
        live[0]->stateFlags &= ~kCharActive;
    }
    static bool Dying(const CharacterInstance* c) { return (c->stateFlags >> 24) != 0; }
    // The AI message of the level, as the groups' events set it.
    static float& Message(const char* name) { return *FightGroupLevel_Message(name); }

    FightGroupManager m_;
    LevelRecord level_{};
    WorldInfo levelWorld_{};
    AIManager data_;
    AIConvexLocatorSet* set_ = nullptr;
};
