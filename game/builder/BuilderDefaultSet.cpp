/*
 * Gives a builder level its walls, surface layers, character table, navigation and stud pads.
 * Walls and layers are looked up by name in the shared default set, copied into the level's
 * special system and recorded in gBuilderLevelObjects, and gBuilderWalls then points at the wall
 * pieces stored there. The default set therefore has to be loaded before the set-up functions run,
 * or walls fall back to the level's own and layers stay null. The character table is filtered from
 * the collection into the level arena. The stud pads need their totals counted at level start
 * before the frame function can show a count against them.
 */
#include "game/builder/BuilderDefaultSet.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderSteps.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelResourceList.h"
#include "game/specials/KuboSpecial.h"
#include "game/chartypes/CharCollection.h"
#include "game/levels/LevelSets.h"
#include "game/levels/WorldMapChoice.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/ai/AIGraphGenerate.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/scene/SceneObject.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoBase.h"
#include "game/hud/WorldText.h"
#include "game/items/ItemTypes.h"
#include "physics/Character.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

// Owns the wall pieces that gBuilderWalls points to, so the two have to be filled and cleared
// together.
BuilderLevelObjects gBuilderLevelObjects;

namespace {

// The position in this array is the wall kind used as index everywhere: the segment patterns, the
// object arrays and the rows of gBuilderWalls follow the same order.
constexpr const char* kWallNames[kBuilderWallKinds] = {"leftwall", "rightwall", "backwall", "frontwall"};
constexpr const char* kSegmentPatterns[kBuilderWallKinds] = {"LeftWall%d", "RightWall%d", "BackWall%d",
                                                             "FrontWall%d"};
constexpr const char* kLayerNames[kBuilderLayerKinds] = {"layernone", "layerfallkill", "layerwater", "layermud",
                                                         "layerlava"};

// The default object's copy in the level (owner 0), at the object's own
// matrix; null when the level has no special system to hold it.
KuboSpecial* Instance(WorldInfo* world, KuboSpecial* model)
{
    // The null model is the usual case of a default set lacking that object, so callers pass a
    // lookup result straight in and store the null they get back.
    if (!model || !world || !world->specialSystem)
        return nullptr;
    float matrix[16];
    std::memcpy(matrix, model->GetMatrix(), sizeof matrix); // GetMatrix shares one buffer
    return SpecialSystem_GetInstance(world->specialSystem, model, matrix, 0);
}

// Walls are not kept objects of the physics scene: their bodies move.
void Unkeep(KuboSpecial* special)
{
    // Accepts null, so callers need not test whether the lookup or the copy succeeded.
    if (special && special->object)
        special->object->SetStateBit(kSceneObjectKept, false);
}

// Looks in the level's own special system, where Builder_DefaultObject looks in the default set's.
KuboSpecial* OwnObject(WorldInfo* world, const char* name)
{
    return world && world->specialSystem ? SpecialSystem_FindSpecial(world->specialSystem, name, 1) : nullptr;
}

// Starts the piece from its default state, so nothing of a previous level's wall remains, then
// takes the position where the object stands now. The special must not be null.
void Piece(BuilderWallPiece* piece, KuboSpecial* special)
{
    *piece = BuilderWallPiece{};
    piece->special = special;
    const float* at = special->GetPosition();
    std::memcpy(piece->position, at, sizeof piece->position);
}

// The wall routines move what was found: the side and back walls with their
// rows, the front row fixed.
void BindWallRoutines(BuilderLevelObjects& o)
{
    // All three entries are cleared first, because the loop only writes those whose wall was
    // found.
    gBuilderWalls.walls[0] = gBuilderWalls.walls[1] = gBuilderWalls.walls[2] = nullptr;
    for (int32_t k = 0; k < kBuilderWallKinds; ++k) {
        // gBuilderWalls holds three movable walls, so index 3, the front wall, must not be written
        // here. Its segments are still bound as row 3 below.
        if (k < 3 && o.walls[k]) {
            Piece(&o.wallPieces[k], o.walls[k]);
            gBuilderWalls.walls[k] = &o.wallPieces[k];
        }
        for (int32_t i = 0; i < kBuilderWallSegments; ++i) {
            gBuilderWalls.rows[k][i] = nullptr;
            if (o.segments[k][i]) {
                Piece(&o.segmentPieces[k][i], o.segments[k][i]);
                gBuilderWalls.rows[k][i] = &o.segmentPieces[k][i];
            }
        }
    }
}

// Walks up to the kCharIdEnd entry; a null list counts as empty. A list without that end entry
// would be read past its end.
bool Lists(const CharIdEntry* list, uint16_t id)
{
    for (; list && list->character != kCharIdEnd; ++list)
        if (list->character == id)
            return true;
    return false;
}

} // namespace

