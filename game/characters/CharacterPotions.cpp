/*
 * Runs a drunk potion in two stages, told apart by the kActionPotionTransformation action.
 * Starting a transformation claims a free record and sets action.remaining to the drink
 * animation's length. The per-frame update counts that down, applies the magic change and clears
 * the action, then lets potionTime run towards the type's end routine.
 */
#include "game/characters/CharacterPotions.h"
#include "game/actions/MagicAnims.h"

#include "game/actions/PotionEffects.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/Transformations.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "game/characters/ActionBlock.h"

#include <cctype>
#include <cstring>
#include <cmath>

void Character_UpdatePotionEffect(CharacterInstance* c)
{
    PotionObject* potion = c ? c->potionEffect : nullptr;
    if (!potion || !potion->type)
        return;
    PotionRecord* type = potion->type;
    CharActionBlock& a = c->typeBlock.action;
    if (type->abilityId != kPotionDisguise && a.id == kActionPotionTransformation) {
        // Tested before subtracting, so a 1.0 s drink at 0.5 s a frame counts down for two frames
        // and ends on the third.
        if (a.remaining > 0.0f) {
            a.remaining -= Game_FrameTime;
        } else {
            if (type->abilityId == kPotionAgeing) {
                c->controlWord |= kControlAged;
                c->partsHidden = 0;
                c->partsShown |= kPartAgeing;
            }
            Magic_ChangeEffect(c);
            // The effect's time starts when the drinking ends.
            c->potionTime = Potion_Duration(potion);
            Character_SetAction(&a, -1);
        }
    }
    // Also runs on the frame that restarted the time: 12.5 s is already 12.0 after a 0.5 s frame.
    c->potionTime -= Game_FrameTime;
    if (c->potionTime <= 0.0f) {
        // Nothing here clears potionEffect, so while it stays set this branch is taken again every
        // frame.
        if (type->endRoutine)
            type->endRoutine(c, potion);
        return;
    }
    const int32_t count = gPotionParticles.count;
    if (count <= 0 || count > 7)
        return;
    const uint32_t r = Magic_Random() & 0xFFFFu;
    // The added 1 keeps the pick below count. For 7 types the divisor is 9363, and the top value
    // 65535 gives 6; 9362 would give 7.
    const int32_t pick = int32_t(r / (65535u / uint32_t(count) + 1u));
    Particles_EmitAngled(gPotionParticles.types[pick], c->position, 10, Game_FrameTime, 0, 0, nullptr);
}

void Character_StartPotionTransformation(CharacterInstance* c, int32_t target, int32_t immediate, int32_t flag)
{
    if (!c)
        return;
    int32_t i = 0;
    while (i < kTransformRecords && gTransformRecords[i].inUse)
        ++i;
    // With every record in use, the character is left unchanged.
    if (i == kTransformRecords)
        return;
    TransformRecord& r = gTransformRecords[i];
    c->transformRecord = i;
    r.inUse = 1;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, kActionPotionTransformation);
    const int32_t anim = (Magic_Random() & 1) ? kAnimDrinkB : kAnimDrinkA;
    Magic_PlayNow(c, anim);
    a.animation = int16_t(anim);
    a.remaining = a.timer = Magic_AnimLength(c, anim, 0);
    c->takeOverState = (c->takeOverState & ~(kTransformStateMask | kTransformFlag)) | kTransforming |
                       (flag ? kTransformFlag : 0u);
    r.source = c;
    Transform_Centre(c, r.points[0]);
    r.trailTimer = 0.0f;
    r.targetType = target;
    r.ownType = c->typeId;
    // Nothing loads a type's data on request: the change waits for a type that is already loaded.
    if (immediate)
        a.remaining = 0.0f;
}
