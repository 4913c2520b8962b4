/*
 * Keeps two tables of names, one for scene specials and one for named splines, and turns each row
 * into an entry at the same index in a world's own arrays. The special table is filled by
 * SpecialNames_Init, extended by SpecialNames_Add, and only then resolved: the handle array is
 * sized by the row count at that moment, while later passes loop over the current count. A load
 * allocates both arrays from the world's bump buffer, and a null array means nothing was resolved.
 * Handles may be filled later from released or streamed scenes, with the resolved byte as the
 * signal between threads.
 */
#include "game/levels/SpecialNames.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharIcons.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelSets.h"
#include "game/levels/LevelSteps.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PermResources.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <atomic>
#include <cstring>
#include <new>

RyGScene* gAreaScenes[3] = {};
RyGScene* gPermanentScenes[2] = {};
uint8_t gShopStartSwitch = 0;

// Columns after the name are minimum points, maximum points, level and area. A maximum of 0 sets
// no upper limit, while "custard" with 4 and 4 accepts exactly four points. Row order matters,
// since a row's position is its index into world->points.
const NamedPointEntry kBuiltInNamedPoints[kBuiltInNamedPointCount + 1] = {
    {nullptr, "start", 2, 0, -1, -1},
    {nullptr, "start_cam", 2, 0, -1, -1},
    {nullptr, "point_cam", 2, 2, -1, -1},
    {nullptr, "finish_line", 2, 2, -1, -1},
    {nullptr, "cam_start", 2, 2, -1, -1},
    {nullptr, "split", 2, 2, -1, -1},
    {nullptr, "map_cam", 2, 0, -1, -1},
    {nullptr, "map_look", 2, 0, -1, -1},
    {nullptr, "e1_entrance", 2, 2, -1, -1},
    {nullptr, "e2_entrance", 2, 2, -1, -1},
    {nullptr, "e3_entrance", 2, 2, -1, -1},
    {nullptr, "e4_entrance", 2, 2, -1, -1},
    {nullptr, "e5_entrance", 2, 2, -1, -1},
    {nullptr, "e6_entrance", 2, 2, -1, -1},
    {nullptr, "e7_entrance", 2, 2, -1, -1},
    {nullptr, "custom_cam", 2, 2, -1, -1},
    {nullptr, "turn_around_flying_outer", 2, 1024, -1, -1},
    {nullptr, "turn_around_flying_inner", 2, 1024, -1, -1},
    {nullptr, "turn_around_water_outer", 2, 1024, -1, -1},
    {nullptr, "turn_around_water_inner", 2, 1024, -1, -1},
    {nullptr, "turn_around_swim", 2, 1024, -1, -1},
    {nullptr, "custard", 4, 4, -1, -1},
    {nullptr, "bonus_zone_1", 3, 0, -1, -1},
    {nullptr, "bonus_zone_2", 3, 0, -1, -1},
    {nullptr, "bonus_zone_3", 3, 0, -1, -1},
    {nullptr, "bonus_zone_4", 3, 0, -1, -1},
    {nullptr, "bonus_zone_5", 3, 0, -1, -1},
    {nullptr, "mission_cam", 2, 2, -1, -1},
    {nullptr, "campos", 2, 0, -1, -1},
    {nullptr, "camlook", 2, 0, -1, -1},
    {nullptr, nullptr, 0, 0, -1, -1},
};

