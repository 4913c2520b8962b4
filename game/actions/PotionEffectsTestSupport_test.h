#pragma once

// The potion fixture: the game's action neighbours with potion types, their
// magic and the particles a running effect emits.

#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterPotions.h"
#include "game/levels/GameWorld.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/characters/MagicEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/MenuStack.h"

#include "game/hub/CharSelect.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/levels/EffectSlots.h"

#include "game/basics/GameRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <iterator>

#include <algorithm>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The potion effects over their real neighbours: the menu stack (with the
// character choice menu registered), the loading flag, the player snapshot,
// the character choice and particle types of the test's own.
class PotionEffectTest : public actiontest::ActionNeighboursTest {
protected:
    void SetUp() override
    {
        ActionNeighboursTest::SetUp();
        savedParticles_ = gPotionParticles;
        savedFrame_ = Game_FrameTime;
        savedArea_ = gCurrentAreaIndex;
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedSnapshot_ = gPlayerSnapshot;
        savedSelect_ = gCharSelect;
        savedLoading_ = gGameLoading;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        gCurrentAreaIndex = -1;
        Game_FrameTime = 0.5f;
        const MenuRegistration choice[] = {{kCharChoiceMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(choice, 1, 0, 0, 0);
        Menu_ResetStack();
        gGameLoading = 0;
        draw_.Set(0xFFFF); // the game's next random number
        gPotionParticles = {};
        const std::vector<int32_t> types = UseParticleTypes({"Sparkle0", "Sparkle1", "Sparkle2", "Sparkle3",
                                                             "Sparkle4", "Sparkle5", "Sparkle6", "Change"});
        // The effect table's change effect (slot 64) on a type of its own.
        keptChangeSlot_ = gEffectSlots[kChangeSlot];
        changeType_ = types[7];
        gEffectSlots[kChangeSlot] = EffectRef{uint16_t(changeType_), 0};
        gPotionParticles.count = 7;
        for (int32_t i = 0; i < 7; ++i)
            gPotionParticles.types[i] = types[size_t(i)];
        std::memset(&type_, 0, sizeof type_);
        c_.stateFlags = 3;
        c_.typeBlock.action.id = -1;
        // The type's super-strength and drinking animations last a second.
        for (int32_t anim : {kAnimSuperStrength, kAnimDrinkA, kAnimDrinkB})
            model.Add(anim, 1.0f);
        c_.record = &model.record;
    }
    void TearDown() override
    {
        gPotionParticles = savedParticles_;
        Game_FrameTime = savedFrame_;
        gCurrentAreaIndex = savedArea_;
        gMenuSystem = *savedMenus_;
        gPlayerSnapshot = savedSnapshot_;
        gCharSelect = savedSelect_;
        gGameLoading = savedLoading_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gEffectSlots[kChangeSlot] = keptChangeSlot_;
        ActionNeighboursTest::TearDown();
    }
    // The sparkle bursts started so far, per particle type of the list.
    std::vector<size_t> Sparkles() const
    {
        std::vector<size_t> out;
        for (int32_t i = 0; i < 7; ++i)
            out.push_back(EmittersOf(gPotionParticles.types[i]).size());
        return out;
    }
    size_t AllSparkles() const
    {
        size_t n = 0;
        for (size_t k : Sparkles())
            n += k;
        return n;
    }
    // Whether the character choice menu is on top of the stack.
    static bool ChoiceMenuShown() { return Menu_Depth() == 1 && Menu_GetCurrentWord() == kCharChoiceMenu; }

    PotionRecord& Named(const char* name)
    {
        std::memset(&type_, 0, sizeof type_);
        std::strncpy(type_.name, name, sizeof type_.name - 1);
        Potion_ClassifyType(&type_);
        return type_;
    }

    std::unique_ptr<MenuSystem> savedMenus_;
    PlayerSnapshot savedSnapshot_;
    CharSelectState savedSelect_;
    uint8_t savedLoading_ = 0;
    PotionParticleList savedParticles_;
    int32_t savedArea_ = -1;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    float savedFrame_ = 0.0f;
    PotionRecord type_;
    actiontest::TypeAnims model;
    game::test::NextDraw draw_; // the game's draws, its seed kept
    static constexpr int32_t kChangeSlot = 64;
    EffectRef keptChangeSlot_{};
    int32_t changeType_ = -1;
    CharacterInstance c_;
};

} // namespace
