// The builder walk: the builder level, entered through the hub's builder
// door (asked for as the front end asks for a level when it is not playing
// already), starts in build mode with the builder's character as the
// player's, and a frame read back shows the character where it stands and
// the builder's prompt row at the first player's side over the terrain's
// grass; the palette its default set gave is read; then the player raises
// the terrain where it stands with the raise button. Last, the palette's
// templates: the gizmos of the builder's sets the builder may instance, each
// bound to its piece; and the player switches to the party's props-only
// builder character.
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleBuilder.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderScreens.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class BuilderStep { Request, Loading, Shot, Raise, ToSlope, Flatten, Switch };
BuilderStep gBuilderStep = BuilderStep::Request;
uint32_t gBuilderFrom = 0;
int32_t gBuilderLevel = -1;

// The first player's prompts, joined by '/' ("none" without any).
std::string Prompts(const BuilderEditor* b)
{
    std::string text;
    for (const char* t : b->promptText[0])
        if (t)
            text += (text.empty() ? "" : "/") + std::string(t);
    return text.empty() ? "none" : text;
}

// The raise button: the builder's second prompt (the pad's circle).
constexpr SDL_GameControllerButton kRaiseButton = SDL_CONTROLLER_BUTTON_B;
// The switch to the party's next character (the right shoulder).
constexpr SDL_GameControllerButton kNextCharacterButton = SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
std::string gTypeBefore;
int32_t gCellI = -1, gCellJ = -1;
int32_t gHeightBefore = 0;

int32_t Highest(const int8_t* corners) { return std::max({corners[0], corners[1], corners[2], corners[3]}); }

// The flatten button (the builder's fourth, cross) and the brush's reach
// about the cursor cell: the cells it flattens.
constexpr SDL_GameControllerButton kFlattenButton = SDL_CONTROLLER_BUTTON_A;
// The slope cell the walk goes to, and where the flattening happens.
int32_t gSlopeI = -1, gSlopeJ = -1;
int32_t gFlatI = -1, gFlatJ = -1;

// The brush's cells about (i, j): their corner heights' distinct values,
// lowest and highest, in the target or the shown heights.
struct BrushHeights {
    int32_t distinct = 0, lowest = 99, highest = -99;
};
BrushHeights Brush(const BuilderTerrain* t, const TerrainHeights& h, int32_t i, int32_t j)
{
    BrushHeights out;
    bool seen[256] = {};
    const int32_t r = t->brushRadius[0];
    for (int32_t a = i + 1 - r; a <= i + r - 1; ++a)
        for (int32_t b = j + 1 - r; b <= j + r - 1; ++b) {
            if (a < 0 || b < 0 || a >= kTerrainStore || b >= kTerrainStore)
                continue;
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t v = h[a][b][k];
                out.distinct += seen[v + 128] ? 0 : 1;
                seen[v + 128] = true;
                out.lowest = std::min(out.lowest, v);
                out.highest = std::max(out.highest, v);
            }
        }
    return out;
}

// Along the terrain's i axis from the raised cell, either way: the first cell
// whose corners differ, far enough off that the brush about it leaves the
// raised cell as it is.
bool FindSlope(const BuilderTerrain* t, int32_t* outI, int32_t* outJ, int32_t first = 1)
{
    for (const int32_t di : {first, -first})
        for (int32_t d = t->brushRadius[0]; d < t->brushRadius[0] + 4; ++d) {
            const int32_t i = gCellI + di * d;
            if (i < t->activeRange[0] + t->brushRadius[0] || i >= t->activeRange[1] - t->brushRadius[0])
                break;
            const int8_t* c = t->target[i][gCellJ];
            if (*std::min_element(c, c + 4) != *std::max_element(c, c + 4)) {
                *outI = i;
                *outJ = gCellJ;
                return true;
            }
        }
    return false;
}

// A cell whose brush holds more than one height and leaves the raised cell out.
bool OnSlope(const BuilderTerrain* t, int32_t i, int32_t j)
{
    const int32_t r = t->brushRadius[0];
    return i >= 0 && j >= 0 && std::max(std::abs(i - gCellI), std::abs(j - gCellJ)) >= r &&
           Brush(t, t->target, i, j).distinct > 1;
}