namespace {

// Names of built-in rows point at their own storage; names added at run time point into pool. Rows
// are never removed singly, so an index stays valid until the next Init or Reset.
struct SpecialNameTable {
    SpecialNameEntry entries[kSpecialNameCapacity] = {};
    int32_t count = 0;
    int32_t capacity = 0;
    // Inclusive row ranges; -1 marks a group with no rows.
    int32_t first[3] = {-1, -1, -1}; // by pair group (0 unused)
    int32_t last[3] = {-1, -1, -1};
    char* pool = nullptr;
    uint32_t poolSize = 0;
    uint32_t poolUsed = 0;
    int32_t added = 0;
    bool installed = false;
};
SpecialNameTable gNames;

struct PointTable {
    const NamedPointEntry* entries = nullptr;
    int32_t count = 0;
    int32_t start = -1;
    int32_t startCam = -1;
};
PointTable gPoints;

RyGScene* MainScene() { return gPermanentScenes[0] ? gPermanentScenes[0] : gThingsScene; }

// A null scene counts as not found, so Lookup can pass empty scene slots straight in. The contents
// of out matter only when this returns true.
bool FindIn(RyGScene* scene, RyHSpecial* out, const char* name)
{
    return scene && RySpecialFind(scene, out, name) && RySpecialIsValid(out);
}

// The row's kind picks which scenes are searched and in what order; the first valid match wins.
// The world must not be null.
bool Lookup(WorldInfo* world, const SpecialNameEntry& e, RyHSpecial* out)
{
    // Area flag bit 10 affects only the default kinds: they try gAreaScenes[1] before the main
    // scene.
    const bool override = world->area && (world->area->flags & (1u << 10));
    switch (e.kind) {
    case 1:
        return Level_FindNamedPosition(nullptr, world, out, e.name, 0) != 0;
    case 2:
        return FindIn(world->levelScene, out, e.name);
    case 3:
        // The level scene stands in only when the slot is empty. A name missing from a loaded
        // gAreaScenes[1] is not looked for in the level.
        return FindIn(gAreaScenes[1] ? gAreaScenes[1] : world->levelScene, out, e.name);
    case 4:
        // Icon scenes are tried in character list order, then one last scene: gAreaScenes[0] if
        // loaded, otherwise the world's screen scene. A miss in gAreaScenes[0] does not go on to
        // the screen scene.
        for (int32_t c = 0; c < gCharListCount; ++c)
            if (FindIn(CharIcon_GetScene(c), out, e.name))
                return true;
        if (gAreaScenes[0])
            return FindIn(gAreaScenes[0], out, e.name);
        return FindIn(world->screenScene, out, e.name);
    case 5:
        return FindIn(gPermanentScenes[1], out, e.name);
    case 6:
        return FindIn(gAreaScenes[2], out, e.name);
    // Kind 0 lands here, and so does any number without a case of its own.
    default:
        if (override && gAreaScenes[1] && FindIn(gAreaScenes[1], out, e.name))
            return true;
        return FindIn(MainScene(), out, e.name);
    }
}

} // namespace

// Frees no memory: the pool was cut from the caller's buffer, which still owns those bytes.
void SpecialNames_Reset() { gNames = SpecialNameTable{}; }

// Rebuilds the table from nothing, so names added earlier are lost. A null builtIn gives an empty
// table that can still take added names if there is a pool.
void SpecialNames_Init(const SpecialNameEntry* builtIn, uint8_t** cursor, uint8_t* end, int32_t capacity,
                       uint32_t poolSize)
{
    gNames = SpecialNameTable{};
    // Clamped to the fixed array: -5 becomes 0 and 2000 becomes 1500.
    gNames.capacity = capacity < 0 ? 0 : capacity > kSpecialNameCapacity ? kSpecialNameCapacity : capacity;
    for (int32_t i = 0; builtIn && builtIn[i].kind != 0xFF && gNames.count < gNames.capacity; ++i)
        gNames.entries[gNames.count++] = builtIn[i];
    // Only the first and last row of each group are noted, so a group's rows must stand together
    // for the offsets in SpecialNames_MapPair to pair the right names.
    for (int32_t i = 0; i < gNames.count; ++i) {
        const uint16_t g = gNames.entries[i].pairGroup;
        if (g == 1 || g == 2) {
            if (gNames.first[g] < 0)
                gNames.first[g] = i;
            gNames.last[g] = i;
        }
    }
    // Cuts the longer group to the length of the shorter, so each row left in group 1 has a
    // partner. With rows 114-133 and 134-148, n1 is 19 and n2 is 14, so group 1 now ends at 114 +
    // 14 = 128.
    if (gNames.first[1] >= 0 && gNames.first[2] >= 0) {
        const int32_t n1 = gNames.last[1] - gNames.first[1], n2 = gNames.last[2] - gNames.first[2];
        if (n1 > n2)
            gNames.last[1] = gNames.first[1] + n2;
        else
            gNames.last[2] = gNames.first[2] + n1;
    }
    // Without a pool the built-in rows still work, but SpecialNames_Add refuses every name.
    if (cursor && *cursor && poolSize) {
        uint8_t* const limit = end;
        if (void* pool = Game_BumpAlloc(cursor, &limit, poolSize)) {
            gNames.pool = static_cast<char*>(pool);
            gNames.poolSize = poolSize;
        }
    }
    gNames.installed = true;
}

