#include "game/actions/PartCallbacks.h"

#include "game/actions/BladeSweep.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/ActionBlock.h"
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
int32_t RandomRate() { return int32_t((2.0f * RyRandFloatState(&gPartCallbackFloatRandom) - 1.0f) * 65536.0f); }

void Spawn(int32_t effect, const float* at) { Effect_Spawn(effect, at, 1); }

} // namespace

void PartCB_ProjectileStart(EffectPart* part)
{
    if (!part)
        return;
    part->flags = (part->flags & ~kPartCallbackBit14) | kPartTumbling;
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

float Part_LandedLinger(int32_t kind) { return (kind & 1) ? 2.5f : (kind & 2) ? 10.0f : 5.0f; }

void PartCB_DroppingLanded(EffectPart* part)
{
    if (!part)
        return;
    part->lifeLeft = Part_LandedLinger(part->kind);
    Sfx_PlayNamed("kubo_PLOP", part->position);
}

void Character_BladeDeflectSparks(CharacterInstance* c)
{
    if (!c || c->bladeColour[0] == kBladeNoColour || c->bladeColour[0] >= 5)
        return;
    const int16_t effect = gBladeColours[c->bladeColour[0]].effects[0];
    if (effect == -1 || !(c->actionMarks2 & kMarksDeflectSparks))
        return;
    // The type's own blade locators, both on the model.
    const float* base = nullptr;
    const float* tip = nullptr;
    if (!gBladeServices.typeLocators || !gBladeServices.typeLocators(c, 0, &base, &tip) || !base || !tip)
        return;
    const float* a = base + 12;
    const float* b = tip + 12;
    const float mid[3] = {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f};
    Spawn(effect, a);
    Spawn(effect, mid);
    Spawn(effect, b);
}

void Part_Deflect(EffectPart* part, CharacterInstance* c, int32_t effect)
{
    if (!part || !c)
        return;
    if (FixedAction_Is(c->typeBlock.action.id, gFixedActions.hold))
        c->targetYaw = Action_YawTowards(part->position[0] - c->position[0], part->position[2] - c->position[2]);
    Part_Kill(part, 0);
    if (effect != -1)
        Character_BladeDeflectSparks(c);
}
