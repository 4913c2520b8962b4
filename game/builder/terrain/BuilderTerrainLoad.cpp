/*
 * Sets up the terrain record when a builder level loads and takes it down again.
 * BuilderTerrain_LevelLoad places the record in the level arena, hangs it on the world, lets the
 * keyword handlers fill gBuilderTerrainBlock from the level text and hands the values to
 * BuilderTerrain_Init, which makes the meshes, the collision body, the cursor material and the
 * wall lines. BuilderTerrain_Release undoes what Init made, and BuilderTerrain_Shutdown also
 * unhooks the record from its world. Beside these stand the per-player button timing and the
 * material lookup and mesh queueing used for drawing.
 */
#include "game/builder/BuilderSupport.h"
#include "game/builder/terrain/BuilderTerrain.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/specials/KuboSpecial.h"
#include "game/builder/BuilderWalls.h"
#include "game/basics/PermBuffer.h"
#include "game/levels/LevelSets.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/ComplexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Upper bound for the text scan in BuilderTerrain_LevelLoad; a longer level text is read only up
// to this many bytes.
constexpr uint32_t kBlockParseBytes = 65535;
constexpr int32_t kWandLocator = 4;

// The raise, lower and flatten buttons with key repeat: a press reports at
// once, a hold again from 0.3 s on and then every 0.05 s. Bits 0x2000 and
// 0x4000 report raise and lower while they are simply held.
constexpr float kRepeatDelay = 0.3f, kRepeatStep = 0.05f;
// Indexed like HeldTimes::seconds: raise, lower, flatten. The matching button mask sits one place
// higher in gBuilderButtonMasks.
constexpr uint32_t kRepeatBits[3] = {0x200, 0x400, 0x800};
struct HeldTimes {
    float seconds[3] = {-1.0f, -1.0f, -1.0f}; // -1: not held
};
HeldTimes gHeld[kMaxPlayers];
// Number of the latest repeat due after a hold: -1 before 0.3 s, 0 from 0.3 s, 2 at 0.41 s (0.11 /
// 0.05 = 2.2). Starting from -1 makes the crossing of 0.3 s itself count as a rise.
int32_t RepeatsBy(float held) { return held < kRepeatDelay ? -1 : int32_t((held - kRepeatDelay) / kRepeatStep); }

BuilderTerrainBlock& Block() { return gBuilderTerrainBlock; }

// A keyword's value word; false when the line has none.
bool Value(RyParser* p, char* out, int32_t size) { return RyParReadWord(p, out, size) && out[0]; }

// Set by the end keyword and polled by the parse loop. It outlives a load, so
// BuilderTerrain_LevelLoad clears it before each parse.
bool gBlockEnded = false;

void KwGridSize(RyParser* p)
{
    char w[32];
    if (!Value(p, w, sizeof w))
        return;
    // A word without digits gives 0 and is refused along with the other values below 1, so the
    // block keeps its default.
    const long n = std::strtol(w, nullptr, 10);
    // The record holds 74 cells a side and the routines divide by the size.
    if (n < 1 || n > kTerrainStore) {
        CDebugLog::GetInstance()->Log("BuilderTerrain", kLogWarning, "grid_size %ld refused (1..74)", n);
        return;
    }
    Block().gridSize = int32_t(n);
}

void KwTileWidth(RyParser* p)
{
    char w[32];
    if (!Value(p, w, sizeof w))
        return;
    const long n = std::strtol(w, nullptr, 10);
    if (n < 1 || n > 0x10000) {
        CDebugLog::GetInstance()->Log("BuilderTerrain", kLogWarning, "tile_width %ld refused", n);
        return;
    }
    Block().tileWidth = int32_t(n);
}

template <int Axis>
void KwPos(RyParser* p)
{
    char w[64];
    if (!Value(p, w, sizeof w))
        return;
    // strtof accepts the words nan and inf and overflows to infinity, hence the finite check
    // before the value is stored.
    const float v = std::strtof(w, nullptr);
    // An origin that is not a finite number puts no point on the grid.
    if (std::isfinite(v))
        Block().pos[Axis] = v;
}

void KwSafety(RyParser*) { Block().safety = 1; }
// The start word has no effect: parsing begins at the first line of the text, so a keyword placed
// before it counts too. The end word does matter, as lines after it are not read.
void KwStart(RyParser*) {}
void KwEnd(RyParser*) { gBlockEnded = true; }

// The level text also holds words meant for other readers; this handler lets them pass without any
// action.
void UnknownWord(RyParser*) {}

