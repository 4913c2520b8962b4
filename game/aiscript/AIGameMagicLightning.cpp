// The script's magic lightning: from each of the character's hands a bolt
// towards a target point, jittered by a spread, with its crackle at the
// target; the row never finishes.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMagicLightning.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSfx.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/ryrandom.h"

#include <cmath>

namespace {

// On its first call the row stores a target point and a spread in the creature's entry of a shared
// table, and later calls find them there by the creature's address. Each call then reads the hand
// points afresh, jitters a copy of the target, and draws a bolt with its sound for each hand
// found. The row must therefore be started with a first call; without a known locator it stays off
// but still returns 0.
bool LocatorPoint(AISystem* system, const char* name, float out[3])
{
    AIConvexLocator* l = AIGame_FindLocator(system, name);
    if (!l)
        return false;
    l->GetPosition(out);
    return true;
}

void EngineBolt(const float* from, const float* to) { Effect_DrawBolt(from, to, kEffectBoltColour); }

// The type's two hand locators' points (bit k: hand k has a locator).
int32_t HandPoints(CharacterInstance* c, float out[2][3])
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    int32_t have = 0;
    for (int32_t k = 0; p && k < 2; ++k)
        if (p->handLocators[k] != -1 && Character_LocatorOrEyePoint(c, p->handLocators[k], out[k]))
            have |= 1 << k;
    return have;
}

void CrackleAt(const char* sample, const float* at)
{
    GameSfx_PlaySampleVolume(GameSfx_FindSample(sample), at, 1.0f);
}

// The whole table is searched before a free entry is used, because the creature's own entry may
// lie behind it. An entry found again is returned with its old contents, so the row resets it on a
// first call. A creature whose entry was given away gets null on later calls and draws nothing.
AIMagicLightningState* StateFor(AICreature* creature, bool first)
{
    AIMagicLightningState* free = nullptr;
    for (AIMagicLightningState& s : gAIMagicLightning.states) {
        if (s.creature == creature)
            return &s;
        if (!s.creature && !free)
            free = &s;
    }
    if (!first)
        return nullptr;
    // A full table gives its first entry to the newcomer.
    AIMagicLightningState* s = free ? free : &gAIMagicLightning.states[0];
    *s = AIMagicLightningState{};
    s->creature = creature;
    return s;
}

} // namespace

AIMagicLightningServices gAIMagicLightning;

int32_t AIAct_MagicLightning(RY_AIACT_ARGS)
{
    AIMagicLightningState* s = StateFor(creature, first != 0);
    if (!s)
        return 0;
    if (first) {
        s->on = 0;
        s->spread = 0.0f;
        if (const char* name = AIGame_FindKeyValue(words, count, "locator="))
            if (LocatorPoint(system, name, s->target))
                s->on = 1;
        if (const char* spread = AIGame_FindKeyValue(words, count, "randxz="))
            s->spread = AIScript_WordValue(instance, spread);
    }
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !s->on)
        return 0;
    // A hand without its bit in the mask leaves its point unset, so the mask must be tested before
    // the point is read.
    float hands[2][3];
    const int32_t have = HandPoints(c, hands);
    // The jitter goes into a copy; added to the stored target, it would pile up and drift from
    // call to call.
    float target[3] = {s->target[0], s->target[1], s->target[2]};
    if (s->spread > 0.0f) {
        // A draw of 0 gives +spread and a draw of 1 gives -spread; with spread 2, a draw of 0.25
        // gives 2 - 1 = +1. The height is left alone.
        target[0] += s->spread - 2.0f * s->spread * RyRandFloat();
        target[2] += s->spread - 2.0f * s->spread * RyRandFloat();
    }
    for (int32_t k = 0; k < 2; ++k) {
        if (!(have & (1 << k)))
            continue;
        EngineBolt(hands[k], target);
        CrackleAt("VorzakLp", target);
    }
    // The creature faces the jittered point, even when no hand had a bolt.
    if (creature)
        for (int32_t i = 0; i < 3; ++i)
            creature->facingTarget[i] = target[i];
    return 0;
}

// The same lightning under its other name.
int32_t AIAct_Vorzak(RY_AIACT_ARGS) { return AIAct_MagicLightning(system, instance, creature, words, count, first); }