// Returns 1 or 0, not the index; a new row is the last one, at count - 1. Duplicates are accepted,
// but SpecialNames_Find returns the earlier row.
int32_t SpecialNames_Add(const char* name, uint8_t kind)
{
    if (!name || !gNames.pool || gNames.count >= gNames.capacity)
        return 0;
    const size_t n = strlen(name) + 1;
    // The terminator is counted in n. poolUsed never passes poolSize, so the unsigned subtraction
    // cannot wrap: with 62 of 64 bytes used, a one-letter name just fits.
    if (n > gNames.poolSize - gNames.poolUsed)
        return 0;
    char* at = gNames.pool + gNames.poolUsed;
    // The copy lets the caller reuse its buffer at once.
    memcpy(at, name, n);
    gNames.poolUsed += static_cast<uint32_t>(n);
    // Group 0 keeps added names out of the pair ranges, which are worked out only in Init.
    gNames.entries[gNames.count++] = {kind, 0, at};
    ++gNames.added;
    return 1;
}

// Needs one handle per table row, as both arrays share the index i.
int32_t SpecialNames_ResolveIconNames(WorldInfo* world, RyGScene* iconScene)
{
    if (!world || !world->specialHandles || !iconScene)
        return 0;
    int32_t resolved = 0;
    for (int32_t i = 0; i < gNames.count; ++i) {
        const SpecialNameEntry& e = gNames.entries[i];
        SpecialHandle& h = world->specialHandles[i];
        // Acquire pairs with the release store below: a thread that sees 1 here also sees the
        // special written before it.
        if (e.kind != 4 || !e.name || std::atomic_ref<uint8_t>(h.resolved).load(std::memory_order_acquire))
            continue;
        // Searching into a local leaves the shared handle untouched when the name is not found.
        RyHSpecial found{};
        if (!FindIn(iconScene, &found, e.name))
            continue;
        h.special = found;
        std::atomic_ref<uint8_t>(h.resolved).store(1, std::memory_order_release);
        ++resolved;
    }
    return resolved;
}

// An unnamed row and a bad index both give "", never null, so the result cannot tell them apart.
const char* SpecialNames_GetName(int32_t index)
{
    if (!gNames.installed || index < 0 || index >= gNames.count || !gNames.entries[index].name)
        return "";
    return gNames.entries[index].name;
}

// A linear search that ignores case and returns the first match, or -1 for no match or a null
// name.
int32_t SpecialNames_Find(const char* name)
{
    for (int32_t i = 0; name && i < gNames.count; ++i)
        if (gNames.entries[i].name && RyStrICmp(gNames.entries[i].name, name) == 0)
            return i;
    return -1;
}

// Searches only the range left after Init's cut. With no group 1 the start is -1 and the loop
// never runs.
int32_t SpecialNames_FindInFirstGroup(const char* name)
{
    for (int32_t i = gNames.first[1]; name && i >= 0 && i <= gNames.last[1]; ++i)
        if (gNames.entries[i].name && RyStrICmp(gNames.entries[i].name, name) == 0)
            return i;
    return -1;
}

