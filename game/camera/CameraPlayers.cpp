#include "game/camera/CameraPlayers.h"

#include "game/camera/CameraNeighbours.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/shop/Shop.h"
#include "game/support/GamePads.h"
#include "gameapi/scene/Socks.h"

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
    }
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