LevelSet* Builder_DefaultSet() { return gBuilderSetList ? LevelSets_Find(gBuilderSetList, kBuilderDefaultSetName) : nullptr; }

KuboSpecial* Builder_DefaultObject(const char* name)
{
    LevelSet* set = Builder_DefaultSet();
    return set && set->specials && name ? SpecialSystem_FindSpecial(set->specials, name, 1) : nullptr;
}

// May be called again: a set already in the list is reused and not loaded a second time. The scene
// globals are written only after both the set and its scene are known to exist.
bool Builder_LoadDefaultSet()
{
    LevelSetList* list = LevelResourceList_Global();
    if (!list)
        return false;
    LevelSet* set = Builder_DefaultSet();
    if (!set) {
        set = LevelSet_Load(list, kBuilderDefaultSetName, nullptr, PermBuffer_Cursor(), PermBuffer_End(), 1);
        // The game-wide set's item types are permanent ones, in the permanent buffer.
        if (set)
            ItemTypes_AddContainer(nullptr, static_cast<ItemTypeTable*>(set->itemTypes));
    }
    if (!set || !set->scene)
        return false;
    gBuilderDefaultScene = set->scene;
    gBuilderDefaultSceneSlot = set->sceneSlot;
    GizmoManagers_Broadcast(list, nullptr, 1);
    return true;
}

// The old findings are cleared before the world is tested, so a call without a world leaves no
// wall, segment or corner of an earlier level in the record.
void Builder_SetUpWalls(BuilderEditor*, WorldInfo* world)
{
    BuilderLevelObjects& o = gBuilderLevelObjects;
    std::fill(std::begin(o.walls), std::end(o.walls), nullptr);
    o.backLeft = o.backRight = nullptr;
    for (auto& row : o.segments)
        std::fill(std::begin(row), std::end(row), nullptr);
    if (!world)
        return;
    for (int32_t k = 0; k < kBuilderWallKinds; ++k) {
        KuboSpecial* own = OwnObject(world, kWallNames[k]);
        Unkeep(own);
        // The level's own wall is the fallback. It is recorded first and replaced only if an
        // instance of the default one could be made; only then is it hidden, so one of the two
        // stays in use.
        o.walls[k] = own;
        if (KuboSpecial* shared = Instance(world, Builder_DefaultObject(kWallNames[k]))) {
            if (own)
                own->SetVisible(0);
            Unkeep(shared);
            o.walls[k] = shared;
        }
    }
    char name[24];
    for (int32_t k = 0; k < kBuilderWallKinds; ++k)
        for (int32_t i = 0; i < kBuilderWallSegments; ++i) {
            // Objects are numbered from 1 and the array from 0: "LeftWall1" goes to segments[0][0]
            // and "FrontWall18" to segments[3][17]. A missing number leaves null in its own place
            // and does not shift the others.
            std::snprintf(name, sizeof name, kSegmentPatterns[k], i + 1);
            KuboSpecial* segment = Instance(world, Builder_DefaultObject(name));
            Unkeep(segment);
            o.segments[k][i] = segment;
        }
    // Binding has to follow both loops, since it copies the positions of the objects found, and
    // the segment update after it works on the rows bound here.
    BindWallRoutines(o);
    BuilderWalls_UpdateSegments(&gBuilderWalls);
    // The two back corners are used as the set's own objects, without an instance in the level;
    // the level's object serves only when the set has none.
    o.backLeft = Builder_DefaultObject("BackLeft");
    if (!o.backLeft)
        o.backLeft = OwnObject(world, "BackLeft");
    o.backRight = Builder_DefaultObject("BackRight");
    if (!o.backRight)
        o.backRight = OwnObject(world, "BackRight");
}

void Builder_SetUpLayers(BuilderEditor*, WorldInfo* world)
{
    BuilderLevelObjects& o = gBuilderLevelObjects;
    for (int32_t k = 0; k < kBuilderLayerKinds; ++k)
        o.layers[k] = world && world->builderRecord ? Instance(world, Builder_DefaultObject(kLayerNames[k])) : nullptr;
}

// Clears the pointers in gBuilderWalls as well as the record, because they point at pieces inside
// the record that no longer stand for an object.
void Builder_ForgetLevelObjects()
{
    gBuilderLevelObjects = BuilderLevelObjects{};
    for (int32_t k = 0; k < kBuilderWallKinds; ++k) {
        if (k < 3)
            gBuilderWalls.walls[k] = nullptr;
        std::fill(std::begin(gBuilderWalls.rows[k]), std::end(gBuilderWalls.rows[k]), nullptr);
    }
}

