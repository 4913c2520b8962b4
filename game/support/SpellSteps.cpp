/*
 * Gives the rumble, camera jolt, water push and sound of a levitation, and triggers them when a
 * levitated object lands.
 */
#include "game/support/SpellSteps.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/GamePads.h"
#include "game/support/GameSfx.h"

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
    // The default drop animation of -1 or an unset animation hook turns the landing off.
    if (!c || s.dropAnimation < 0 || !s.animation || s.animation(c) != s.dropAnimation)
        return;
    // Exactly 0.25 s is still too early; the dropped flag set below stops a second landing.
    if ((s.dropped && s.dropped(c)) || !(c->typeBlock.action.timer > 0.25f))
        return;
    Spell_LevitationFeedback(c);
    if (s.setDropped)
        s.setDropped(c);
}