// Replaces one bit field of stateA and keeps the rest. With shift 16, width 2 and value 1 the mask
// is 0x30000 and the field becomes 0x10000. The width must stay below 32 for the shift to be
// defined.
void SetField(RYMTL* m, int shift, uint32_t width, uint32_t value)
{
    const uint32_t mask = ((1u << width) - 1u) << shift;
    m->stateA = (m->stateA & ~mask) | ((value << shift) & mask);
}

} // namespace

const RyParCommand kBuilderTerrainKeywords[] = {
    {"grid_size", KwGridSize}, {"pos_x", KwPos<0>},           {"pos_y", KwPos<1>},
    {"pos_z", KwPos<2>},       {"tile_width", KwTileWidth},   {"safety", KwSafety},
    {"builderterrain_start", KwStart}, {"builderterrain_end", KwEnd}, {nullptr, nullptr},
};

// Meant to run once per player and frame: each call adds Game_FrameTime to the hold times, so a
// second call in one frame would make the repeats come faster. A missing character or pad reads as
// no buttons and ends the holds.
uint32_t BuilderTerrain_PadRepeatWord(int32_t player)
{
    if (player < 0 || player >= kMaxPlayers)
        return 0;
    const CharacterInstance* c = PlayerSlots[player];
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    const uint32_t buttons = pad ? pad->words[1] : 0;
    uint32_t word = 0;
    for (int32_t i = 0; i < 3; ++i) {
        float& held = gHeld[player].seconds[i];
        if (!(buttons & gBuilderButtonMasks[i + 1])) {
            held = -1.0f;
            continue;
        }
        // The frame of the press reports at once and starts the clock at 0 without adding the
        // frame time.
        if (held < 0.0f) {
            held = 0.0f;
            word |= kRepeatBits[i];
            continue;
        }
        // A repeat is reported when the count rises during this frame: from 0.29 s to 0.31 s it
        // goes from -1 to 0. A long frame that passes several repeats still reports one.
        const int32_t before = RepeatsBy(held);
        held += Game_FrameTime;
        if (RepeatsBy(held) > before)
            word |= kRepeatBits[i];
    }
    if (buttons & gBuilderButtonMasks[1])
        word |= 0x2000;
    if (buttons & gBuilderButtonMasks[2])
        word |= 0x4000;
    return word;
}
// The flatten button (the builder's fourth button) down in the player's pad.
int32_t BuilderTerrain_FlattenHeld(int32_t player)
{
    // Reads the pad directly and leaves the hold times alone, so asking does not disturb the
    // repeats.
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    return pad && (pad->words[1] & gBuilderButtonMasks[3]) ? 1 : 0;
}
int32_t BuilderTerrain_HasAbility(const CharacterInstance* c)
{
    return Builder_CharacterClassWord(c) & gBuilderClassMasks.terrain ? 1 : 0;
}
// -1 without the push-wall action; 1 while a player character performs it.
int32_t BuilderTerrain_WallPushState()
{
    const int32_t push = ActionType_FindByName("BuilderPushWall");
    if (push < 0)
        return -1;
    for (CharacterInstance* c : PlayerSlots)
        if (c && c->playerIndex >= 0 && c->typeBlock.action.id == push)
            return 1;
    return 0;
}
// out is written only when 1 is returned; an index outside 0 to 2 or an empty wall slot leaves it
// as it was.
int32_t BuilderTerrain_WallPosition(WorldInfo*, int32_t index, float* out)
{
    const BuilderWallPiece* wall = index >= 0 && index < 3 ? gBuilderWalls.walls[index] : nullptr;
    if (!wall || !out)
        return 0;
    std::copy(wall->position, wall->position + 3, out);
    return 1;
}
// The wand locator's point when the model has one, else the character's position.
void BuilderTerrain_WandTip(CharacterInstance* c, float* out)
{
    const float* point = nullptr;
    if (!Character_GetLocatorPoint(c, kWandLocator, &point) || !point)
        point = c->position;
    std::copy(point, point + 3, out);
}

// The first scene part's material of a named special: the level's objects
// and the builder's game-wide sets (its default set) first, then the world's
// specials without instances.
RYMTL* BuilderTerrain_FindMaterial(WorldInfo* world, const char* name)
{
    KuboSpecial* special = KuboSpecial_FindByName(gBuilderSetList, world, name);
    if (!special && world && world->specialSystem)
        special = SpecialSystem_FindSpecial(world->specialSystem, name, 1);
    // The tests run from the outside in, since each pointer is needed for the next. A name that is
    // found but has nothing valid to draw counts as not found.
    if (!special || !special->object || !RySpecialIsValid(&special->object->drawn.special))
        return nullptr;
    return RySpecialGetPart(&special->object->drawn.special, 0);
}

