#include "game/camera/CameraPlayers.h"

#include "game/camera/CameraNeighbours.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderModes.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/AbilityRules.h"
#include "game/characters/CharacterContacts.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/combat/Detonators.h"
#include "game/gizmos/GizmoBase.h"
#include "game/front-end/AreaLoading.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/extras/Extras.h"
#include "game/controls/GamePads.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "game/levels/AreaTable.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/scene/Socks.h"
#include "ry2api/rycore/rypad.h"

#include <cstring>

namespace {

// Each slot's place along the socks, kept with the slot's character: a new
// character in the slot, or the slot read empty, starts it from nowhere.
struct SlotSock {
    const CharacterInstance* character = nullptr;
    SockLocation location{};
};
SlotSock gSlotSocks[kMaxPlayers];

SockLocation* SockOf(int32_t slot, const CharacterInstance* c)
{
    SlotSock& s = gSlotSocks[slot];
    if (s.character != c) {
        s.character = c;
        s.location = SockLocation{};
        s.location.sock = -1;
        s.location.point = 0xFFFF;
    }
    return &s.location;
}

// A pad axis byte (127.5 centre, y growing downwards) in -1..1.
float StickAxis(uint8_t b) { return (static_cast<float>(b) - 127.5f) * 0.007843138f; }

const CharacterInstance* Active(int32_t slot)
{
    if (slot < 0 || slot >= kMaxPlayers)
        return nullptr;
    const CharacterInstance* c = PlayerSlots[slot];
    return c && (c->stateFlags & kCharActive) ? c : nullptr;
}

// Definition flag words the cameras test: the first word's 0x2000 frames the
// character as a flyer, its 0x40 lets a running fade hide the silhouette.
constexpr uint32_t kDefFlying = 0x2000;
constexpr uint32_t kDefFadeHidesSilhouette = 0x40;
// The throw value from which the camera follows what the character threw, and
// how far from its owner that object is looked for.
constexpr float kThrowFollowValue = 0.3f;
constexpr float kThrownRange = 25.0f;
// Pointer aiming: the action flag of actions that aim with the pointer.
constexpr uint32_t kActionAimsWithPointer = 0x2000;

void ReadDefinition(const CharacterInstance* c, CamPlayer& p)
{
    p.abilityBits = static_cast<uint32_t>(Character_GetSpellAbilities(c));
    const CharListEntry* e = c->entry;
    const uint32_t flags = e ? e->kindFlags : 0u;
    p.flying = (flags & kDefFlying) != 0;
    p.sideViewCapable = CharText_HasFlag(e, "side_view");
    // no definition keyword gives the may-rise flag: riders never climb a side-view sock.
    p.mayRise = 0;
    p.canShowSilhouette = c->canShowSilhouette;
    p.fadeBlocksSilhouette = (flags & kDefFadeHidesSilhouette) && c->fadeTime > 0.0f;
}

void ReadMotion(const CharacterInstance* c, CamPlayer& p)
{
    p.ridesOther = (c->riding & 1) && c->typeBlock.controller;
    p.orientationMode = c->orientationMode;
    if (c->orientationMode == 4 || c->orientationMode == 5)
        for (int32_t row = 0; row < 3; ++row)
            std::memcpy(&p.axes[row * 3], &c->externalMatrix[row * 4], 3 * sizeof(float));
    p.flightYaw = c->flightYaws[0] ? c->flightYaws[0] : c->flightYaws[1];
    p.hidden = gContactActions.inBarrel >= 0 && c->typeBlock.action.id == gContactActions.inBarrel;
    p.deepInLiquid = c->deepWater != 0;
    // the ground record names no object under the character: no flagged ground.
    p.onFlaggedObject = 0;
    p.hopTimer = c->hopTimer;
    std::memcpy(p.travel, c->travel, sizeof p.travel);
    p.actionProgress = c->typeBlock.action.progress;
    p.pathWait = c->pathWait;
    p.hangGizmoKind = c->actionGizmo ? c->actionGizmo->typeIndex : 0;
}

void ReadPad(const CharacterInstance* c, CamPlayer& p)
{
    p.pointerAiming = (ActionType_Get(c->typeBlock.action.id)->flags & kActionAimsWithPointer) != 0;
    // the pad layer keeps no pointer position: a pointer-aiming look stays centred.
    p.pointerOffset[0] = p.pointerOffset[1] = 0.0f;
    const GamePadState* pad = c->typeBlock.control;
    if (!pad)
        return;
    // A digital pad looks with the right-hand directions.
    const uint32_t look = pad->rightDirections;
    p.lookButtons[0] = (look & kPadUp) != 0;
    p.lookButtons[1] = (look & kPadDown) != 0;
    p.lookButtons[2] = (look & kPadLeft) != 0;
    p.lookButtons[3] = (look & kPadRight) != 0;
    uint32_t gameButtons = 0;
    for (int32_t word = 1; word <= 7; ++word)
        gameButtons |= gPadMasks[size_t(word)];
    p.padActive = pad->stickMagnitude > 0.0f || (pad->words[1] & gameButtons) != 0;
}

// A construction keeps no framing weight of its own: its piece is weighed
// against the character by their distances from the eye.
constexpr float kConstructionFramingWeight = 0.0f;

// A character levitating a piece frames the piece, when it belongs to one of
// the current level's constructions.
bool ReadLocomoteFraming(const CharacterInstance* c, CamPlayer& p)
{
    if (gLocomoteCaster.locomoteAction < 0 || c->typeBlock.action.id != gLocomoteCaster.locomoteAction)
        return false;
    auto* piece = static_cast<LocomotePiece*>(c->typeBlock.action.object);
    GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* m = sys && gGizmoLocomoteType >= 0 ? GizmoSys_GetManager(sys, gGizmoLocomoteType) : nullptr;
    auto* g = piece ? dynamic_cast<GizmoLocomote*>(GizmoLocomote_FindByPieceObject(m, piece->special)) : nullptr;
    if (!g)
        return false;
    GizmoLocomote_GetPieceViewPoint(g, piece, nullptr, p.secondary, 0);
    p.hasSecondary = 1;
    p.secondaryWeight = kConstructionFramingWeight;
    return true;
}

void ReadFraming(const CharacterInstance* c, CamPlayer& p)
{
    // what it holds or pushes names no collision object: held objects never count as the hit.
    p.hasHeldObject = 0;
    // A rider frames itself and what it rides, weighted by the eye.
    if (p.ridesOther) {
        p.hasSecondary = 1;
        for (int32_t i = 0; i < 3; ++i)
            p.secondary[i] = (c->centre[i] + c->typeBlock.controller->centre[i]) * 0.5f;
        p.secondaryWeight = 0.0f;
    }
    // In build mode the builder names the point it frames for a player: the ground
    // under it, or the piece it works on. Otherwise what the action frames replaces the ride.
    float built[3];
    if (Builder_GetFocusPosition(theBuilderEditor, gCurrentWorld, c, built)) {
        p.hasSecondary = 1;
        std::memcpy(p.secondary, built, sizeof built);
        p.secondaryWeight = 0.0f;
        return;
    }
    if (ReadLocomoteFraming(c, p))
        return;
    if (c->throwValue >= kThrowFollowValue)
        if (const PlacedDetonator* thrown = Thing_FindOwnedBy(c, kThrownRange)) {
            p.thrownObject = thrown;
            std::memcpy(p.thrownPoint, thrown->world, sizeof p.thrownPoint);
        }
}

} // namespace

