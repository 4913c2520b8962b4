/*
 * Moves a character into its alter ego and back as a small state machine.
 * Character_StartChangeBack begins either direction, depending on whether an alter-ego change is
 * active: outward goes through states 1 and 3, back through 4 and 6, and both end at 0.
 * AlterEgo_Update must then run once a frame to count down the animation and make the change. The
 * state sits in three bits of takeOverState and the countdown in the action block's remaining
 * field.
 */
#include "game/characters/AlterEgo.h"

#include "game/characters/ControlSwap.h"
#include "game/characters/MagicEffects.h"
#include "game/actions/MagicAnims.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTempChange.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"

#include <cstring>

namespace {

// A temporary change from another source does not count, so it is not ended by this code.
bool HasAlterEgoChange(const CharacterInstance* c)
{
    return c->tempChange && c->tempChange->active && c->tempChange->source == kTempChangeAlterEgoSource;
}

// Plays the named animation when the character has it; its length, or 0.
float Play(CharacterInstance* c, const char* name)
{
    // An unknown name, or an animation the character lacks, gives -1 and leaves the current
    // animation alone. The caller uses the negative value to try another one.
    const int32_t anim = CharAnim_FindActionByName(name);
    if (anim < 0 || !CharDef_HasAnim(c->record, anim))
        return -1.0f;
    c->typeBlock.action.animation = int16_t(anim);
    CharAnim_SetNow(&c->animation, anim);
    return Magic_AnimLength(c, anim, 0);
}

void ChangeEffect(CharacterInstance* c)
{
    Character_SpawnChangeEffect(c, nullptr);
}

void Detach(CharacterInstance* c, int32_t argument)
{
    Character_DetachFromGizmos(c, argument);
}

float& Timer(CharacterInstance* c) { return c->typeBlock.action.remaining; }

} // namespace

uint32_t AlterEgo_State(const CharacterInstance* c) { return (c->takeOverState & kChangeStateMask) >> kChangeStateShift; }

void AlterEgo_SetState(CharacterInstance* c, uint32_t state)
{
    // The other bits of the word are kept. The value is cut to three bits, so 8 would be stored as
    // 0.
    c->takeOverState = (c->takeOverState & ~kChangeStateMask) | ((state & 7u) << kChangeStateShift);
}

void Character_StartChangeBack(CharacterInstance* c)
{
    if (!c)
        return;
    c->changePosition[0] = c->centre[0];
    // The centre is lowered by the body height; the result also becomes the respawn point.
    c->changePosition[1] = c->centre[1] - c->bodyHeight;
    c->changePosition[2] = c->centre[2];
    std::memcpy(c->typeBlock.respawnPoint, c->changePosition, sizeof c->changePosition);
    Detach(c, 0);
    Character_PutAwayItems(c, 0, 0, 0);
    Character_SetAction(&c->typeBlock.action, kActionAlterEgo);
    float length = 0.0f;
    if (!HasAlterEgoChange(c)) {
        length = Play(c, "Alter_Ego_Out");
        std::memcpy(c->typeBlock.action.point, c->position, sizeof c->typeBlock.action.point);
        AlterEgo_SetState(c, 1);
    } else {
        Character_EndTempChange(c, 0);
        // Set a second time so that the action holds whatever ending the temporary change did to
        // it.
        Character_SetAction(&c->typeBlock.action, kActionAlterEgo);
        length = Play(c, "Alter_Ego_Out");
        if (length < 0.0f)
            length = Play(c, "Alter_Ego_Idle");
        c->changeBackPartner = nullptr;
        // The camera eases back onto the character's own shape.
        ControlSwap_BlendCamera(c, 0.75f);
        AlterEgo_SetState(c, 4);
    }
    // A missing animation gives 0 here, so the first update already finds the time run out.
    Timer(c) = length > 0.0f ? length : 0.0f;
    c->typeBlock.action.timer = 0.0f;
}

void Character_StartChangeBackIfAlterEgo(CharacterInstance* c)
{
    if (c && HasAlterEgoChange(c))
        Character_StartChangeBack(c);
}

void Character_ClearChangeBackState(CharacterInstance* c)
{
    // A change under way also leaves a mark in the release flags.
    constexpr uint32_t kChangeReleaseMark = 0x8; // flags4564
    // In state 0 nothing is touched, not even the release mark.
    if (!c || !AlterEgo_State(c))
        return;
    AlterEgo_SetState(c, 0);
    c->flags4564 &= ~kChangeReleaseMark;
}

void AlterEgo_Update(CharacterInstance* c)
{
    if (!c || !AlterEgo_State(c))
        return;
    // Read once, before the switch and the countdown. A change of state does not restart the
    // timer, so after state 1 runs out, state 3 acts on the very next call; likewise 4 and 6.
    const bool runOut = Timer(c) <= 0.0f;
    switch (AlterEgo_State(c)) {
    case 1:
        if (runOut)
            AlterEgo_SetState(c, 3);
        break;
    case 3:
        if (runOut) {
            const CharacterParams* p = CharList_Params(c->typeId);
            if (p && p->alterEgo >= 0 &&
                Character_StartTempChange(c, 0.0f, p->alterEgo, 0, kTempChangeAlterEgoSource)) {
                ChangeEffect(c);
                Play(c, "Alter_Ego_In");
            }
            // The state ends even when there is no alter ego or the change is refused, so the
            // character is not left waiting.
            AlterEgo_SetState(c, 0);
        }
        break;
    case 4:
    case 5:
        if (runOut)
            AlterEgo_SetState(c, 6);
        break;
    case 6:
        if (runOut) {
            // Character_StartChangeBack has normally ended the change already; this catches one
            // that is still active.
            if (HasAlterEgoChange(c))
                Character_EndTempChange(c, 0);
            ChangeEffect(c);
            Play(c, "Alter_Ego_In");
            AlterEgo_SetState(c, 0);
            c->stateFlags &= ~0x4u;
            Character_SetAction(&c->typeBlock.action, -1);
        }
        break;
    default:
        // States without a step of their own, such as 2 and 7, fall back to 0.
        AlterEgo_SetState(c, 0);
        break;
    }
    Timer(c) -= Game_FrameTime;
}
