#include "game/actions/CharControl.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoPullChain.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/gizmos/GizmoSignalStep.h"
#include "game/gizmos/GizmoSwitchStep.h"
#include "game/gizmos/GizmoTeleportCrawl.h"
#include "game/gizmos/GrappleCharacter.h"
#include "game/gizmos/LadderCharacter.h"
#include "game/gizmos/LedgeCharacter.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/support/ActionBlock.h"
#include "game/support/GameMaths.h"
#include "game/spells/MagicCharacter.h"
#include "game/spells/SpellCharacterLink.h"

#include <cstring>
#include <unordered_map>

// The pull chain and the hatch crawl keep state of their own between frames
// (the chain or hatch used, the crawl phase, the flaps); it lives here, keyed by
// the character, only while the character is in that action. Everything the
// character record has is copied in before the update and back after it.
namespace {

constexpr int32_t kUseKindPullChain = 41;
constexpr int32_t kUseKindTeleport = 38;

std::unordered_map<const CharacterInstance*, ChainPuller> gPullers;
std::unordered_map<const CharacterInstance*, TeleportCrawler> gCrawlers;

CharacterInstance* Of(void* character) { return static_cast<CharacterInstance*>(character); }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }
uint32_t TypeFlags(const CharacterInstance* c) { return c->entry ? c->entry->kindFlags : 0u; }

UseLinkRecord* Record(CharacterInstance* c) { return gGizmoUse.linkRecord ? gGizmoUse.linkRecord(c) : nullptr; }

// The frame's request: the action button, for a character the pad drives.
int32_t InputRequest(const CharInputs& in) { return in.actionPressed || in.actionHeld ? 1 : 0; }

void WriteAction(CharacterInstance* c, int32_t id)
{
    if (c->typeBlock.action.id != id)
        Character_SetAction(&c->typeBlock.action, static_cast<int16_t>(id));
}

void PullChainStep(CharacterInstance* c, const CharInputs& in)
{
    const PullChainCharacterHooks& h = gPullChainCharacter;
    CharActionBlock& a = c->typeBlock.action;
    ChainPuller& p = gPullers[c];
    if (a.id != h.pullChainAction)
        p = ChainPuller{};
    p.character = c;
    p.actionId = a.id;
    p.actionAnim = a.animation;
    p.actionTimer = a.timer;
    p.inputRequest = InputRequest(in);
    p.playerControlled = Character_IsPlayerControlled(c) != 0;
    p.lockFacing = c->facingLock != 0;
    p.facing = c->facingYaw;
    p.yaw = p.yawCopy = c->yaw;
    Copy3(p.searchPoint, c->position);
    Copy3(p.position, c->position);
    Copy3(p.moveVelocity, c->velocity);
    p.padPressed = in.actionPressed ? h.dropButton : 0u;
    p.typeFlags = TypeFlags(c);

    Character_PullChainUpdate(gCurrentWorld, &p, Game_FrameTime);

    WriteAction(c, p.actionId);
    a.animation = static_cast<int16_t>(p.actionAnim);
    a.timer = p.actionTimer;
    c->facingYaw = p.facing;
    c->yaw = p.yaw;
    Copy3(c->position, p.position);
    if (p.actionId != h.pullChainAction)
        gPullers.erase(c);
}

void TeleportStep(CharacterInstance* c, const CharInputs& in)
{
    CharActionBlock& a = c->typeBlock.action;
    TeleportCrawler& t = gCrawlers[c];
    if (a.id != gTeleportCrawl.teleportAction) {
        const float cooldown = t.useCooldown;
        t = TeleportCrawler{};
        t.useCooldown = cooldown;
    }
    t.character = c;
    t.typeFlags = TypeFlags(c);
    t.actionId = a.id;
    t.actionAnim = a.animation;
    t.actionTimer = a.timer;
    t.inputRequest = InputRequest(in);
    t.playerControlled = Character_IsPlayerControlled(c) != 0;
    t.lockFacing = c->facingLock != 0;
    t.facing = c->facingYaw;
    t.yaw = c->yaw;
    Copy3(t.searchPoint, c->position);
    Copy3(t.centrePoint, c->centre);
    Copy3(t.position, c->position);
    Copy3(t.velocity, c->velocity);

    Character_TeleportUpdate(gCurrentWorld, &t, in.actionPressed, Game_FrameTime);

    WriteAction(c, t.actionId);
    a.animation = static_cast<int16_t>(t.actionAnim);
    a.timer = t.actionTimer;
    c->facingYaw = t.facing;
    c->yaw = t.yaw;
    Copy3(c->position, t.position);
    Copy3(c->velocity, t.velocity);
    if (t.actionId != gTeleportCrawl.teleportAction)
        gCrawlers.erase(c);
}

