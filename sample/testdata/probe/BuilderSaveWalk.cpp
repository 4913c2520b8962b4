// The builder level kept in its builder slot across a restart, worked through
// the builder's own menus with the pad. After the builder walks raised the
// terrain and put a brick down, triangle opens the player's wheel, its
// options entry opens the options wheel, and its save entry saves the level
// to the level's builder slot; the probe prints what was saved and the file
// the save core wrote. A later boot asks for the builder level again: its
// start-up loads the slot, and the probe prints the level it found; the
// options wheel's test-play entry then plays the loaded level with the
// level's test characters, and a long hold of triangle in the test play takes
// the player back to build mode on the same level.
#include "sample/testdata/probe/BuilderPad.h"
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleBuilder.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderTestPlay.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/rycore/PC/rysavecore_pc.h"
#include "ry2api/rycore/rysavecore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace probe {
namespace {

// The wheels' entry that opens the options wheel, and the options wheel's
// save and test-play entries.
constexpr int32_t kOptionsEntry = 153, kSaveEntry = 19, kTestPlayEntry = 17;
// The most frames triangle is held in a test play to ask for build mode again
// (the game asks for a hold of 1.35 s).
constexpr uint32_t kBackHoldFrames = 600;

BuilderTap gTap;

// Whether the entry is on the menu the first player has open.
bool Offers(const BuilderEditor* b, int32_t entry)
{
    for (int32_t i = 0; b && b->menuLayout[0] && i < b->menuCount[0]; ++i)
        if (b->menuLayout[0][3 * i] == entry)
            return true;
    return false;
}

// The level's placed pieces (not the palette's templates): their number,
// then each one's piece, grid cell and plate level, in the walk's order.
std::string PiecesText(BuilderEditor* b, WorldInfo* w)
{
    std::string text;
    int32_t n = 0;
    Builder_ForEachGizmo(w, [&](GizmoBase* g) {
        const auto* record = static_cast<const BuilderPlacement*>(g->builderRecord);
        const BuilderPiece* piece = Builder_FindPiece(b, g, w);
        if (!record || !piece || !g->templateGizmo)
            return true;
        char one[120];
        std::snprintf(one, sizeof one, " %s %d %d %d", piece->name, int(record->studX), int(record->studZ),
                      int(record->level));
        text += one;
        ++n;
        return true;
    });
    return "pieces " + std::to_string(n) + text;
}

int32_t Highest(const int8_t* corners) { return std::max({corners[0], corners[1], corners[2], corners[3]}); }

// The terrain's raised cells: how many, and the highest of them.
std::string TerrainText(WorldInfo* w)
{
    const BuilderTerrain* t = BuilderTerrain_Of(w);
    if (!t)
        return "terrain none";
    int32_t raised = 0, highest = 0;
    for (int32_t i = 0; i < kTerrainStore; ++i)
        for (int32_t j = 0; j < kTerrainStore; ++j) {
            const int32_t h = Highest(t->target[i][j]);
            raised += h > 0 ? 1 : 0;
            highest = std::max(highest, h);
        }
    return "raised " + std::to_string(raised) + " highest " + std::to_string(highest);
}

std::string LevelText(BuilderEditor* b, WorldInfo* w) { return PiecesText(b, w) + " " + TerrainText(w); }

// The POSIX path of the builder slot's item in the save core's slot, empty
// without one.
std::string BuilderItemFile(int32_t builderSlot)
{
    RySaveCore* core = RySave.core;
    std::string posix;
    if (!core || !core->fileSets[1].valid || builderSlot < 0 ||
        !RySavePosixPath(RySaveItemPath(FrameworkSaveCore_CurrentSlot(), core->fileSets[1], builderSlot), posix))
        return std::string();
    return posix;
}

const char* Name(const char* text) { return text && text[0] ? text : "none"; }

// The builder's hint box: "damaged" for the damaged save's hint, "other" for another.
const char* HintText(const BuilderEditor* b)
{
    if (!b->hintMessage)
        return "none";
    return std::strcmp(b->hintMessage, Builder_Text("BUILDER_HINT_SLOTDAMAGED", kSlotDamagedText)) == 0 ? "damaged"
                                                                                                         : "other";
}

// The first player's character: its type's name and where it stands.
std::string PlayerText()
{
    const CharacterInstance* c = PlayerSlots[0];
    if (!c)
        return "player none";
    return std::string("player ") + Name(c->typeName) + " at " + PositionText(c->position);
}

bool Stop(const char* what, const char* why)
{
    gTap.Release();
    char text[300];
    const BuilderEditor* b = theBuilderEditor;
    std::snprintf(text, sizeof text, "%s, mode %d pending %d state %d entry %d", why, int(gBuilderMode),
                  int(gBuilderPendingMode), BuilderState(b), BuilderCursorEntry(b));
    Saw(what, text);
    return true;
}

// From roaming, through the player's wheel and the options wheel, onto the
// options wheel's entry and cross on it; true once the first player's state
// has left the options wheel.
enum class MenuStep { Roam, Wheel, Options, Chosen };
struct OptionsChoice {
    MenuStep step = MenuStep::Roam;
    uint32_t from = 0;
    bool Step(BuilderEditor* b, int32_t entry, uint32_t in)
    {
        const uint32_t at = in - from;
        const auto next = [&](MenuStep s) {
            gTap.Release();
            step = s;
            from = in;
        };
        const int32_t state = BuilderState(b);
        switch (step) {
        case MenuStep::Roam:
            // Triangle opens the character's wheel: the palette's or the landscape's.
            if (state == kBuilderStatePaletteWheel || state == kBuilderStateLandscape) {
                next(MenuStep::Wheel);
                return false;
            }
            if (state == kBuilderStateRoaming)
                gTap.Step(SDL_CONTROLLER_BUTTON_Y, at);
            return false;
        case MenuStep::Wheel:
            if (state == kBuilderStateOptions) {
                next(MenuStep::Options);
                return false;
            }
            gTap.Step(BuilderCursorEntry(b) == kOptionsEntry ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_DPAD_RIGHT, at);
            return false;
        case MenuStep::Options:
            if (state != kBuilderStateOptions) {
                next(MenuStep::Chosen);
                return true;
            }
            if (!Offers(b, entry))
                return false; // the caller's limit says so
            gTap.Step(BuilderCursorEntry(b) == entry ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_DPAD_RIGHT, at);
            return false;
        case MenuStep::Chosen:
            return true;
        }
        return true;
    }
};

OptionsChoice gSaveChoice, gTestChoice;
uint32_t gSaveFrom = 0;
int32_t gBuilderLevel = -1;

} // namespace