// Reads A's two lists in order, so the result keeps that order. An id that A lists twice is
// written twice.
int32_t Builder_CharacterList(uint16_t* out, int32_t capacity, const AreaRecord* a, const AreaRecord* b)
{
    if (!out || !a)
        return 0;
    int32_t n = 0;
    for (const CharIdEntry* list : a->charLists)
        for (; list && list->character != kCharIdEnd && n < capacity; ++list) {
            const uint16_t id = list->character;
            const CharListEntry* entry = CharList_Entry(id);
            // An id without a definition is dropped, while a definition without params counts as
            // an ordinary character.
            if (!entry || (entry->params && entry->params->builderAbilities != 0))
                continue;
            if (b && (Lists(b->charLists[0], id) || Lists(b->charLists[1], id)))
                continue;
            out[n++] = id;
        }
    return n;
}

namespace {

struct CharacterTableFilter {
    const AreaRecord* areas[2];
};

// A missing area lists everything, so it places no restriction on the table. That differs from an
// area with empty lists, which admits nobody.
bool ListedBy(const AreaRecord* area, uint16_t id)
{
    return !area || Lists(area->charLists[0], id) || Lists(area->charLists[1], id);
}

// The filter called back by CollectionView_Build; owner is the CharacterTableFilter passed to it.
// A character has to pass every test, and both areas have to list it.
bool BuilderCharacter(void* owner, int32_t type, const CollectionRecord* record)
{
    const auto* f = static_cast<const CharacterTableFilter*>(owner);
    const CharListEntry* entry = CharList_Entry(type);
    if (!f || !entry || !entry->params || !(entry->params->flagWords[kFlagWordC] & kCharBuilderUse))
        return false;
    if (record && (record->flags & kCollectRepeated))
        return false;
    if (strnlen(entry->name, sizeof entry->name) > 31)
        return false;
    return ListedBy(f->areas[0], uint16_t(type)) && ListedBy(f->areas[1], uint16_t(type));
}

// Moves the record of the character to position at, the ones from there up
// to it one place later; a character not found, or found before, stays.
void MoveToFront(CollectionRecord* records, int32_t count, int16_t id, int32_t at)
{
    // The search starts after the target place, so a record already there is left alone. With 1,
    // 2, 3, 4, moving 4 to place 0 gives 4, 1, 2, 3, and moving 3 to place 1 then gives 4, 3, 1,
    // 2.
    for (int32_t k = at + 1; k < count; ++k)
        if (records[k].type == id) {
            std::rotate(records + at, records + k, records + k + 1);
            return;
        }
}

} // namespace

void Builder_CharacterTableAreas(const WorldInfo* world, AreaRecord** first, AreaRecord** second)
{
    *first = *second = nullptr;
    if (!world)
        return;
    // A stored builder level without a working record returns with both areas null, which leaves
    // the table unrestricted. It does not fall back to the areas that list the level.
    if (world->area && (world->area->flags & kAreaStoredBuilderLevel)) {
        if (world->builderRecord)
            Builder_ThemeAreas(world->builderRecord->setTheme, first, second);
        return;
    }
    AreaRecord* guest = Area_FindGuestArea(world->levelIndex);
    *first = guest && (guest->flags & kAreaListedGroup) ? guest : nullptr;
    *second = Area_FindHomeArea(world->levelIndex);
}

void Builder_LoadCharacterTable(BuilderEditor*, WorldInfo* world)
{
    if (!world)
        return;
    // Everything is reset before the first allocation, so each early return below leaves an empty
    // table and not the one of the previous level.
    world->builderCharacters = nullptr;
    world->builderCharacterCount = world->builderCharacterRows = 0;
    gBuilderLevelObjects.characterTable = nullptr;
    void* memory = Game_BumpAlloc(&world->bufferCursor, &world->bufferEnd, sizeof(CollectionView));
    if (!memory) {
        std::fprintf(stderr, "builder: no room for the %s character table\n", kBuilderCharacterTableName);
        return;
    }
    auto* table = new (memory) CollectionView{};
    CharacterTableFilter filter{};
    AreaRecord* areas[2];
    Builder_CharacterTableAreas(world, &areas[0], &areas[1]);
    filter.areas[0] = areas[0];
    filter.areas[1] = areas[1];
    CollectionView_Build(&filter, 0, 0, table, CollectionViewFilter{}, 0, &world->bufferCursor, world->bufferEnd,
                         false, 0, &BuilderCharacter);
    const int32_t count = table->count;
    if (count == 0)
        return;
    auto* ids = static_cast<int16_t*>(Game_BumpAlloc(&world->bufferCursor, &world->bufferEnd, sizeof(int16_t) * size_t(count)));
    if (!ids) {
        std::fprintf(stderr, "builder: no room for the %s character table\n", kBuilderCharacterTableName);
        return;
    }
    // One default alone changes nothing; both have to be set. The first is placed before the
    // second, whose search begins at place 2 and so cannot push the first away.
    if (const AreaRecord* area = world->area;
        area && area->builderDefaultPlayers[0] != -1 && area->builderDefaultPlayers[1] != -1) {
        MoveToFront(table->records, count, area->builderDefaultPlayers[0], 0);
        MoveToFront(table->records, count, area->builderDefaultPlayers[1], 1);
    }
    // Copied after the reordering, so the id array and the table drawn by the grid agree on every
    // position.
    for (int32_t i = 0; i < count; ++i)
        ids[i] = table->records[i].type;
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(count, &columns, &rows, 0, 0);
    table->columns = static_cast<uint16_t>(columns > 0 ? columns : 1);
    // Published last, when nothing can fail any more: the table, the ids and the counts become
    // visible together.
    gBuilderLevelObjects.characterTable = table;
    world->builderCharacters = ids;
    world->builderCharacterCount = count;
    world->builderCharacterRows = rows;
}

