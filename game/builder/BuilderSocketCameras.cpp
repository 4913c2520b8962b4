/*
 * Overwrites the camera settings of each active sock with fixed values, first the seek, blend and
 * framing fields, then the offset. Inactive socks keep theirs, and a missing world, header or
 * table means nothing is done.
 */
#include "game/builder/BuilderSocketCameras.h"

#include "game/levels/GameWorld.h"
#include "gameapi/scene/Socks.h"

void Builder_SetSocketCameras(BuilderEditor*, WorldInfo* world)
{
    SockTableHeader* h = world ? world->cameraSocks : nullptr;
    if (!h || !h->table)
        return;
    for (int32_t n = 0; n < SOCK_COUNT; ++n) {
        SockRecord& s = h->table[n];
        if (!s.active)
            continue;
        s.camPosSeek = s.camAngSeek = 2.0f;
        s.camBlendTime = 1.0f;
        s.camFactor2 = 0.5f;
        s.camFramingWord = 0;
        s.camScale[0] = s.camScale[1] = s.camScale[2] = 1.0f;
    }
    for (int32_t n = 0; n < SOCK_COUNT; ++n) {
        SockRecord& s = h->table[n];
        if (!s.active)
            continue;
        s.camOffset[0] = 0.0f;
        s.camOffset[1] = 2.0f;
        s.camOffset[2] = -3.75f;
    }
}
