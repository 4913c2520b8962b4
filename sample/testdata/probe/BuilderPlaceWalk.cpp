// The builder's brick placed in play, after the builder walk left the player
// as the props-only builder character: triangle opens the palette wheel, the
// pad's right steps it to the bricks page's entry and cross opens that page,
// cross again takes the brick, and circle puts it down in front of the
// player. The placed brick's gizmo, its grid cell and its position are read
// from the game, then a frame read back shows the brick's colour where its
// top projects.
#include "sample/testdata/probe/BuilderPad.h"
#include "sample/testdata/probe/Probe.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class PlaceStep { Start, Out, Back, Settle, Palette, Wheel, Page, Carry, Placing, Shot };
PlaceStep gPlaceStep = PlaceStep::Start;
uint32_t gPlaceFrom = 0;
// The camera looks at the level's middle from its front: the player walks
// out in front of the middle and back, so that it faces the camera and puts
// the brick down between the two.
constexpr float kOut[2] = {0.6f, -1.0f}, kBack[2] = {0.6f, -1.5f};
// The wheel's entry of the bricks page (the palette's sixth menu).
constexpr int32_t kBricksEntry = 150;
bool gCarryShown = false, gStartPlaced = false;
GizmoBase* gPlaced = nullptr;
float gPlacedTop[3] = {};

BuilderTap gTap;

// The brick's red, lit or shaded: red with hardly any green or blue, which
// the characters' orange and brown, the blue player and the green ground
// never are.
bool BrickRed(uint32_t rgb)
{
    const int32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r >= 0x30 && r >= 4 * g && r >= 4 * b;
}

bool Stop(const char* what, const char* why)
{
    gTap.Release();
    char text[300];
    const BuilderEditor* b = theBuilderEditor;
    std::snprintf(text, sizeof text, "%s, state %d entry %d menu %d", why, BuilderState(b), BuilderCursorEntry(b),
                  b ? int(b->paletteMenu[0]) : -1);
    Saw(what, text);
    return true;
}

} // namespace

