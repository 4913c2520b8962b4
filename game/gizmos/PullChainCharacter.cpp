// The character routines a chain puller's step calls: its animations' stop
// and breakout states and speeds, its items, the chain hints, the drop sound
// and the jolt. A puller without a character gets the neutral answer.

#include "game/gizmos/GizmoPullChain.h"

#include "game/actions/ActionAsks.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAnimFrames.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoUse.h"
#include "game/hud/Hints.h"
#include "game/items/ItemSlots.h"
#include "game/sound/GameSfx.h"

namespace {
constexpr int32_t kUseKindPullChain = 41;

CharacterInstance* Of(ChainPuller* p) { return p ? static_cast<CharacterInstance*>(p->character) : nullptr; }
} // namespace

// The animations of the character's model, through the action asks.
bool PullChainCharacter_HasAnim(ChainPuller* p, int32_t anim) { return ActionAsk_HasAnim(Of(p), anim) != 0; }

float PullChainCharacter_AnimLength(ChainPuller* p, int32_t anim) { return Of(p) ? ActionAsk_AnimLength(Of(p), anim) : 0.0f; }

bool PullChainCharacter_AnimFrame(ChainPuller* p, float* frame)
{
    const float* f = Of(p) ? CharAnim_GetFramePtr(&Of(p)->animation, p->actionAnim, 1, 0) : nullptr;
    if (f)
        *frame = *f;
    return f != nullptr;
}

bool PullChainCharacter_NotUsingChain(ChainPuller* p) { return Character_NotUsingGizmo(Of(p)) != 0; }

void PullChainCharacter_CheckUseReach(ChainPuller* p, GizmoPullChain* chain)
{
    if (Of(p))
        Character_CheckUseReach(Of(p), kUseKindPullChain, chain, 0, -1);
}

// The object the character's use record asks for, when it is a chain.
GizmoPullChain* PullChainCharacter_UsedChain(ChainPuller* p)
{
    const UseLinkRecord* r = Character_UseLink(Of(p));
    return r && UseInfo_Kind(r->requestedInfo) == kUseKindPullChain ? static_cast<GizmoPullChain*>(r->requestedObject)
                                                                     : nullptr;
}

void PullChainCharacter_ClearUse(ChainPuller* p)
{
    if (UseLinkRecord* r = Character_UseLink(Of(p))) {
        r->requestedObject = nullptr;
        r->requestedInfo = 0;
    }
}

int32_t PullChainCharacter_BreakoutState(ChainPuller* p)
{
    return Of(p) ? Character_GetBreakoutState(Of(p), nullptr) : 0;
}

bool PullChainCharacter_AnimSpeeds(ChainPuller* p, int32_t anim, float* x, float* z)
{
    return Of(p) && CharDef_GetAnimSpeeds(Of(p)->record, anim, x, z) != 0;
}

bool PullChainCharacter_AnimAtStop(ChainPuller* p) { return Of(p) && Character_GetStopState(Of(p), nullptr) != 0; }

void PullChainCharacter_PutAwayItems(ChainPuller* p)
{
    if (Of(p))
        Character_PutAwayItems(Of(p), 1, 0, 1);
}

void PullChainCharacter_MarkHintSeen(ChainPuller*, int32_t hint) { Hint_MarkSeen(hint); }

// A hint not shown yet keeps waiting for its showing; a shown one is marked seen.
void PullChainCharacter_MarkHintSeenOrHold(ChainPuller*, int32_t hint)
{
    HintRecord* r = Hint_FindById(hint);
    if (r && r->state != kHintOff && r->showCount > 0)
        Hint_MarkRecordSeen(r);
}

void PullChainCharacter_PlayDrop(const float* position)
{
    const int32_t sample = GameSfx_FindSample("PullChain_Drop");
    if (sample >= 0)
        GameSfx_PlaySoundDefault(sample, position, 0xFFFFFFFFu);
}

void PullChainCharacter_JoltAndRumble(ChainPuller* p)
{
    CharacterInstance* c = Of(p);
    if (!c)
        return;
    GameCam_JoltSmall(GameCam_ForCharacter(c));
    if (const GamePadState* pad = c->typeBlock.control; pad && pad->engineRecord) {
        GamePad_RumbleStrength(pad->engineRecord, 0.25f);
        GamePad_RumbleFrames(pad->engineRecord, 2);
    }
}