int32_t GameCam_CountPlayers()
{
    int32_t n = 0;
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
        n += Active(slot) != nullptr;
    return n;
}

int32_t GameCam_ReadPlayer(int32_t slot, CamPlayer* out)
{
    const CharacterInstance* c = Active(slot);
    if (!c) {
        if (slot >= 0 && slot < kMaxPlayers)
            gSlotSocks[slot] = SlotSock{}; // the next character in it starts afresh
        return 0;
    }
    if (!out)
        return 0;
    CamPlayer& p = *out;
    p.present = 1;
    p.inPlay = (c->stateFlags >> 24) == 0; // not dying
    std::memcpy(p.position, c->position, sizeof p.position);
    std::memcpy(p.velocity, c->velocity, sizeof p.velocity);
    if (c->entry) {
        p.heightAbove = c->entry->top;
        p.heightBelow = -c->entry->bottom;
    }
    p.scale = c->lifeScale > 0.0f ? c->lifeScale : 1.0f;
    p.radius = c->scaledRadius;
    p.moveSpeed = c->speed;
    p.speedModifier = 1.0f;
    p.action = c->typeBlock.action.id;
    p.subState = c->typeBlock.action.subState;
    p.facingYaw = c->yaw;
    p.sock = SockOf(slot, c);
    p.areaMask[0] = static_cast<uint32_t>(c->areaMask);
    p.areaMask[1] = static_cast<uint32_t>(c->areaMask >> 32);
    if (const GamePadState* pad = c->typeBlock.control) {
        p.hasPad = 1;
        p.padDigital = pad->inputKind == 1;
        if (const RyPadRecord* r = pad->engineRecord) {
            p.leftStick[0] = StickAxis(r->sticks[0]);
            p.leftStick[1] = -StickAxis(r->sticks[1]);
            p.rightStick[0] = StickAxis(r->sticks[2]);
            p.rightStick[1] = -StickAxis(r->sticks[3]);
        }
    }
    p.inVehicleState = Character_TestStateBit20(c);
    p.invisibilityTimer = c->invisibilityTimer;
    p.idleTime = c->idleTimer;
    ReadDefinition(c, p);
    ReadMotion(c, p);
    ReadPad(c, p);
    ReadFraming(c, p);
    return 1;
}