bool BuilderSaveWalk(uint32_t in)
{
    BuilderEditor* b = theBuilderEditor;
    WorldInfo* w = gCurrentWorld;
    if (!b || !w || gBuilderMode != 1)
        return Stop("builder saved", "not in build mode");
    if (!gSaveChoice.Step(b, kSaveEntry, in)) {
        if (in > 1500) {
            // Why the wheel has no save: the save system's flags and the core's work.
            const FrameworkSave* save = gFrameworkSave;
            char why[200];
            std::snprintf(why, sizeof why, "%s (cannot save %d flags %X busy %d)",
                          Offers(b, kSaveEntry) || BuilderState(b) != kBuilderStateOptions ? "never chose the save entry"
                                                                                  : "the options wheel offers no save",
                          Builder_CannotSave(b), save ? unsigned(save->saveFlags) : 0xFFFFFFFFu, RySaveCoreBusy() ? 1 : 0);
            return Stop("builder saved", why);
        }
        return false;
    }
    if (!gSaveFrom) {
        gSaveFrom = in;
        char text[300];
        std::snprintf(text, sizeof text, "state %d snapshots %d back %d changed %d dirty %d %s", BuilderState(b),
                      int(b->undoCount), int(b->undoStep), int(b->changed), int(b->layoutDirty),
                      LevelText(b, w).c_str());
        Saw("builder save chosen", text);
    }
    // The commit waits, then saves the level to its slot; the player roams
    // again once the save is done.
    const bool done = BuilderState(b) == kBuilderStateRoaming && !b->savePending.load() && b->autoState == 1 &&
                      !RySaveCoreBusy() && b->saveSlot >= 0;
    if (!done) {
        if (in - gSaveFrom > 3000) {
            const FrameworkSave* save = gFrameworkSave;
            char why[200];
            std::snprintf(why, sizeof why, "the save never ended (pending %d commit %d request %d save state %d busy %d)",
                          int(b->savePending.load()), int(b->autoState), int(b->autoRequest),
                          save ? int(save->state) : -1, RySaveCoreBusy() ? 1 : 0);
            return Stop("builder saved", why);
        }
        return false;
    }
    char text[600];
    std::snprintf(text, sizeof text, "slot %d present %d error %d length %u data %u checksum %08X state %d file %s",
                  int(b->saveSlot), RySaveIsFilePresent(RySave.core, 1, b->saveSlot) ? 1 : 0,
                  int(RySave.error.load()), unsigned(b->packedBlockLength), unsigned(b->packedDataLength),
                  unsigned(b->packedDataChecksum), gFrameworkSave ? int(gFrameworkSave->state) : -1,
                  Name(BuilderItemFile(b->saveSlot).c_str()));
    Saw("builder saved", text);
    Saw("builder saved level", LevelText(b, w));
    return true;
}