// The printer's white text of the prompt row, in the shot's lower left (the
// row's rows stand from a third to two thirds down the lower half): every
// channel bright, which the green ground never is.
int32_t PromptPixels()
{
    int32_t n = 0;
    for (UINT y = gShotHeight * 55 / 100; y < gShotHeight * 85 / 100; ++y)
        for (UINT x = 0; x < gShotWidth * 45 / 100; ++x) {
            const uint32_t p = gShot[size_t(y) * gShotWidth + x];
            const uint32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            n += std::min({r, g, b}) >= 0x80;
        }
    return n;
}

// The palette the level's sets gave: the count, then the first piece's
// name, shown name, page, cost, footprint and its height map's first cell.
void SawPieces(const WorldInfo* w)
{
    const BuilderPiece* p = w->builderPieces;
    char text[300];
    if (!p) {
        std::snprintf(text, sizeof text, "count %d none", int(w->builderPieceCount));
    } else {
        std::snprintf(text, sizeof text, "count %d first %s shown %s menu %d cost %d footprint %d %d %d %d height %d",
                      int(w->builderPieceCount), p->name, p->nameText ? p->nameText : "none", int(p->menu),
                      int(p->cost), int(p->mapSizeX), int(p->mapSizeZ), int(p->mapOffsetX), int(p->mapOffsetZ),
                      p->heightMap ? int(p->heightMap[0]) : -1);
    }
    Saw("builder pieces", text);
}

// The builder's templates and the palette they make: the template count,
// the entries offered on every page, and the first piece's template: its
// type, its class word, its height and whether it points back at the piece.
void SawTemplates(BuilderEditor* b, WorldInfo* w)
{
    const BuilderPiece* p = w ? w->builderPieces : nullptr;
    const GizmoBase* t = p ? p->templateGizmo : nullptr;
    const auto* brick = dynamic_cast<const GizmoPlatform*>(t);
    char text[300];
    std::snprintf(text, sizeof text, "templates %d offered %d template %s type %s class %u height %d bound %s",
                  int(b->templates.count), int(Builder_OfferedTemplateEntries(b, w, 20, nullptr)),
                  t ? t->name : "none", brick ? "platform" : t ? "other" : "none", t ? unsigned(t->builderClass) : 0u,
                  brick ? int(brick->height) : -1, t && t->builderPiece == p ? "yes" : "no");
    Saw("builder templates", text);
}

// The terrain's grass (its top faces, shaded by height): green above red
// and blue.
bool Grass(uint32_t rgb)
{
    const int32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return g >= 0x18 && g > r + 8 && g > b + 8;
}

} // namespace