// Queues a built mesh on its material's display list with the terrain matrix.
void BuilderTerrain_QueueRowMesh(RYMTL* material, const float* matrix, RyRenderMesh* mesh)
{
    // Ground whose material was not found, or a row with no vertices, is skipped here, so callers
    // need not check.
    if (!material || !material->dlistRecord || !mesh || mesh->vertexCount == 0)
        return;
    RYDLISTMTL* record = material->dlistRecord;
    RyDListMarkDrawn(record);
    // The material state goes into the list ahead of the geometry, so that it is in force when the
    // mesh is drawn.
    RyDListRecordMaterialState(material, record->snapshot, &ryRenderState, &record->dyn_list);
    const RyDListDrawItem item{RY_DL_GEOMETRY, mesh};
    RyDListRecordDraw(material, record, &item, matrix, 0, nullptr, 1.0f);
}

// Indexed by corner height + 18, so the lowest height, -18, is entry 0 and level ground is entry
// 18.
uint8_t gTerrainShadeTable[kTerrainShades][4];
BuilderTerrainBlock gBuilderTerrainBlock;

// The grey factor climbs from 0.6 at height -18 to 0.9 at height 0 in steps of 1/60, then by 1/120
// a step to 1.4 at height 60. Times 127 and cut to whole numbers that gives 76, 114 and 177, so
// the remainder by 256 never wraps in this range.
void BuilderTerrain_BuildShadeTable()
{
    float f = 0.6f;
    for (int32_t e = 0; e < kTerrainShades; ++e) {
        // Setting 0.9 outright drops the rounding gathered over the first 18 additions.
        if (e == 18)
            f = 0.9f;
        const uint8_t g = uint8_t(int32_t(f * 127.0f) % 256);
        gTerrainShadeTable[e][0] = gTerrainShadeTable[e][1] = gTerrainShadeTable[e][2] = g;
        gTerrainShadeTable[e][3] = 127;
        f += e < 18 ? 0.016666664f : 0.008333334f;
    }
}

// Does nothing for a level without the builder flag or a world that already has a terrain; a
// reload needs BuilderTerrain_Shutdown first. When the text is missing or empty the record still
// exists, but initialised stays 0.
void BuilderTerrain_LevelLoad(WorldInfo* world, const char* text)
{
    if (!world || !world->level || !(world->level->flags2 & kLevel2BuiltByBuilder) || world->builderTerrain)
        return;
    void* memory = Game_BumpAlloc(&world->bufferCursor, &world->bufferEnd, sizeof(BuilderTerrain));
    if (!memory) {
        CDebugLog::GetInstance()->Log("BuilderTerrain", kLogError, "the level arena cannot hold the terrain");
        return;
    }
    auto* t = new (memory) BuilderTerrain{};
    t->initialised = 0;
    t->gridSize = t->tileWidth = 0;
    for (int32_t p = 0; p < 2; ++p)
        t->wandEffect[p] = Particles_FindType(p == 0 ? "wand_tip1" : "wand_tip2");
    world->builderTerrain = t;
    t->world = world; // also when the text cannot be read: the unload finds it
    // Back to the defaults, so that values from the previous level's text don't carry over into
    // this one.
    gBuilderTerrainBlock = BuilderTerrainBlock{};
    world->level->farClip = 50;
    world->level->nearClip = 0.5f;

    const uint32_t size = text ? uint32_t(strnlen(text, kBlockParseBytes)) : 0;
    RyParser* p = size ? RyParOpenMem("builderTerrain", const_cast<char*>(text), size) : nullptr;
    if (!p)
        return;
    RyParPushCommands(p, kBuilderTerrainKeywords);
    // The handler is swapped for the length of this parse and put back after the loop, so other
    // parsers keep their own.
    const RyParHandler previous = RyParSetUnknownHandler(UnknownWord);
    gBlockEnded = false;
    while (!gBlockEnded && RyParNextLine(p) > 0)
        if (RyParNextWord(p) > 0)
            RyParDoCommand(p);
    RyParSetUnknownHandler(previous);
    const BuilderTerrainBlock& b = gBuilderTerrainBlock;
    const float origin[4] = {b.pos[0], b.pos[1], b.pos[2], 1.0f};
    // Runs even if no keyword was met; the block's defaults then describe the grid.
    BuilderTerrain_Init(t, world, b.gridSize, b.tileWidth, origin);
    RyParCloseFile(p);
}

