#include "game/camera/CameraPlayers.h"

#include "game/camera/CameraNeighbours.h"
#include "game/builder/BuilderModes.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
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
