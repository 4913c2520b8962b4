// A base plate carried and put down, after the brick was placed: the right
// shoulder switches the player to the plates-only builder character, whose
// triangle opens the base-plate wheel; its blank plates' entry opens their
// page, cross takes the plate and circle puts it down. The plate snaps to
// the middle of the plate cell the player stands on, whatever the point in
// front of the player, and the cell is marked as holding a plate.
#include "sample/testdata/probe/BuilderPad.h"
#include "sample/testdata/probe/Probe.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerStates.h"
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

enum class PlateStep { Start, Switch, Walk, Settle, Wheel, Page, Carry, Placing };
PlateStep gPlateStep = PlateStep::Start;
uint32_t gPlateFrom = 0;
BuilderTap gPlateTap;
// The party's next character after the props one.
constexpr SDL_GameControllerButton kNextCharacterButton = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
// The base-plate wheel's entry of the blank plates.
constexpr int32_t kBlankPlatesEntry = 154;
// Where the plate goes: inside the plate cell left of the brick's, off its
// middle, so that the snap has somewhere to move it.
constexpr float kPlateSpot[2] = {-0.7f, -1.6f};
std::string gPlateType;
float gCarrierAt[3] = {};
GizmoBase* gPlate = nullptr;
// The piece placed last before the plate (the brick).
const GizmoBase* gPlacedBefore = nullptr;

bool Stop(const char* why)
{
    gPlateTap.Release();
    Pad(0.0f, 0.0f, false);
    const BuilderEditor* b = theBuilderEditor;
    char text[300];
    std::snprintf(text, sizeof text, "%s, state %d entry %d menu %d", why, BuilderState(b), BuilderCursorEntry(b),
                  b ? int(b->paletteMenu[0]) : -1);
    Saw("base plate placed", text);
    return true;
}

} // namespace

bool BuilderPlateWalk(uint32_t in)
{
    const uint32_t at = in - gPlateFrom;
    const auto step = [&](PlateStep next) {
        gPlateTap.Release();
        gPlateStep = next;
        gPlateFrom = in;
    };
    BuilderEditor* b = theBuilderEditor;
    const CharacterInstance* player = PlayerSlots[0];
    if (!b || !player)
        return Stop("no builder or no player");
    switch (gPlateStep) {
    case PlateStep::Start:
        if (BuilderState(b) != kBuilderStateRoaming)
            return Stop("not roaming in the builder");
        gPlateType = player->typeName ? player->typeName : "none";
        PadButton(kNextCharacterButton, true);
        step(PlateStep::Switch);
        return false;
    case PlateStep::Switch: {
        if (at == 1)
            PadButton(kNextCharacterButton, false);
        const std::string now = player->typeName ? player->typeName : "none";
        if (at > 1 && now != gPlateType) {
            Saw("base plate character", "from " + gPlateType + " to " + now);
            step(PlateStep::Walk);
            return false;
        }
        return at > 300 ? Stop(("never switched from " + gPlateType).c_str()) : false;
    }
    case PlateStep::Walk:
        if (!StickKnown(player))
            return false;
        if (WalkTowards(player, kPlateSpot[0], kPlateSpot[1], 0.08f, 0.5f)) {
            step(PlateStep::Settle);
            return false;
        }
        return at > 900 ? Stop("never walked to the plate's place") : false;
    case PlateStep::Settle:
        if (player->onGround && std::hypot(player->velocity[0], player->velocity[2]) < 0.02f) {
            step(PlateStep::Wheel);
            return false;
        }
        return at > 300 ? Stop("never stood still") : false;
    case PlateStep::Wheel:
        // Triangle opens the base-plate wheel; right steps it to the blank
        // plates, cross opens their page.
        if (BuilderState(b) == kBuilderStatePalette) {
            char text[120];
            std::snprintf(text, sizeof text, "menu %d", int(b->paletteMenu[0]));
            Saw("base plate page", text);
            step(PlateStep::Page);
            return false;
        }
        if (at > 400)
            return Stop("the blank plates' page never opened");
        if (BuilderState(b) == kBuilderStateRoaming)
            gPlateTap.Step(SDL_CONTROLLER_BUTTON_Y, at);
        else if (BuilderState(b) == kBuilderStateBasePlates)
            gPlateTap.Step(BuilderCursorEntry(b) == kBlankPlatesEntry ? SDL_CONTROLLER_BUTTON_A
                                                                       : SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                           at);
        return false;
    case PlateStep::Page:
        // Cross takes the page's plate: the player carries it.
        if (BuilderState(b) == kBuilderStateCarrying && b->menuEntry[0]) {
            gPlacedBefore = b->placedPiece[0];
            step(PlateStep::Carry);
            return false;
        }
        if (at > 120)
            return Stop("never carried");
        gPlateTap.Step(SDL_CONTROLLER_BUTTON_A, at);
        return false;
    case PlateStep::Carry:
        // Circle puts it down where the player stands.
        if (b->placedPiece[0] && b->placedPiece[0] != gPlacedBefore) {
            gPlate = b->placedPiece[0];
            step(PlateStep::Placing);
            return false;
        }
        if (at > 300)
            return Stop("never put down");
        if (at > 30 && player->onGround) {
            std::copy(player->position, player->position + 3, gCarrierAt);
            gPlateTap.Step(SDL_CONTROLLER_BUTTON_B, at);
        }
        return false;
    case PlateStep::Placing: {
        if (BuilderState(b) != kBuilderStateRoaming)
            return at > 300 ? Stop("the place action never ended") : false;
        const GizmoBase* g = gPlate;
        const BuilderPiece* piece = Builder_FindPiece(b, gPlate, gCurrentWorld);
        const auto* record = static_cast<const BuilderPlacement*>(g->builderRecord);
        const float B = Builder_BasePlateSize();
        char text[400];
        std::snprintf(text, sizeof text,
                      "piece %s class %u at %.4f %.4f %.4f carrier %.4f %.4f %.4f plate %d %d cell %d %d marked %d "
                      "size %.4f",
                      piece ? piece->name : "none", unsigned(g->builderClass), double(g->position[0]),
                      double(g->position[1]), double(g->position[2]), double(gCarrierAt[0]), double(gCarrierAt[1]),
                      double(gCarrierAt[2]), record ? int(record->plateX) : -1, record ? int(record->plateZ) : -1,
                      Builder_GridCell(gCarrierAt[0], B) + kBuilderPlateOrigin,
                      Builder_GridCell(gCarrierAt[2], B) + kBuilderPlateOrigin, Builder_HasBasePlateAt(g->position),
                      double(B));
        Saw("base plate placed", text);
        return true;
    }
    }
    return true;
}

} // namespace probe
