/*
 * Runs the turning points in an effect part's life: a thrown part starts to tumble, ends in an
 * explosion, lingers after landing or is removed when a character deflects it. The tumble draws
 * from the two random states defined here, so equal states give an equal spin. A null part is
 * ignored throughout.
 */
#include "game/actions/PartCallbacks.h"

#include "game/characters/DeflectSparks.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/FixedActionIds.h"
#include "game/combat/Blasts.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/rycore/ryrandom.h"

uint32_t gPartCallbackRandom = 12345;
uint32_t gPartCallbackFloatRandom = 523948671;

namespace {

// 1 to 3: the axis a tumble turns about.
uint8_t RandomAxis() { return uint8_t(1 + (RyRandState(&gPartCallbackRandom) % 65535u) / 21845u); }
// Stretches the 0 to 1 draw to -65536 to 65536, so the sign gives the direction: 0.25 becomes
// -32768.
int32_t RandomRate() { return int32_t((2.0f * RyRandFloatState(&gPartCallbackFloatRandom) - 1.0f) * 65536.0f); }

} // namespace

void PartCB_ProjectileStart(EffectPart* part)
{
    if (!part)
        return;
    // Tumbling is a behaviour bit: the part system reads it from the bits the part was made with.
    part->partFlags = (part->partFlags & ~kPartCallbackBit14) | kPartTumbling;
    // The remainder is at most 65534, which divided by 21845 gives 2 and so axis 3; a modulus of
    // 65536 could yield 4.
    part->tumbleAxis1 = RandomAxis();
    part->tumbleRate1 = RandomRate();
    do
        part->tumbleAxis2 = RandomAxis();
    while (part->tumbleAxis2 == part->tumbleAxis1);
    part->tumbleRate2 = RandomRate();
}

void PartCB_ProjectileEnd(EffectPart* part, int32_t)
{
    if (part)
        Game_Explosion(part->position, 39, 0.75f);
}

// Bit 0 is tested first, so kind 3 lingers 2.5.
float Part_LandedLinger(int32_t kind) { return (kind & 1) ? 2.5f : (kind & 2) ? 10.0f : 5.0f; }

void PartCB_DroppingLanded(EffectPart* part)
{
    if (!part)
        return;
    part->lifeLeft = Part_LandedLinger(part->kind);
    Sfx_PlayNamed("kubo_PLOP", part->position);
}

void Part_Deflect(EffectPart* part, CharacterInstance* c, int32_t effect)
{
    if (!part || !c)
        return;
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.hold))
        c->targetYaw = Action_YawTowards(part->position[0] - c->position[0], part->position[2] - c->position[2]);
    // Comes after the turn, which still needs the part's position.
    Part_Kill(part, 0);
    if (effect != -1)
        Character_BladeDeflectSparks(c);
}