// The use records of both gizmos, through the character's link record.
bool NotUsingChain(ChainPuller* p) { return Character_NotUsingGizmo(Of(p->character)) != 0; }
void CheckChainReach(ChainPuller* p, GizmoPullChain* chain)
{
    Character_CheckUseReach(Of(p->character), kUseKindPullChain, chain, 0, -1);
}
// The object the character's use record asks for, when it is of the kind.
template <class T> T* Requested(void* character, int32_t kind)
{
    UseLinkRecord* r = Record(Of(character));
    return r && UseInfo_Kind(r->requestedInfo) == kind ? static_cast<T*>(r->requestedObject) : nullptr;
}
GizmoPullChain* UsedChain(ChainPuller* p) { return Requested<GizmoPullChain>(p->character, kUseKindPullChain); }
void ClearUse(ChainPuller* p)
{
    if (UseLinkRecord* r = Record(Of(p->character))) {
        r->requestedObject = nullptr;
        r->requestedInfo = 0;
    }
}
bool HasTeleportCandidate(TeleportCrawler* t) { return Character_HasRequestedUse(Of(t->character)) != 0; }
void OfferTeleport(TeleportCrawler* t, GizmoTeleport* hatch)
{
    Character_CheckUseReach(Of(t->character), kUseKindTeleport, hatch, 0, -1);
}
GizmoTeleport* TeleportTarget(TeleportCrawler* t) { return Requested<GizmoTeleport>(t->character, kUseKindTeleport); }

// The animations of the character's model, through the action services.
bool ChainHasAnim(ChainPuller* p, int32_t anim)
{
    return gCharActionServices.hasAnim && gCharActionServices.hasAnim(Of(p->character), anim) != 0;
}
float ChainAnimLength(ChainPuller* p, int32_t anim)
{
    return gCharActionServices.animLength ? gCharActionServices.animLength(Of(p->character), anim) : 0.0f;
}
bool CrawlHasAnim(TeleportCrawler* t, int32_t anim)
{
    return gCharActionServices.hasAnim && gCharActionServices.hasAnim(Of(t->character), anim) != 0;
}
float CrawlAnimLength(TeleportCrawler* t, int32_t anim)
{
    return gCharActionServices.animLength ? gCharActionServices.animLength(Of(t->character), anim) : 0.0f;
}

// The level's hatches (none before the type is registered).
GizmoManager* Hatches(WorldInfo* level)
{
    return level && gGizmoTeleportType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTeleportType)
                                            : nullptr;
}

} // namespace

void CharControl_LaterGizmoSteps(CharacterInstance* c, const CharInputs& in)
{
    if (!c)
        return;
    PullChainStep(c, in);
    TeleportStep(c, in);
    Character_LedgeStep(gCurrentWorld, c, InputRequest(in), Game_FrameTime);
    Character_LadderStep(gCurrentWorld, c, InputRequest(in), Game_FrameTime);
    // An AI character's grapple frame is its script's (Grapple_UpdateHang).
    if (Character_IsPlayerControlled(c))
        Character_GrappleStep(gCurrentWorld, c, 0, false, Game_FrameTime);
    Character_SecurityDoorStep(gCurrentWorld, c, in.actionPressed != 0, Game_FrameTime);
    Character_SignalStep(gCurrentWorld, c, Game_FrameTime);
    Character_SwitchStep(gCurrentWorld, c, in.actionPressed != 0, Game_FrameTime);
    // Casting at magic targets is held on the use button.
    Character_MagicStep(gCurrentWorld, c, in.actionPressed != 0, in.actionHeld != 0);
    Character_SpellStep(c, Game_FrameTime);
}

void CharControl_InstallGizmoUseHooks()
{
    PullChainCharacterHooks& h = gPullChainCharacter;
    if (!h.notUsingChain)
        h.notUsingChain = NotUsingChain;
    if (!h.checkUseReach)
        h.checkUseReach = CheckChainReach;
    if (!h.usedChain)
        h.usedChain = UsedChain;
    if (!h.clearUse)
        h.clearUse = ClearUse;
    if (!h.hasAnim)
        h.hasAnim = ChainHasAnim;
    if (!h.animLength)
        h.animLength = ChainAnimLength;
    if (!gTeleportCrawl.hasAnim)
        gTeleportCrawl.hasAnim = CrawlHasAnim;
    if (!gTeleportCrawl.animLength)
        gTeleportCrawl.animLength = CrawlAnimLength;
    if (!gTeleportCrawl.manager)
        gTeleportCrawl.manager = Hatches;
    if (!gTeleportCrawl.hasUseCandidate)
        gTeleportCrawl.hasUseCandidate = HasTeleportCandidate;
    if (!gTeleportCrawl.offerUse)
        gTeleportCrawl.offerUse = OfferTeleport;
    if (!gTeleportCrawl.useTarget)
        gTeleportCrawl.useTarget = TeleportTarget;
    LedgeCharacter_InstallHooks();
    LadderCharacter_InstallHooks();
    GrappleCharacter_InstallHooks();
    if (!gCharacterServices.release.releaseSecurityDoor)
        gCharacterServices.release.releaseSecurityDoor = Character_ReleaseSecurityDoorOf;
    if (!gCharacterServices.release.releaseSwitch)
        gCharacterServices.release.releaseSwitch = Character_ReleaseSwitchOf;
}