// Out-of-range sizes return early with initialised untouched. The meshes, tile map, body and
// cursor material are created without freeing earlier ones, so a record goes through here once, or
// again only after BuilderTerrain_Release.
void BuilderTerrain_Init(BuilderTerrain* t, WorldInfo* world, int32_t gridSize, int32_t tileWidth,
                         const float* origin)
{
    if (!t || gridSize < 1 || gridSize > kTerrainStore || tileWidth < 1)
        return;
    t->gridSize = gridSize;
    t->tileWidth = tileWidth;
    t->cellSize = float(tileWidth) * kTerrainTileUnit;
    std::copy(origin, origin + 4, t->origin);
    t->activeRange[0] = t->activeRange[2] = 0;
    // The ends are exclusive, so the whole grid is open to edits at first.
    t->activeRange[1] = t->activeRange[3] = gridSize;
    t->flattenLevel = kTerrainNoFlatten;
    t->wallsMoved = 0;
    // Across the full grid the texture coordinate advances by 10 whatever the size. For 40 cells
    // of 0.3048 the rate is 10 / 40 / 0.3048, about 0.82.
    t->uvPerMetre = (1.0f / float(gridSize)) * 10.0f / t->cellSize;
    t->initialised = 1;

    for (auto& row : t->rowMeshes)
        for (int32_t pass = 0; pass < kTerrainPasses; ++pass) {
            row[pass] = BuilderTerrainRowMesh{};
            // With a world the mesh comes from the level's region, without one from the engine's
            // heap. BuilderTerrain_Release picks its arena by the same test.
            row[pass].fill = RyRenderMeshCreateSingleStream(world ? &world->bufferCursor : nullptr,
                                                            world ? world->bufferEnd : nullptr, pass == 0 ? 1 : 0,
                                                            kTerrainVertexFormat, kTerrainPassCapacity[pass]);
        }

    const float extent = float(gridSize) * float(tileWidth) * kTerrainTileUnit;
    t->tileMap = new TileMapGeom();
    t->tileMap->SetGrid(extent, extent, int16_t(gridSize), int16_t(gridSize));
    t->body = new RigidBody(int32_t(MOTION_FIXED));
    t->body->SetGeom(t->tileMap);
    // The tile map is centred on its body, while origin is the grid's corner at lowest x and
    // highest z; hence half the extent is added in x and taken off in z. By default x is -9.7536 +
    // 10.9728 = 1.2192.
    t->body->SetPosition(KineVec(origin[0] + extent / 2, 0.0f, origin[2] - extent / 2, 1.0f));
    if (world && world->physicsScene)
        world->physicsScene->AddEntity(t->body);

    std::memset(t->target, 0, sizeof t->target);
    std::memset(t->shown, 0, sizeof t->shown);
    std::memset(t->preEdit, 0, sizeof t->preEdit);
    BuilderTerrain_FindMaterials(t, world);
    BuilderTerrain_BuildShadeTable();
    // Vertices come first, as the normals are worked out from them and the row meshes take both.
    // The whole store is filled, not just gridSize cells, because a saved section can change the
    // grid size later.
    BuilderTerrain_UpdateVertices(t, 0, 0, kTerrainStore, kTerrainStore, 1.0f);
    BuilderTerrain_SmoothNormals(t, 0, 0, 73, 73);
    BuilderTerrain_BuildRowMeshes(t, 0, 0, kTerrainStore, kTerrainStore);

    if (RYMTL* m = RyMtlCreateDefault(1)) {
        SetField(m, 16, 2, 1);
        SetField(m, 18, 2, 1);
        SetField(m, 22, 2, 1);
        SetField(m, 8, 4, 1);
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->colourScale = 1.0f;
        m->kind = 0;
        // Lifts the cursor above both ground materials in draw order, whichever is higher. From 3,
        // with grass at 5 and rock at 9, it goes to 6 and then to 10.
        for (const RYMTL* other : {t->grassMaterial, t->rockMaterial})
            if (other && other->order >= m->order)
                m->order = uint16_t(other->order + 1);
        RyMtlUpdate(m);
        t->cursorMaterial = m;
    }

    t->world = world;
    const float size = float(gridSize) * t->cellSize;
    const float bounds[6] = {origin[0], 0.0f, origin[2] - size, origin[0] + size, 0.0f, origin[2]};
    std::copy(bounds, bounds + 6, t->bounds);
    // The default building area is three plates wide, centred in x, and two deep from the lowest
    // z, cut off at the grid's edges. With a plate of 2.4384 and the centre at 1.2192 the side
    // walls stand at -2.4384 and 4.8768.
    const float plate = 10.0f * gBuilderStudScale * 32.0f;
    const float c = (bounds[0] + bounds[3]) / 2;
    t->wallLeftX = std::max(bounds[0], c - 1.5f * plate);
    t->wallRightX = std::min(c + 1.5f * plate, bounds[3]);
    t->wallBackZ = std::min(bounds[2] + 2.0f * plate, bounds[5]);
    // On base plate levels the side walls move out to the grid's edges; the back wall keeps its
    // place.
    if (world && world->level && (world->level->flags2 & kLevel2BaseplateBuilder)) {
        t->wallLeftX = bounds[0];
        t->wallRightX = bounds[3];
    }
    // Comes last because it reads the bounds and wall lines set just above.
    BuilderTerrain_UpdateAreaCentre(t, world);
}

