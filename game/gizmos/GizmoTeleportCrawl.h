#pragma once

// Crawling through hatches: the character side of teleports. The character
// code fills a TeleportCrawler from its record each frame and copies it back;
// it calls the character, camera, sound and hints through the crawler's
// character.

#include "game/gizmos/GizmoTeleport.h"

#include <cstdint>

struct TeleportCrawler {
    void* character = nullptr;
    uint32_t typeFlags = 0;    // 0x8 small, 0x40000 can crawl
    uint32_t abilityFlags = 0; // 0x400 can crawl
    int32_t actionId = -1;
    GizmoTeleport* actionObject = nullptr;
    GizmoTeleport* destination = nullptr;
    int32_t actionAnim = -1;
    float actionTimer = 0.0f;
    float crawlTime = 0.0f;
    uint8_t phase = 0; // 0 crawling, 1 travelling between hatches
    bool secondHalf = false;
    int32_t inputRequest = 0;
    uint8_t useBlocked = 0;
    bool playerControlled = false;
    uint8_t moveMode = 0;
    uint32_t moveFlags = 0;
    uint16_t actionGo = 0;
    bool lockFacing = false;
    bool hasOwnCrawlAnim = false;
    int32_t ownCrawlAnim = -1;
    uint16_t facing = 0, yaw = 0;
    float searchPoint[3] = {};
    float centrePoint[3] = {};
    float position[3] = {};
    float velocity[3] = {};
    float useCooldown = 0.0f;
    // Flap state: swung by this crawl, closed again.
    bool sourceFlapIn = false, sourceFlapClosed = false;
    bool destFlapIn = false, destFlapClosed = false;
};

// The action and animation ids of the crawl.
struct TeleportCrawlHooks {
    int32_t teleportAction = 14, wallShuffleAction = 67, netWaitAction = 94;
    int32_t smallCrawlIn = -1, smallCrawlOut = -1, defaultCrawl = -1;
};
extern TeleportCrawlHooks gTeleportCrawl;

// The crawl time of the current phase from one point to the other.
void GizmoTeleport_SetCrawlTime(TeleportCrawler* c, const float* from, const float* to);
void Character_TeleportUpdate(WorldInfo* level, TeleportCrawler* c, int32_t usePressed, float frameTime);
void Character_ReleaseTeleports(TeleportCrawler* c);