int32_t GameCam_LevelHasSocks() { return gGameSocks != nullptr; }

int32_t GameCam_ShopView(float* eye, float* target)
{
    Shop* shop = gCurrentWorld ? gCurrentWorld->shop : nullptr;
    if (!Shop_UsesShopCamera(shop))
        return 0;
    Shop_GetCamera(shop, eye, target);
    return 1;
}

namespace {

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

} // namespace

uint32_t GameCam_FrameCounter() { return gGameFramework ? gGameFramework->frame.frameCount : 0u; }

float GameCam_GameTime() { return gGameTimers.play.time; }

int32_t GameCam_Paused() { return gGameFramework && gGameFramework->frame.paused ? 1 : 0; }

int32_t GameCam_FreeRoam() { return gAreaKind.freeRoam ? 1 : 0; }

uint32_t GameCam_LevelFlagWord()
{
    const LevelRecord* l = CurrentLevel();
    return l ? l->flags : 0u;
}

int32_t GameCam_IsBuilderLevel()
{
    const LevelRecord* l = CurrentLevel();
    return l && (l->flags2 & kLevel2BuiltByBuilder) ? 1 : 0;
}

int32_t GameCam_NarrowSocksLevel()
{
    const LevelRecord* l = CurrentLevel();
    return l && ((l->flags & (1u << 21)) || (l->flags2 & 0x80u)) ? 1 : 0;
}

int32_t GameCam_SplitOverride()
{
    const LevelRecord* l = CurrentLevel();
    return l && (l->splitScreenMode == 1 || l->splitScreenMode == 2) ? static_cast<int32_t>(l->splitScreenMode) : 0;
}

int32_t GameCam_ExtraOn(int32_t index)
{
    if (!gExtras.list || index < 0 || index >= gExtras.count)
        return 0;
    return gExtras.list[index].on ? 1 : 0;
}

int32_t GameCam_BuilderArea()
{
    return gCurrentWorld && gCurrentWorld->area && (gCurrentWorld->area->flags & kAreaCanUseBuilder) ? 1 : 0;
}

int32_t GameCam_BuilderPlayMode() { return Builder_IsTestPlayMode(nullptr); }

int32_t GameCam_ViewLookWeights(int32_t player, float* upper, float* lower)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s)
        return 0;
    const SplitScreenView* view = VirtualSplitScreen_GetSlotView(s, VirtualSplitScreen_GetPlayerSlot(s, player));
    if (!view)
        return 0;
    *upper = view->upAmount;
    *lower = view->downAmount;
    return 1;
}

void GameCam_RequestResplit()
{
    if (VirtualSplitScreen* s = Framework_GetSplitScreen())
        VirtualSplitScreen_ResetPhase(s);
}