// Keeps the offset within the group: 128 is 14 past 114, so it maps to 134 + 14 = 148. Any index
// outside group 1, negative ones included, comes back unchanged.
int32_t SpecialNames_MapPair(int32_t index)
{
    if (index >= 0 && gNames.first[1] >= 0 && gNames.first[2] >= 0 && index >= gNames.first[1] &&
        index <= gNames.last[1])
        return gNames.first[2] + (index - gNames.first[1]);
    return index;
}

int32_t SpecialNames_Count() { return gNames.count; }

// Validity is checked again on each call, not only when the name was resolved. The pointer leads
// into the world's handle array and must not outlive it.
const RyHSpecial* World_SceneObject(const WorldInfo* world, int32_t index)
{
    if (!world || !world->specialHandles || index < 0 || index >= gNames.count)
        return nullptr;
    const SpecialHandle& h = world->specialHandles[index];
    return h.resolved && RySpecialIsValid(&h.special) ? &h.special : nullptr;
}

void SpecialNames_ResolveForWorld(WorldInfo* world)
{
    if (!world)
        return;
    // Cleared before any early return, so a failed load leaves null, which the other functions
    // here check for.
    world->specialHandles = nullptr;
    if (gNames.count == 0)
        return;
    uint8_t* const end = world->bufferEnd;
    void* block = Game_BumpAlloc(&world->bufferCursor, &end, sizeof(SpecialHandle) * size_t(gNames.count));
    if (!block)
        return;
    auto* handles = static_cast<SpecialHandle*>(block);
    // The block is raw memory; each handle is constructed before the array is published, which
    // also sets objectId to -1.
    for (int32_t i = 0; i < gNames.count; ++i)
        new (&handles[i]) SpecialHandle{};
    world->specialHandles = handles;
    for (int32_t i = 0; i < gNames.count; ++i) {
        const SpecialNameEntry& e = gNames.entries[i];
        SpecialHandle& h = handles[i];
        if (!e.name || !Lookup(world, e, &h.special)) {
            // A failed lookup may have written to the special, so it is blanked again.
            h.special = RyHSpecial{};
            continue;
        }
        h.resolved = 1;
        // Shown by gameplay when it needs the object.
        RySpecialSetVisible(&h.special, 0, 0);
    }
}

// Uses the same Lookup as the load but does not hide what it finds. Names that the load itself
// missed are tried again too.
int32_t SpecialNames_ResolveReleased(WorldInfo* world)
{
    if (!world || !world->specialHandles)
        return 0;
    int32_t resolved = 0;
    for (int32_t i = 0; i < gNames.count; ++i) {
        const SpecialNameEntry& e = gNames.entries[i];
        SpecialHandle& h = world->specialHandles[i];
        if (!e.name || std::atomic_ref<uint8_t>(h.resolved).load(std::memory_order_acquire))
            continue;
        RyHSpecial found{};
        if (!Lookup(world, e, &found))
            continue;
        // The object keeps the visibility gameplay gave it; the handle is
        // complete before its resolved byte is set, as for streamed icons.
        h.special = found;
        std::atomic_ref<uint8_t>(h.resolved).store(1, std::memory_order_release);
        ++resolved;
    }
    return resolved;
}

void SpecialNames_RefreshLevelKind(WorldInfo* world)
{
    if (!world || !world->specialHandles)
        return;
    // No framework query finds an object by a special's matrix: named handles keep no object id.
    for (int32_t i = 0; i < gNames.count; ++i)
        world->specialHandles[i].objectId = -1;
}

