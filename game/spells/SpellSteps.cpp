#include "game/spells/SpellSteps.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameAngles.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"

#include <cstdlib>

LevitationDropServices gLevitationDrop;

void Spell_LevitationFeedback(CharacterInstance* c)
{
    if (!c)
        return;
    if (GamePadState* pad = c->typeBlock.control)
        if (pad->engineRecord)
            GamePad_RumbleSeconds(pad->engineRecord, kLevitationRumble);
    GameCam_JoltMedium(nullptr); // the default camera
    static const float kPush[3] = {0.0f, 5.0f, 0.0f};
    if (gLevitationDrop.waterPush)
        gLevitationDrop.waterPush(c->position, kPush);
    GameSfx_Play(kLevitationSound, c->centre, 0);
}

void Spell_OnLevitationDrop(CharacterInstance* c)
{
    const LevitationDropServices& s = gLevitationDrop;
    if (!c || s.dropAnimation < 0 || !s.animation || s.animation(c) != s.dropAnimation)
        return;
    if ((s.dropped && s.dropped(c)) || !(c->typeBlock.action.timer > 0.25f))
        return;
    Spell_LevitationFeedback(c);
    if (s.setDropped)
        s.setDropped(c);
}

CastStepServices gCastSteps;

namespace {

void Queue(CharacterInstance* c, int32_t animation, int32_t after)
{
    if (gCastSteps.queueAnimation)
        gCastSteps.queueAnimation(c, animation, after);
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
    const CastStepServices& s = gCastSteps;
    if (!c)
        return;
    const int32_t bolt = c->castBolt;
    const int32_t animation = ActionAsk_CurrentAnim(c);
    const bool acting = c->typeBlock.action.id >= 0;
    if (animation == kCastAnimation && bolt < 0 && acting)
        Queue(c, kCastTurnAnimation, kCastAnimation);
    if (ActionType_Get(c->typeBlock.action.id)->flags & kActionTypeNoCast)
        return;
    CharacterInstance* controller = Character_GetSpellController(c);
    if (bolt >= 0) {
        // The controller aims where the character it casts for aims.
        if (controller != c)
            controller->targetRecord = c->targetRecord;
        if (bolt == gSpellBolts.levitation && s.levitatingAction >= 0 && c->typeBlock.action.id == s.levitatingAction)
            Spell_LevitationFeedback(c);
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
    const bool playerOrFree = (controller->stateFlags & kCharPlayerControlled) || controller->playerIndex < 0;
    if (s.recastFlag && s.recastFlag(controller) && playerOrFree && s.recast)
        s.recast(controller);
}
