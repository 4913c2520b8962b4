// The courtyard walk: the torch swings on its bracket, its flame burns where
// it is, in frames read back from the device at either end of its swing.
#include "sample/testdata/probe/Probe.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/ObjectEffects.h"
#include "gameapi/effects/objects/SpecialAnimators.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryspecial.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace probe {
namespace {

// Asked for with the game's level change; once it plays, a frame is read
// back with the torch out to one side of its swing and one with it out to
// the other; each says where the torch's middle lands in the picture and
// which pixels hold its flame's colour.
enum class CourtyardStep { Request, Loading, Right, Left };
CourtyardStep gCourtyardStep = CourtyardStep::Request;
uint32_t gCourtyardFrom = 0;
int32_t gCourtyardLevel = -1;
int gTorchShots = 0;       // frames read back for the current shot
float gTorchBefore = 0.0f; // the torch's x a frame before

bool Torch(RyHSpecial* h)
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->levelScene && RySpecialFind(world->levelScene, h, "bracket_swing") && RySpecialGetPos(h);
}

// The flame's orange (added up where its particles overlap) over the dark
// blue-grey floor: bright red well above blue.
bool Flame(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), b = int(rgb & 0xFF);
    return r >= 128 && r > b + 60;
}

// Where the shot's player view puts a point; false when it is not in the shot.
bool PictureAt(const float* at, UINT* x, UINT* y)
{
    return gShotHasView && PixelOf(gShotViewProjection, at, gShotWidth, gShotHeight, x, y);
}

// The shot at the torch: where its middle lands and the pixel there, then the
// flame's pixels in the rows about it (the walker and the HUD lie elsewhere):
// their count and the columns they span.
std::string FlameAbout(const float* torch)
{
    UINT x = 0, y = 0;
    if (!PictureAt(torch, &x, &y))
        return "not in the picture";
    constexpr UINT kRows = 40;
    int count = 0;
    UINT from = gShotWidth, to = 0, toRow = 0;
    for (UINT row = y > kRows ? y - kRows : 0; row <= y + kRows && row < gShotHeight; ++row)
        for (UINT column = 0; column < gShotWidth; ++column)
            if (Flame(gShot[size_t(row) * gShotWidth + column])) {
                ++count;
                from = std::min(from, column);
                if (column >= to)
                    to = column, toRow = row;
            }
    // Where the rightmost one lies and its colour, to tell what it is.
    const uint32_t last = to < gShotWidth ? gShot[size_t(toRow) * gShotWidth + to] : 0;
    char text[200];
    std::snprintf(text, sizeof text, "%u %u pixel %06x flame %d pixels in columns %u to %u, the last %06x in row %u", x,
                  y, gShot[size_t(y) * gShotWidth + x], count, from, to, last, toRow);
    return text;
}

// One shot with the torch past `side` of its rest place (sign: which side)
// and still moving out that way: false while it waits. The torch is held still there (its locator is not
// stepped while its special is frozen) so that the frame read back shows it
// where it is now; the first frames read back may have been made before it
// stopped, so the third is the one looked at. It swings on afterwards.
bool ShotAtSide(const char* what, float side, uint32_t at)
{
    RyHSpecial h{};
    if (!Torch(&h)) {
        Saw(what, "no torch");
        return true;
    }
    const float* p = RySpecialGetPos(&h);
    if (gTorchShots == 0 && !ryFrameEndCallback) {
        const bool outwards = (p[0] - gTorchBefore) * side > 0.0f;
        gTorchBefore = p[0];
        if (outwards && p[0] * side > 1.2f) {
            RySpecialSetFrozen(&h, 1);
            gTorchShots = 1;
            PlayerViewShotReady();
        } else if (at > 1500) {
            Saw(what, "never there, at " + PositionText(p));
            return true;
        }
        return false;
    }
    if (!PlayerViewShotReady())
        return false;
    if (gTorchShots < 3) {
        ++gTorchShots;
        PlayerViewShotReady();
        return false;
    }
    gTorchShots = 0;
    RySpecialSetFrozen(&h, 0);
    Saw(what, "at " + PositionText(p) + " in the picture " + FlameAbout(p));
    return true;
}

} // namespace

bool CourtyardWalk(uint32_t in)
{
    const uint32_t at = in - gCourtyardFrom;
    const auto step = [&](CourtyardStep next) {
        gCourtyardStep = next;
        gCourtyardFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    switch (gCourtyardStep) {
    case CourtyardStep::Request:
        gCourtyardLevel = LevelIndex("courtyard");
        if (gCourtyardLevel < 0) {
            Saw("courtyard", "not in the level list");
            return true;
        }
        // The opening cutscene's walk leaves the courtyard playing.
        if (!LevelPlaying(gCourtyardLevel))
            RequestLevel(gCourtyardLevel);
        step(CourtyardStep::Loading);
        return false;
    case CourtyardStep::Loading: {
        if (!LevelPlaying(gCourtyardLevel)) {
            if (at > 1500) {
                Saw("courtyard", "never played, level " + std::to_string(world ? int(world->levelIndex) : -1));
                return true;
            }
            return false;
        }
        RyHSpecial h{};
        int links = 0;
        for (const ObjectEffectLink& l : objectEffects.links)
            links += l.objectIndex != -1;
        // The level scene's animated specials, played by the framework's scene update.
        const int32_t slot = world->sceneSlots[0];
        const int animators = slot >= 0 && slot < kSceneSlotCount
                                  ? SpecialAnimators_Count(gLevelEditor.slots[slot].specialAnimators)
                                  : -1;
        char text[200];
        std::snprintf(text, sizeof text, "level %d torch %s links %d flame type %d animators %d",
                      int(world->levelIndex), Torch(&h) ? PositionText(RySpecialGetPos(&h)).c_str() : "none", links,
                      int(Particles_FindType("TorchFlame")), animators);
        Saw("courtyard", text);
        // Its opening cutscene is over.
        Saw("courtyard cutscene", gCutscenes.current ? "playing" : "none");
        step(CourtyardStep::Right);
        return false;
    }
    case CourtyardStep::Right:
        if (ShotAtSide("torch right", 1.0f, at))
            step(CourtyardStep::Left);
        return false;
    case CourtyardStep::Left:
        return ShotAtSide("torch left", -1.0f, at);
    }
    return true;
}

} // namespace probe