// Keeps the pointer without copying, so the table must outlive its use here. Null empties the
// table.
void NamedPoints_SetTable(const NamedPointEntry* table)
{
    gPoints = PointTable{};
    gPoints.entries = table;
    for (int32_t i = 0; table && table[i].name; ++i) {
        // Case is ignored and the first match is kept; the index stays -1 if the name is absent.
        if (gPoints.start < 0 && RyStrICmp(table[i].name, "start") == 0)
            gPoints.start = i;
        if (gPoints.startCam < 0 && RyStrICmp(table[i].name, "start_cam") == 0)
            gPoints.startCam = i;
        gPoints.count = i + 1;
    }
}

int32_t NamedPoints_Count() { return gPoints.count; }
int32_t NamedPoints_StartIndex() { return gPoints.start; }
int32_t NamedPoints_StartCamIndex() { return gPoints.startCam; }

// Fills one pointer per row, null where no suitable spline exists, so callers must check each
// entry.
void NamedPoints_ResolveForWorld(WorldInfo* world)
{
    if (!world)
        return;
    world->points = nullptr;
    if (gPoints.count == 0)
        return;
    uint8_t* const end = world->bufferEnd;
    void* block = Game_BumpAlloc(&world->bufferCursor, &end, sizeof(void*) * size_t(gPoints.count));
    if (!block)
        return;
    auto* points = static_cast<void**>(block);
    world->points = points;
    RyGScene* lastScene = nullptr;
    for (int32_t i = 0; i < gPoints.count; ++i) {
        // Set before the filters below, because each continue leaves the entry as it is and the
        // block starts out unset.
        points[i] = nullptr;
        const NamedPointEntry& e = gPoints.entries[i];
        if ((e.level >= 0 && e.level != world->levelIndex) || (e.area >= 0 && e.area != world->areaIndex))
            continue;
        RyGScene* scene = e.scene ? e.scene : world->levelScene;
        if (!scene)
            continue;
        // Remembered even if the spline is then missing or rejected; the shop lookup below
        // searches the scene of the last row that got this far.
        lastScene = scene;
        // The level's own scene names its paths (editor paths, then its
        // scenes' splines); another scene only its splines.
        RySceneSpline* object =
            scene == world->levelScene ? Level_FindNamedObject(world, e.name) : RySceneFindSpline(scene, e.name);
        if (!object)
            continue;
        const int32_t count = object->pointCount;
        // A zero limit is skipped, and so is a maximum below the minimum. For 4 and 4, a spline of
        // five points is refused; for 2 and 0, any count from two up passes.
        if ((e.minPoints && count < e.minPoints) || (e.maxPoints && e.maxPoints >= e.minPoints && count > e.maxPoints))
            continue;
        points[i] = object;
    }
    // Runs after the loop so that it can replace the start already found. If "shop_start" is
    // missing or has fewer than two points, the ordinary start stays.
    if (gPoints.start >= 0 && world->area && (world->area->flags & kAreaHub) && gShopStartSwitch && lastScene) {
        RySceneSpline* shop = RySceneFindSpline(lastScene, "shop_start");
        if (shop && shop->pointCount >= 2) {
            points[gPoints.start] = shop;
            // The level's start camera belongs to the replaced path, so it is dropped with it.
            if (gPoints.startCam >= 0)
                points[gPoints.startCam] = nullptr;
        }
    }
}

int32_t StringTable8_Add(const char* name, uint8_t kind) { return SpecialNames_Add(name, kind); }
const char* StringTable8_Get(int32_t index) { return SpecialNames_GetName(index); }
int32_t StringTable8_Find(const char* name) { return SpecialNames_Find(name); }
void LevelStarts_Init(const NamedPointEntry* table) { NamedPoints_SetTable(table); }

// Must run before a world is resolved. The name pool comes out of the permanent buffer, so each
// call takes another kSpecialNamePoolBytes from it.
void LevelObjects_InitForGame()
{
    SpecialNames_Init(kBuiltInSpecialNames, PermBuffer_Cursor(), *PermBuffer_End(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    NamedPoints_SetTable(kBuiltInNamedPoints);
}
