#include "game/spells/SpellSteps.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameAngles.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"

#include <cstdlib>

void Spell_LevitationFeedback(CharacterInstance* c)
{
    if (!c)
        return;
    if (GamePadState* pad = c->typeBlock.control)
        if (pad->engineRecord)
            GamePad_RumbleSeconds(pad->engineRecord, kLevitationRumble);
    GameCam_JoltMedium(nullptr); // the default camera
    // The world keeps no water system, so the push up (0, 5.0, 0) moves no water.
    GameSfx_Play(kLevitationSound, c->centre, 0);
}

void Spell_OnLevitationDrop(CharacterInstance*)
{
    // No character type binds a levitation-drop animation, so the landing never shakes.
}

namespace {

void Queue(CharacterInstance*, int32_t, int32_t)
{
    // No routine queues one character animation after another: the cast animations change with their actions.
}

float Stick(const CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    return pad ? pad->stickMagnitude : 0.0f;
}

// Seconds from the animation's first frame to a frame of it.
float FlourishTime(const CharacterInstance* c, float frame)
{
    return ActionAsk_AnimTime(c, kCastFlourishAnimation, 0.0f, frame, 0);
}

} // namespace

void Spell_StepCast(CharacterInstance* c)
{
    if (!c)
        return;
    const int32_t bolt = c->castBolt;
    const int32_t animation = ActionAsk_CurrentAnim(c);
    const bool acting = c->typeBlock.action.id >= 0;
    if (animation == kCastAnimation && bolt < 0 && acting)
        Queue(c, kCastTurnAnimation, kCastAnimation);
    if (ActionType_Get(c->typeBlock.action.id)->flags & kActionTypeNoCast)
        return;
    CharacterInstance* controller = Spell_GetController(c);
    if (bolt >= 0) {
        // The controller aims where the character it casts for aims.
        if (controller != c)
            controller->targetRecord = c->targetRecord;
        // No action is fixed as the levitating one, so a levitation cast gives no feedback here.
        Spell_StartCast(c);
    }
    if (!(c->riding & 1u)) {
        const float stick = Stick(c);
        if (bolt >= 0 && ActionAsk_HasAnim(c, kCastAnimation) &&
            (animation == kCastTurnAnimation || (animation == kCastRunAnimation && stick != 0.0f))) {
            Queue(c, kCastAnimation, -1);
        } else if (animation == kCastAnimation && bolt < 0) {
            if (std::abs(Angle_Diff16(c->yaw, c->targetYaw)) > kCastTurnLimit)
                Queue(c, kCastTurnAnimation, -1);
        } else if (animation == kCastFlourishAnimation && c->record) {
            const float key = FlourishTime(c, CharDef_GetAnimKeyFrame(c->record, kCastFlourishAnimation, 0));
            const float now = FlourishTime(c, c->animation.frame);
            if (now >= key && now <= key + 1.0f && gSpellBolts.generic >= 0) {
                c->castBolt = static_cast<int16_t>(gSpellBolts.generic);
                Spell_StartCast(c);
            }
        }
    }
    // The recast step is not built, so no controller carries the recast flag and no cast repeats.
}

int32_t Spell_StartCast(CharacterInstance* character)
{
    if (!character || character->castBolt < 0)
        return 0;
    const int32_t bolt = character->castBolt;
    character->castBolt = -1;
    return Character_ShootBolts(character, bolt, 0);
}
