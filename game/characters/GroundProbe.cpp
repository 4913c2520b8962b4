/*
 * Finds the ground below a position and projects world points to a player's screen. A ground query
 * for a character first takes bodies that must not count as its ground out of the physics world,
 * then narrows the layer mask, then searches. The projection prefers the camera of the player's
 * split view and falls back to the current view's camera. Both depend on game-wide state: the
 * probe settings, the current world and the framework's views.
 */
#include "game/characters/GroundProbe.h"

#include "game/camera/CameraUtilities.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/GameRoutines.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"

GroundProbeSettings gGroundProbeSettings;

namespace {

// The carried platforms of the current level, or null.
const CharPlatformTable* Platforms()
{
    const WorldInfo* world = gCurrentWorld;
    return world ? world->charPlatforms : nullptr;
}

} // namespace

float Character_GetGroundHeight(CharacterInstance* c, const float* position, float range, uint8_t mask)
{
    KineScene* world = Collision_GetWorld();
    if (!world || !position)
        return kNoGroundHeight;
    // Without a character no bodies are taken out, and the mask is used exactly as given.
    if (!c)
        return Collision_FindGround(position, 0, range, range, mask);

    // The character's own body and, unless it is a player or riding, the carried
    // platforms are out of the world for the probe.
    BlockerBodiesOut out(c->body);
    // A null table skips the loop below, so players, riding and levels without platforms share one
    // path.
    const CharPlatformTable* platforms =
        !Character_IsPlayerControlled(c) && !gGroundProbeSettings.riding ? Platforms() : nullptr;
    for (int32_t i = 0; platforms && i < platforms->count; ++i)
        out.Add(platforms->entries[i].body);
    const int32_t bit = gGroundProbeSettings.levelLayerBit;
    // The range check keeps the shift within the eight mask bits and lets -1 mean none. Bit 2
    // turns a mask of 0x3F into 0x3B.
    if (bit >= 0 && bit < 8 && c->onGround)
        mask = static_cast<uint8_t>(mask & ~(1u << bit));
    // The search runs while out is still alive; the bodies go back when it leaves scope, so it
    // must not be destroyed earlier.
    return Collision_FindGround(position, 0, range, range, mask);
}

namespace {

// The camera of the player's split view, or null.
const RYCAMERA* PlayerViewCamera(const CharacterInstance* c)
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    // Each null answer here sends the caller to the current view's camera instead of failing the
    // projection.
    if (!c || c->playerIndex < 0 || !s || !VirtualSplitScreen_IsSplit(s))
        return nullptr;
    const int32_t slot = VirtualSplitScreen_GetPlayerSlot(s, c->playerIndex);
    if (slot < 0 || slot >= kSplitSlots)
        return nullptr;
    const int32_t view = s->slots[slot].view;
    return view >= 0 ? GameFramework_GetViewCamera(gGameFramework, view) : nullptr;
}

const RYCAMERA* CurrentCamera()
{
    const GameFramework* framework = gGameFramework;
    return GameFramework_GetViewCamera(gGameFramework, framework ? framework->currentView : 0);
}

} // namespace

int32_t Player_ProjectToScreen(const CharacterInstance* c, const float* point, float* outScreen,
                               uint8_t* outVisible)
{
    const RYCAMERA* camera = PlayerViewCamera(c);
    if (!camera)
        camera = CurrentCamera();
    float screen[3];
    if (point && Camera_ProjectWorldPoint(point, 0.0f, screen, nullptr, camera)) {
        if (outScreen)
            outScreen[0] = screen[0], outScreen[1] = screen[1], outScreen[2] = screen[2];
        if (outVisible)
            *outVisible = 1;
        return 1;
    }
    if (outScreen)
        outScreen[0] = 0.0f, outScreen[1] = 0.0f, outScreen[2] = 1.0f;
    if (outVisible)
        *outVisible = 0;
    return 0;
}

bool Player_ProjectToScreenXY(const CharacterInstance* c, const float point[3], float out[2])
{
    // The projection writes a fallback point into this local on failure, so the caller's out stays
    // untouched when false is returned.
    float screen[3];
    if (!Player_ProjectToScreen(c, point, screen, nullptr))
        return false;
    out[0] = screen[0];
    out[1] = screen[1];
    return true;
}