void Builder_RefreshNavigation(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || !world)
        return;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        // A gizmo that belongs to no piece keeps the switch it has.
        if (const BuilderPiece* piece = Builder_FindPiece(builder, g, world))
            g->SetBuilderNavigation(piece->navMesh != 0 ? 0 : 1);
        return true;
    });
    // The game keeps no AI-enabled switch, no navigation bounds record and no
    // AI area refresh: the whole terrain's tile map becomes the new graph.
    if (AIManager* ai = world->container ? LevelContainer::GetAIManager(world->container) : nullptr) {
        // The old graph is cleared before the new one is generated from the terrain.
        AIWorld_ClearGraph(ai, 1);
        AIGraph_Regenerate(ai, {});
    }
    for (CharacterInstance* c : PlayerSlots) {
        Entity* body = c ? c->body : nullptr;
        // The type is checked before the cast, as a player's body may be another kind of entity or
        // absent.
        if (body && body->type == ENTITY_CHARACTER)
            Character::SetSlopeLimits(static_cast<Character*>(body), kBuilderWalkableSlope, kBuilderWallSlope);
    }
}

void Builder_CountStudPads(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder)
        return;
    // Clears all four counters: blue total and blue on-count at 0 and 1, green total and green
    // on-count at 2 and 3.
    std::fill(std::begin(builder->studPads), std::end(builder->studPads), int16_t{0});
    if (!world)
        return;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        auto* pad = dynamic_cast<ComplexGizmo*>(g);
        if (!pad)
            return true;
        // Dropping the shown bit lets each pad show its counter again in the new play. The colour
        // bits are set afresh from the piece's flags.
        pad->padFlags &= static_cast<uint8_t>(~(kStudPadBlue | kStudPadGreen | kStudPadShown));
        const BuilderPiece* piece = Builder_FindPiece(builder, g, world);
        if (piece && (piece->flags & kPieceBalloonBlue)) {
            pad->padFlags |= kStudPadBlue;
            ++builder->studPads[0];
        }
        if (piece && (piece->flags & kPieceBalloonGreen)) {
            pad->padFlags |= kStudPadGreen;
            ++builder->studPads[2];
        }
        return true;
    });
}

void Builder_StudPads(BuilderEditor* builder, WorldInfo* world)
{
    if (!builder || !world)
        return;
    int16_t* pads = builder->studPads;
    // Only the on-counts restart each frame; the totals at 0 and 2 stay as counted at level start.
    pads[1] = pads[3] = 0;
    if (pads[0] == 0 && pads[2] == 0)
        return;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        auto* pad = dynamic_cast<ComplexGizmo*>(g);
        if (!pad || !(pad->padFlags & (kStudPadBlue | kStudPadGreen)) || !pad->GetOutput(0, 0))
            return true;
        const bool blue = (pad->padFlags & kStudPadBlue) != 0;
        int16_t& on = pads[blue ? 1 : 3];
        // Counted before the text is made, so the first blue pad found on out of two reads 1/2.
        // Pads already shown are still counted, but add no new text.
        ++on;
        if (!(pad->padFlags & kStudPadShown)) {
            const float at[3] = {g->position[0], g->position[1] + 0.5f, g->position[2]};
            if (blue)
                WorldText_AddCounter(at, on, pads[0], 0, 112, 255, 0.75f);
            else
                WorldText_AddCounter(at, on, pads[2], 36, 200, 0, 0.75f);
            pad->padFlags |= kStudPadShown;
        }
        return true;
    });
}
