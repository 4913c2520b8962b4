// The levels the probe plays after the sample level, in order.
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleBuilder.h"

#include "game/app/GameModes.h"
#include "game/app/KuboGameFramework.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelStart.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>

namespace probe {

// Pairs each walk with the level it plays in, up to a closing null pair, and holds the level
// helpers walks share. A walk such as PauseWalk finds its level with LevelIndex, asks for it with
// RequestLevel, then polls LevelPlaying until play has begun.
const LevelWalk kLevelWalks[] = {
    {"arena", ArenaWalk},
    {"courtyard", CutsceneWalk},
    {"courtyard", CourtyardWalk},
    {"courtyard", RevisitWalk},
    {"cellar", CellarWalk},
    {"cellar", CellarQualityWalk},
    {"hub", HubWalk},
    {"yard", YardWalk},
    {"hub", HubBuilderWalk},
    {sample::kBuilderLevel, BuilderWalk},
    {sample::kBuilderLevel, BuilderPlaceWalk},
    {sample::kBuilderLevel, BuilderPlateWalk},
    {"workshop", WorkshopWalk},
    {"workshop", WorkshopThrowWalk},
    {"workshop", WandLightWalk},
    {"workshop", WorkshopBeamWalk},
    {"sample", PauseWalk},
    {"sample", SplitWalk},
    {"sample", WheelWalk},
    {nullptr, nullptr},
};

const LevelWalk kForwardWalks[] = {
    {"cellar", CellarStencilWalk},
    {nullptr, nullptr},
};

bool ForwardBoot()
{
    // Read once, at the first call; any value counts as set, even an empty one or "0".
    static const bool forward = std::getenv("RY_PROBE_FORWARD") != nullptr;
    return forward;
}

// Ignores case and takes the first match; check for -1 before RequestLevel, which indexes gLevels
// unchecked.
int32_t LevelIndex(const char* name)
{
    for (int32_t i = 0; i < gLevelCount; ++i)
        if (RyStrICmp(gLevels[i].name, name) == 0)
            return i;
    return -1;
}

void RequestLevel(int32_t index)
{
    // Centres the stick and lets go of A, so neither stays held into the new level; other buttons
    // keep their state.
    Pad(0.0f, 0.0f, false);
    Level_RequestChange(&gLevels[index], -1, -1);
}

bool LevelPlaying(int32_t index)
{
    const WorldInfo* world = gCurrentWorld;
    const KuboGameThing* thing = KuboGameThing_Instance();
    // The index test rejects another level still current, and onGround holds the walk back until
    // the first player has landed.
    return world && world->level && world->level->index == index && world->loaded == 1 && gLevelStart.worldStarted &&
           thing && thing->mode == kModePlay && PlayerSlots[0] && PlayerSlots[0]->onGround;
}

} // namespace probe