bool BuilderPlaceWalk(uint32_t in)
{
    const uint32_t at = in - gPlaceFrom;
    const auto step = [&](PlaceStep next) {
        gTap.Release();
        gPlaceStep = next;
        gPlaceFrom = in;
    };
    BuilderEditor* b = theBuilderEditor;
    const CharacterInstance* player = PlayerSlots[0];
    switch (gPlaceStep) {
    case PlaceStep::Start:
        if (!b || !player || BuilderState(b) != kBuilderStateRoaming)
            return Stop("builder palette", "not roaming in the builder");
        // The flatten walk left the player by the cut in the hill's side,
        // whose edges can hold it: the walk starts on open ground.
        if (!gStartPlaced) {
            gStartPlaced = true;
            const float start[3] = {kBack[0], 0.0f, kBack[1]};
            Character_PlaceAt(PlayerSlots[0], start, player->yaw, 1);
        }
        if (StickKnown(player))
            step(PlaceStep::Out);
        return false;
    case PlaceStep::Out:
    case PlaceStep::Back: {
        const float* to = gPlaceStep == PlaceStep::Out ? kOut : kBack;
        if (WalkTowards(player, to[0], to[1], 0.08f, 0.5f)) {
            step(gPlaceStep == PlaceStep::Out ? PlaceStep::Back : PlaceStep::Settle);
            return false;
        }
        if (at > 900)
            return Stop("builder palette", ("never walked to the middle, at " + PositionText(player->position)).c_str());
        return false;
    }
    case PlaceStep::Settle:
        // Standing still before the palette opens.
        if (player->onGround && std::hypot(player->velocity[0], player->velocity[2]) < 0.02f) {
            step(PlaceStep::Palette);
            return false;
        }
        if (at > 300)
            return Stop("builder palette", "never stood still");
        return false;
    case PlaceStep::Palette: {
        // Triangle opens the palette of the props character: its wheel.
        if (BuilderState(b) == kBuilderStatePaletteWheel) {
            char text[200];
            std::snprintf(text, sizeof text, "state %d entries %d", BuilderState(b), int(b->menuCount[0]));
            Saw("builder palette", text);
            step(PlaceStep::Wheel);
            return false;
        }
        if (at > 120)
            return Stop("builder palette", "never opened");
        gTap.Step(SDL_CONTROLLER_BUTTON_Y, at);
        return false;
    }
    case PlaceStep::Wheel:
        // Right steps the wheel to the bricks entry; cross opens its page.
        if (BuilderState(b) == kBuilderStatePalette) {
            char text[200];
            const char* const* prompt = b->promptText[0];
            std::snprintf(text, sizeof text, "state %d menu %d prompts %s %s", BuilderState(b), int(b->paletteMenu[0]),
                          prompt[0] ? prompt[0] : "none", prompt[3] ? prompt[3] : "none");
            Saw("builder page", text);
            step(PlaceStep::Page);
            return false;
        }
        if (at > 300)
            return Stop("builder page", "never opened");
        gTap.Step(BuilderCursorEntry(b) == kBricksEntry ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_DPAD_RIGHT, at);
        return false;
    case PlaceStep::Page:
        // Cross takes the page's brick: the player carries it.
        if (BuilderState(b) == kBuilderStateCarrying && b->menuEntry[0]) {
            step(PlaceStep::Carry);
            return false;
        }
        if (at > 120)
            return Stop("builder carry", "never carried");
        gTap.Step(SDL_CONTROLLER_BUTTON_A, at);
        return false;
    case PlaceStep::Carry: {
        // Once the carrying frame has shown its prompts, circle puts the brick
        // down while the player stands.
        const char* const* prompt = b->promptText[0];
        if (!gCarryShown && prompt[1]) {
            char text[200];
            std::snprintf(text, sizeof text, "state %d prompts %s/%s", BuilderState(b), prompt[0] ? prompt[0] : "none",
                          prompt[1]);
            Saw("builder carry", text);
            gCarryShown = true;
        }
        if (b->placedPiece[0]) {
            gPlaced = b->placedPiece[0];
            step(PlaceStep::Placing);
            return false;
        }
        if (at > 300)
            return Stop("builder place", "never placed");
        if (gCarryShown && player->onGround)
            gTap.Step(SDL_CONTROLLER_BUTTON_B, at);
        return false;
    }
    case PlaceStep::Placing: {
        // The place action ends with the player roaming again.
        if (BuilderState(b) == kBuilderStateRoaming) {
            const GizmoBase* g = gPlaced;
            const auto* record = static_cast<const BuilderPlacement*>(g->builderRecord);
            const BuilderPiece* piece = Builder_FindPiece(b, gPlaced, gCurrentWorld);
            const float S = Builder_StudSize(), H = Builder_PlateHeight();
            char text[400];
            std::snprintf(text, sizeof text,
                          "gizmo %s piece %s cell %d %d level %d at %.4f %.4f %.4f studs %.3f %.3f plates %.3f "
                          "extent %d %d %d %d",
                          g->name, piece ? piece->name : "none", record ? int(record->studX) : -1,
                          record ? int(record->studZ) : -1, record ? int(record->level) : -1,
                          double(g->position[0]), double(g->position[1]), double(g->position[2]),
                          double(g->position[0] / S), double(g->position[2] / S), double(g->position[1] / H),
                          record ? int(record->minX) : -1, record ? int(record->maxX) : -1,
                          record ? int(record->minZ) : -1, record ? int(record->maxZ) : -1);
            Saw("builder place", text);
            // The brick's model stands below its position: its top's middle.
            std::copy(g->position, g->position + 3, gPlacedTop);
            step(PlaceStep::Shot);
            return false;
        }
        if (at > 300)
            return Stop("builder place", "the place action never ended");
        return false;
    }
    case PlaceStep::Shot: {
        if (!PlayerViewShotReady()) {
            if (at > 600)
                return Stop("builder brick frame", "never read back");
            return false;
        }
        UINT x = 0, y = 0;
        char text[300];
        if (!gShotHasView || !PixelOf(gShotViewProjection, gPlacedTop, gShotWidth, gShotHeight, &x, &y)) {
            std::snprintf(text, sizeof text, "off the picture");
        } else {
            const uint32_t rgb = gShot[size_t(y) * gShotWidth + x] & 0xFFFFFF;
            std::snprintf(text, sizeof text, "at %u %u colour %06X red %s all %s", unsigned(x), unsigned(y),
                          unsigned(rgb), BrickRed(rgb) ? "yes" : "no", ShotPixels(BrickRed).c_str());
        }
        Saw("builder brick frame", text);
        return true;
    }
    }
    return true;
}

} // namespace probe
