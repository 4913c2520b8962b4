#pragma once

// A side-view camera zone for a character: the character stands as the first
// player, and the player's camera finds it on a side-view sock of a level that
// reads side-view socks, the sock's path heading the given yaw.

#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "gameapi/scene/Socks.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace actiontest {

class SideViewZone {
public:
    SideViewZone()
    {
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), std::begin(keptSlots_));
        socks_[kSock].gameFlags = kSockSideView;
        gGameSocks = socks_.data();
        gLevelSideView = 1;
    }
    ~SideViewZone()
    {
        std::copy(std::begin(keptSlots_), std::end(keptSlots_), std::begin(PlayerSlots));
        gGameSocks = keptSocks_;
        gLevelSideView = keptSideView_;
    }
    SideViewZone(const SideViewZone&) = delete;
    SideViewZone& operator=(const SideViewZone&) = delete;

    // The character in the zone (in: on the side-view sock; else on none).
    void Put(CharacterInstance* c, bool in, uint16_t heading = 0)
    {
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        PlayerSlots[0] = c;
        c->playerIndex = 0;
        c->stateFlags |= kCharActive;
        CamPlayer p;
        if (!GameCam_ReadPlayer(0, &p) || !p.sock)
            return;
        p.sock->sock = in ? kSock : -1;
        p.sock->headingYaw = heading;
    }

private:
    static constexpr int32_t kSock = 1;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    SockRecord* keptSocks_ = gGameSocks;
    uint8_t keptSideView_ = gLevelSideView;
    std::vector<SockRecord> socks_ = std::vector<SockRecord>(SOCK_COUNT);
};

} // namespace actiontest