bool BuilderSlotLoadWalk(uint32_t in)
{
    if (in == 1) {
        gBuilderLevel = LevelIndex(sample::kBuilderLevel);
        if (gBuilderLevel < 0)
            return Stop("builder loaded", "no builder level");
        // Entered from the hub's builder door, the level is there already.
        if (!gCurrentWorld || !gCurrentWorld->level || gCurrentWorld->level->index != gBuilderLevel)
            RequestLevel(gBuilderLevel);
        return false;
    }
    BuilderEditor* b = theBuilderEditor;
    WorldInfo* w = gCurrentWorld;
    if (!LevelPlaying(gBuilderLevel) || !b || !b->promptText[0][3] || BuilderState(b) != kBuilderStateRoaming) {
        if (in > 3000)
            return Stop("builder loaded", "never played");
        return false;
    }
    char text[400];
    std::snprintf(text, sizeof text, "mode %d slot %d present %d loaded %d error %d hint %s data %u checksum %08X",
                  int(gBuilderMode), int(b->saveSlot), RySaveIsFilePresent(RySave.core, 1, b->saveSlot) ? 1 : 0,
                  int(b->premadeLoaded), int(b->loadError),
                  HintText(b), unsigned(b->packedDataLength), unsigned(b->packedDataChecksum));
    Saw("builder loaded", text);
    Saw("builder loaded level", LevelText(b, w));
    return true;
}

bool BuilderTestPlayWalk(uint32_t in)
{
    BuilderEditor* b = theBuilderEditor;
    WorldInfo* w = gCurrentWorld;
    static bool chosen = false;
    static uint32_t playingFrom = 0;
    // The level may start again before the wheel is seen closed.
    if (!chosen && in > 1 && (gBuilderMode == 2 || gBuilderMode == 3))
        chosen = true;
    if (!chosen) {
        if (!b || !w || gBuilderMode != 1)
            return Stop("builder test play", "not in build mode");
        // The test play is of the level the slot gave back.
        if (!b->premadeLoaded)
            return Stop("builder test play", "no level loaded");
        if (!gTestChoice.Step(b, kTestPlayEntry, in)) {
            if (in > 1500)
                return Stop("builder test play", Offers(b, kTestPlayEntry) || BuilderState(b) != kBuilderStateOptions
                                                       ? "never chose the test-play entry"
                                                       : "the options wheel offers no test play");
            return false;
        }
        chosen = true;
        return false;
    }
    // The level starts again for the test play, the test characters as the players'.
    const bool playing = (gBuilderMode == 2 || gBuilderMode == 3) && LevelPlaying(gBuilderLevel) && PlayerSlots[0];
    if (!playing) {
        playingFrom = 0;
        if (in > 3000)
            return Stop("builder test play", "the test play never started");
        return false;
    }
    if (!playingFrom)
        playingFrom = in;
    if (in - playingFrom < 30)
        return false;
    char text[300];
    std::snprintf(text, sizeof text, "mode %d pending %d test character %s %s", int(gBuilderMode),
                  int(gBuilderPendingMode), CharListName(gBuilderTestCharacters[0]), PlayerText().c_str());
    Saw("builder test play", text);
    Saw("builder test play level", LevelText(b, w));
    return true;
}

bool BuilderBackWalk(uint32_t in)
{
    BuilderEditor* b = theBuilderEditor;
    WorldInfo* w = gCurrentWorld;
    static uint32_t backFrom = 0;
    if (in == 1 && !Builder_IsTestPlayMode(w))
        return Stop("builder back", "not in a test play");
    // Triangle held until build mode is asked for, then let go (held on in
    // build mode it would ask for a test play again); the level starts again
    // in build mode.
    static bool asked = false;
    asked = asked || gBuilderPendingMode == 1 || gBuilderMode == 1;
    PadButton(SDL_CONTROLLER_BUTTON_Y, !asked && in <= kBackHoldFrames);
    const bool building = asked && gBuilderMode == 1 && LevelPlaying(gBuilderLevel) && b && b->promptText[0][3] &&
                          BuilderState(b) == kBuilderStateRoaming;
    if (!building) {
        backFrom = 0;
        if (in > 3000)
            return Stop("builder back", "build mode never came back");
        return false;
    }
    if (!backFrom)
        backFrom = in;
    if (in - backFrom < 30)
        return false;
    char text[300];
    std::snprintf(text, sizeof text, "mode %d builder character %s %s", int(gBuilderMode),
                  CharListName(gBuilderCharacters[0]), PlayerText().c_str());
    Saw("builder back", text);
    Saw("builder back level", LevelText(b, w));
    return true;
}

} // namespace probe