// Both fields are written on each call, so a world without these specials clears earlier results
// to null.
void BuilderTerrain_FindMaterials(BuilderTerrain* t, WorldInfo* world)
{
    t->grassMaterial = BuilderTerrain_FindMaterial(world, "grassTest");
    t->rockMaterial = BuilderTerrain_FindMaterial(world, "rockTest");
}

void BuilderTerrain_UpdateAreaCentre(BuilderTerrain* t, WorldInfo* world)
{
    if (!t)
        return;
    const float minZ = t->bounds[2];
    BuilderLevelRecord* r = Builder_LevelRecord(world);
    float x = 0.0f, z = 0.0f;
    // Custom walls in the level record win over the terrain's own. Otherwise the terrain's
    // defaults are copied into the record, so that both hold the same lines afterwards.
    if (r && (r->flags & kBuilderCustomWalls)) {
        x = (r->wallLeftX + r->wallRightX) / 2;
        z = (minZ + r->wallBackZ) / 2;
    } else {
        if (r) {
            r->wallLeftX = t->wallLeftX;
            r->wallRightX = t->wallRightX;
            r->wallBackZ = t->wallBackZ;
        }
        x = (t->wallLeftX + t->wallRightX) / 2;
        z = (minZ + t->wallBackZ) / 2;
    }
    // The centre is kept in the terrain and copied to the world, so a change of the walls needs
    // this function to run again before either is read.
    t->areaCentre[0] = x;
    t->areaCentre[1] = 0.0f;
    t->areaCentre[2] = z;
    if (world)
        std::copy(t->areaCentre, t->areaCentre + 3, world->builderAreaCentre);
}

void BuilderTerrain_UpdateAreaCentreSelf(BuilderTerrain* t)
{
    if (t)
        BuilderTerrain_UpdateAreaCentre(t, t->world);
}

// Each pointer is cleared once its object is gone, so a second call finds nothing to free. The
// record itself stays, as its memory belongs to the level arena.
void BuilderTerrain_Release(BuilderTerrain* t)
{
    if (!t)
        return;
    // The body leaves the scene before it is deleted, so the scene never holds a dangling entry.
    // The tile map is deleted directly only if no body took it over; doing both would free it
    // twice.
    if (t->body) {
        if (KineScene* scene = t->body->scene)
            scene->RemoveEntity(t->body);
        delete t->body; // and the tile map it owns
        t->body = nullptr;
    } else {
        delete t->tileMap;
    }
    t->tileMap = nullptr;
    // Meshes made in the level's region go with it; without a level they came
    // from the engine's heap.
    RyMemArena* arena = t->world ? &ryMeshNeverFreedArena : &ryMeshDefaultArena;
    for (auto& row : t->rowMeshes)
        for (BuilderTerrainRowMesh& m : row) {
            // The release frees what the mesh holds and the arena call frees the mesh object
            // itself, so the order matters. built gets no release of its own and is only cleared.
            if (m.fill) {
                RyRenderMeshRelease(m.fill, arena);
                RyMeshArenaFree(arena, m.fill);
            }
            m.fill = m.built = nullptr;
        }
    if (t->cursorMaterial) {
        RyMtlRelease(t->cursorMaterial);
        t->cursorMaterial = nullptr;
    }
}

void BuilderTerrain_Shutdown(BuilderTerrain* t)
{
    BuilderTerrain_Release(t);
    // The world's pointer is cleared only if it still names this record, so shutting down one
    // terrain can't unhook another.
    if (t && t->world && t->world->builderTerrain == t)
        t->world->builderTerrain = nullptr;
}