bool BuilderWalk(uint32_t in)
{
    const uint32_t at = in - gBuilderFrom;
    const auto step = [&](BuilderStep next) {
        gBuilderStep = next;
        gBuilderFrom = in;
    };
    const CharacterInstance* player = PlayerSlots[0];
    switch (gBuilderStep) {
    case BuilderStep::Request:
        gBuilderLevel = LevelIndex(sample::kBuilderLevel);
        if (gBuilderLevel < 0) {
            Saw("builder level", "not in the level list");
            return true;
        }
        // Entered from the hub's builder door, the level is there already.
        if (!gCurrentWorld || !gCurrentWorld->level || gCurrentWorld->level->index != gBuilderLevel)
            RequestLevel(gBuilderLevel);
        step(BuilderStep::Loading);
        return false;
    case BuilderStep::Loading: {
        // Playing, with the first player's prompts set by its builder update.
        const BuilderEditor* b = theBuilderEditor;
        if (LevelPlaying(gBuilderLevel) && b && b->promptText[0][3]) {
            const WorldInfo* w = gCurrentWorld;
            char text[400];
            std::snprintf(text, sizeof text,
                          "mode %d pending %d running %d editor %d terrain %s builder character %s player %s "
                          "state %d prompts %s",
                          int(gBuilderMode), int(gBuilderPendingMode), int(b->levelRunning),
                          Builder_IsEditorActive(w), w->builderTerrain ? "yes" : "none",
                          CharListName(gBuilderCharacters[0]), player && player->typeName ? player->typeName : "none",
                          int(b->playerState[0]), Prompts(b).c_str());
            Saw("builder level", text);
            SawPieces(w);
            step(BuilderStep::Shot);
        } else if (at > 1500) {
            char text[200];
            std::snprintf(text, sizeof text, "never played, level %d mode %d prompts %s",
                          gCurrentWorld ? int(gCurrentWorld->levelIndex) : -1, int(gBuilderMode),
                          b ? Prompts(b).c_str() : "none");
            Saw("builder level", text);
            return true;
        }
        return false;
    }
    case BuilderStep::Shot: {
        if (PlayerViewShotReady()) {
            // The builder's character: its lit top and its shaded sides.
            char text[200];
            const std::string body = ShotPixels([](uint32_t rgb) {
                const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
                return r >= 0x40 && g >= r / 4 && g <= r * 3 / 4 && b <= r / 8;
            });
            std::snprintf(text, sizeof text, "character %s prompt pixels %d", body.c_str(), int(PromptPixels()));
            Saw("builder frame", text);
            BuilderTerrain* t = BuilderTerrain_Of(gCurrentWorld);
            std::snprintf(text, sizeof text, "materials %s grass %s",
                          t && t->grassMaterial && t->rockMaterial ? "both" : "missing", ShotPixels(Grass).c_str());
            Saw("builder ground", text);
            if (!t || !player || !BuilderTerrain_WorldToCell(t, player->position, &gCellI, &gCellJ)) {
                Saw("builder raise", "no terrain cell under the player");
                return true;
            }
            gHeightBefore = Highest(t->target[gCellI][gCellJ]);
            PadButton(kRaiseButton, true);
            step(BuilderStep::Raise);
            return false;
        }
        if (at > 600) {
            Saw("builder frame", "never read back");
            return true;
        }
        return false;
    }
    case BuilderStep::Raise: {
        // Held until the cell under the player stands three steps higher and the
        // shown ground has settled onto the target; the player rides up on it.
        const BuilderTerrain* t = BuilderTerrain_Of(gCurrentWorld);
        const int32_t target = t ? Highest(t->target[gCellI][gCellJ]) : 0;
        if (t && target >= gHeightBefore + 3)
            PadButton(kRaiseButton, false);
        const bool settled = t && target >= gHeightBefore + 3 && Highest(t->shown[gCellI][gCellJ]) == target;
        if (settled && player && player->onGround) {
            char text[200];
            std::snprintf(text, sizeof text, "cell %d %d from %d to %d shown %d player height %.3f ground %.3f",
                          int(gCellI), int(gCellJ), int(gHeightBefore), int(target),
                          int(Highest(t->shown[gCellI][gCellJ])), double(player->position[1]),
                          double(float(target) * kTerrainStep));
            Saw("builder raise", text);
            SawTemplates(theBuilderEditor, gCurrentWorld);
            step(BuilderStep::ToSlope);
            return false;
        }
        if (at > 900) {
            PadButton(kRaiseButton, false);
            char text[200];
            std::snprintf(text, sizeof text, "never raised, cell %d %d from %d target %d shown %d changed %d gizmos %s",
                          int(gCellI), int(gCellJ), int(gHeightBefore), int(target),
                          t ? int(Highest(t->shown[gCellI][gCellJ])) : -99,
                          theBuilderEditor ? int(theBuilderEditor->changed) : -1,
                          gCurrentWorld && gCurrentWorld->gizmoSys ? "yes" : "none");
            Saw("builder raise", text);
            return true;
        }
        return false;
    }
    case BuilderStep::ToSlope: {
        // Walked towards the hill's slope along the terrain's i axis (the first
        // cell off the raised cell whose corners differ and whose brush leaves
        // the raised cell out) until it stands on the slope. There, cross held
        // flattens the brush's cells to the level of the cell under the player.
        BuilderTerrain* t = BuilderTerrain_Of(gCurrentWorld);
        if (!t || !player) {
            Saw("builder flatten", "no terrain or no player");
            return true;
        }
        if (gSlopeI < 0 && !FindSlope(t, &gSlopeI, &gSlopeJ)) {
            Saw("builder flatten", "no slope found off the raised cell");
            return true;
        }
        int32_t i = -1, j = -1;
        BuilderTerrain_WorldToCell(t, player->position, &i, &j);
        // Any cell on the slope's band will do: held to one cell, the player
        // circled it.
        const bool there = OnSlope(t, i, j);
        if (there) {
            Pad(0.0f, 0.0f, false);
        } else {
            const float dx = t->origin[0] + (float(gSlopeI) + 0.5f) * t->cellSize - player->position[0];
            const float dz = t->origin[2] - (float(gSlopeJ) + 0.5f) * t->cellSize - player->position[2];
            // Past the stick's dead zone (a third of its throw), slower on the last cell.
            SteerTowards(player, dx, dz, std::hypot(dx, dz) > t->cellSize ? 0.7f : 0.5f, false);
        }
        if (!there || !player->onGround || std::hypot(player->velocity[0], player->velocity[2]) > 0.05f) {
            // Held up on the way for long, the walk tries the slope on the hill's other side.
            if (at == 600 && !there)
                FindSlope(t, &gSlopeI, &gSlopeJ, gSlopeI > gCellI ? -1 : 1);
            if (at > 1200) {
                Pad(0.0f, 0.0f, false);
                char text[200];
                std::snprintf(text, sizeof text, "never reached the slope cell %d %d: at cell %d %d %s ground %d speed %.3f",
                              int(gSlopeI), int(gSlopeJ), int(i), int(j), PositionText(player->position).c_str(),
                              int(player->onGround), double(std::hypot(player->velocity[0], player->velocity[2])));
                Saw("builder flatten", text);
                return true;
            }
            return false;
        }
        gFlatI = i;
        gFlatJ = j;
        const BrushHeights before = Brush(t, t->target, gFlatI, gFlatJ);
        char text[200];
        std::snprintf(text, sizeof text, "cell %d %d from the raised %d %d heights %d from %d to %d", int(gFlatI),
                      int(gFlatJ), int(gCellI), int(gCellJ), int(before.distinct), int(before.lowest),
                      int(before.highest));
        Saw("builder slope", text);
        PadButton(kFlattenButton, true);
        step(BuilderStep::Flatten);
        return false;
    }
    case BuilderStep::Flatten: {
        const BuilderTerrain* t = BuilderTerrain_Of(gCurrentWorld);
        // The brush works about the cursor, which follows the player: a player
        // that creeps down the slope while cross is held takes the brush along.
        gFlatI = t->cursorI[0];
        gFlatJ = t->cursorJ[0];
        const BrushHeights target = Brush(t, t->target, gFlatI, gFlatJ), shown = Brush(t, t->shown, gFlatI, gFlatJ);
        const bool flat = target.distinct == 1 && shown.distinct == 1 && shown.lowest == target.lowest;
        if (!flat && at <= 900) {
            // Pressed afresh every two seconds until the brush's cells take the
            // level: a press the builder's update did not read is not lost.
            if (target.distinct > 1)
                PadButton(kFlattenButton, at % 120 != 119);
            return false;
        }
        PadButton(kFlattenButton, false);
        const BuilderEditor* b = theBuilderEditor;
        int32_t i = -1, j = -1;
        if (player)
            BuilderTerrain_WorldToCell(t, player->position, &i, &j);
        char text[400];
        std::snprintf(text, sizeof text,
                      "%s heights %d level %d shown %d %d raised cell %d %s (cursor %d %d player at %d %d state %d "
                      "auto %d kept level %d)",
                      flat ? "flat" : "never flat", int(target.distinct), int(target.lowest), int(shown.distinct),
                      int(shown.lowest), int(Highest(t->target[gCellI][gCellJ])), Prompts(b).c_str(),
                      int(t->cursorI[0]), int(t->cursorJ[0]), int(i), int(j), b ? int(b->playerState[0]) : -1,
                      b ? int(b->GetAutoState()) : -1, int(t->flattenLevel));
        Saw("builder flatten", text);
        // The party's next character: the props one.
        gTypeBefore = player && player->typeName ? player->typeName : "none";
        PadButton(kNextCharacterButton, true);
        step(BuilderStep::Switch);
        return false;
    }
    case BuilderStep::Switch: {
        // Held for one frame; the switch happens at the press.
        if (at == 1)
            PadButton(kNextCharacterButton, false);
        const char* now = player && player->typeName ? player->typeName : "none";
        const BuilderEditor* b = theBuilderEditor;
        if (at > 1 && gTypeBefore != now && b) {
            char text[300];
            std::snprintf(text, sizeof text, "from %s to %s mode %d state %d abilities %u prompt %s",
                          gTypeBefore.c_str(), now, int(gBuilderMode), int(b->playerState[0]),
                          unsigned(player->entry && player->entry->params ? player->entry->params->builderAbilities
                                                                         : 0u),
                          b->promptText[0][0] ? b->promptText[0][0] : "none");
            Saw("builder switch", text);
            return true;
        }
        if (at > 300) {
            char text[200];
            std::snprintf(text, sizeof text, "never switched from %s, mode %d state %d", gTypeBefore.c_str(),
                          int(gBuilderMode), b ? int(b->playerState[0]) : -1);
            Saw("builder switch", text);
            return true;
        }
        return false;
    }
    }
    return true;
}

} // namespace probe
