/*
 * Turns bolt type text into tables of records and answers lookups on them by id or by name.
 * Loading opens the same text twice: one pass counts the blocks so the records can be allocated in
 * one piece, the other fills them through keyword handlers that write to the record held in a
 * shared parse state. Game-wide types take the ids from 0, and a level's types follow from the
 * game-wide count on. After either set changes, the link step has to run, since it refreshes the
 * id variables, the callbacks and the character definitions' working ids.
 */
#include "game/actions/BoltTypes.h"

#include "game/characters/AimTarget.h"

#include "game/actions/Bolts.h"
#include "game/actions/GameBoltLinks.h"
#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "game/builder/BuilderSteps.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/AreaLoading.h"
#include "game/app/PermResources.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryspecial.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

const BoltType kDefaultBoltType{};

namespace {

BoltType gDefaultRecords[1] = {BoltType{}};
// Stands in until a table is loaded, so lookups can use the table pointer without a null test; id
// 0 then gives one record with default values. It has no links.
BoltTypeTable gDefaultTable{gDefaultRecords, nullptr, 1};

int32_t EffectListLoaded() { return effectNames.entries != nullptr; }
int32_t FindEffect(const char* name) { return EffectNameList_FindIndex(name); }
int32_t FindAction(const char* name) { return CharAnim_FindActionByName(name); }
int32_t FindSample(const char* name) { return gSoundSystem ? Sfx_FindSampleIndex(gSoundSystem, name) : -1; }
// Among the level's particle definitions first, then the game-wide ones.
int32_t FindParticleDefinition(const char* name, WorldInfo* level)
{
    return TimedFx_FindDefinition(name, level && level->effectGroup > 0 ? level->effectGroup : 0);
}

// 65536 / 360: a full turn fills 16 bits, so 90 degrees becomes 16384.
constexpr float kDegreesToAngle = 182.04445f;

// The parse state of the block being read.
struct ReadState {
    // Null outside a block, and the keyword handlers write through it untested, so they may run
    // only between a block's start and end words.
    BoltType* record = nullptr;
    WorldInfo* level = nullptr;
    // Where the object keywords look up names. The "scene" keyword changes it for the lines after
    // it in the same block.
    RyGScene* scene = nullptr;
    int32_t effectList = 0;
    // The number of "debris_moving" lines taken so far in this block, which is also the next free
    // slot.
    int32_t moving = 0;
};
ReadState gRead;

// One buffer shared by the handlers: the next NextWord call overwrites it, so a returned word must
// be used or copied before then.
char gWord[RY_PAR_BUFFER_BYTES];

const char* NextWord(RyParser* p)
{
    if (!RyParReadWord(p, gWord, sizeof gWord))
        gWord[0] = 0;
    return gWord;
}
BoltType& R() { return *gRead.record; }

// Truncation that a huge or non-number word cannot push outside int32.
int32_t Truncate(float v)
{
    // Only a NaN differs from itself, and it has no integer value to convert to.
    if (!(v == v))
        return 0;
    // The largest float below 2 to the 31st. From here up the limit is returned, as converting a
    // float outside the int32 range is undefined.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// An index that does not fit becomes -1, the not-found value, instead of wrapping to some other
// entry: 40000 gives -1, where a plain cast would give -25536.
int16_t Index16(int32_t i) { return static_cast<int16_t>(i < -1 || i > 32767 ? -1 : i); }
// Keeps the low 16 bits, so angles wrap: -90 degrees truncates to -16384 and is stored as 49152.
uint16_t Angle(float degrees) { return static_cast<uint16_t>(Truncate(degrees * kDegreesToAngle)); }

// The shared objects are the permanent things scene.
RyGScene* SharedScene() { return gThingsScene; }
// A placed effect's length.
float PlacedEffectTime(int32_t index)
{
    const EffectScriptStore* store = gEffectScripts;
    return store && index >= 0 && index < store->scriptCount ? store->scripts[index].time : 0.0f;
}

// An object keyword: the handle changes only when the name is found.
bool FindObject(RyParser* p, RyHSpecial* out)
{
    const char* name = NextWord(p);
    if (!gRead.scene || !name[0])
        return false;
    // The search fills a local handle, so a failed search cannot disturb the one already in the
    // record.
    RyHSpecial found{};
    if (!RySpecialFind(gRead.scene, &found, name))
        return false;
    *out = found;
    return true;
}

void Name(RyParser* p)
{
    // A name that does not fit with its terminator is ignored, not cut short, so the record keeps
    // the name it had and no lookup can match a shortened one.
    const char* word = NextWord(p);
    if (std::strlen(word) < kBoltTypeNameSize)
        RyStrNCpy(R().name, word, kBoltTypeNameSize);
}
void Speed(RyParser* p) { R().speed = RyParGetFloat(p); }
void Duration(RyParser* p) { R().duration = RyParGetFloat(p); }
void Radius(RyParser* p) { R().radius = RyParGetFloat(p); }
void Scale(RyParser* p) { R().scale = RyParGetFloat(p); }
void ScaleTime(RyParser* p) { R().scaleTime = std::fabs(RyParGetFloat(p)); }
void Gravity(RyParser* p) { R().gravity = RyParGetFloat(p); }
void RandAngle(RyParser* p) { R().randomAngle = Truncate(RyParGetFloat(p) * kDegreesToAngle); }

void Scene(RyParser* p)
{
    const char* word = NextWord(p);
    RyGScene* chosen = nullptr;
    if (RyStrICmp(word, "level") == 0)
        chosen = gRead.level ? gRead.level->levelScene : nullptr;
    else if (RyStrICmp(word, "area") == 0)
        chosen = gAreaLoadedData.areaScene;
    else if (RyStrICmp(word, "vehicle") == 0)
        chosen = gAreaLoadedData.vehicleScene;
    else if (RyStrICmp(word, "builder") == 0)
        chosen = gBuilderDefaultScene;
    // An unknown word, or a scene that is not loaded, falls back to the shared scene, so the
    // previous choice does not stay in force. This line has to come before the object lines it is
    // meant for.
    gRead.scene = chosen ? chosen : SharedScene();
}

void Obj(RyParser* p)
{
    // The reflection follows the main model unless told otherwise. "ref_obj" must therefore come
    // after "obj" in the block, or this copy replaces it; the glow pair works the same way.
    if (FindObject(p, &R().model))
        R().reflectionModel = R().model;
}
void RefObj(RyParser* p)
{
    FindObject(p, &R().reflectionModel);
}
void GlowObj(RyParser* p)
{
    if (FindObject(p, &R().glowModel))
        R().reflectionGlowModel = R().glowModel;
}
void RefGlowObj(RyParser* p)
{
    FindObject(p, &R().reflectionGlowModel);
}
void ShadowObj(RyParser* p)
{
    FindObject(p, &R().shadowModel);
}

void DebrisShoot(RyParser* p)
{
    if (gRead.effectList)
        R().shootDebris = Index16(FindEffect(NextWord(p)));
}
void DebrisHit(RyParser* p)
{
    if (!gRead.effectList)
        return;
    // Each line takes the first slot still at -1. A name that is not found stores -1 again, so the
    // next line reuses that slot; once the slots are full, further lines do nothing.
    for (int16_t& slot : R().hitDebris)
        if (slot == -1) {
            slot = Index16(FindEffect(NextWord(p)));
            return;
        }
}
void DebrisMoving(RyParser* p)
{
    if (!gRead.effectList || gRead.moving >= 2)
        return;
    // The slot is used up even when the effect is not found, which keeps each rate beside its own
    // effect. Lines after the second are ignored.
    const int32_t slot = gRead.moving++;
    R().movingDebris[slot] = Index16(FindEffect(NextWord(p)));
    R().movingDebrisRate[slot] = static_cast<uint16_t>(Truncate(std::fabs(RyParGetFloat(p))));
}
void PartHit(RyParser* p)
{
    const char* name = NextWord(p);
    // The game-wide load passes no level, so there the keyword reads its name and changes nothing.
    if (gRead.level)
        R().partHitEffect = Index16(FindParticleDefinition(name, gRead.level));
}
void ShootSound(RyParser* p)
{
    const char* name = NextWord(p);
    if (RyStrICmp(name, "none") != 0)
        R().shootSound = Index16(FindSample(name));
}
void HitSound(RyParser* p)
{
    const char* name = NextWord(p);
    // "none" is stored as -2 to stay distinct from -1, a sample that was not found. It bypasses
    // Index16, which would turn -2 into -1. The shoot sound has no such value: "none" leaves that
    // field as it was.
    R().hitSound = RyStrICmp(name, "none") == 0 ? int16_t(-2) : Index16(FindSample(name));
}
void DistNear(RyParser* p)
{
    const float d = RyParGetFloat(p);
    // Kept squared, so that a range test needs no square root: 5 in the text is stored as 25.
    // BoltType_AimCone hands it on still squared.
    R().nearRange = d * d;
}
void DistMid(RyParser* p)
{
    const float d = RyParGetFloat(p);
    R().farRange = d * d;
}
void DegNear(RyParser* p) { R().angles[0] = Angle(RyParGetFloat(p)); }
void DegMid(RyParser* p) { R().angles[1] = Angle(RyParGetFloat(p)); }
void DegFar(RyParser* p) { R().angles[2] = Angle(RyParGetFloat(p)); }
void Damage(RyParser* p) { R().damage = static_cast<uint8_t>(RyParGetInt(p)); }
void Hint(RyParser* p)
{
    const int32_t hint = RyParGetInt(p);
    R().hint = hint < 0 ? int16_t(-1) : static_cast<int16_t>(hint);
}
void VfxHit(RyParser* p)
{
    const char* name = NextWord(p);
    if (RyStrICmp(name, "none") != 0)
        R().hitEffect = EffectScript_Find(name);
}
void VfxBolt(RyParser* p)
{
    const char* name = NextWord(p);
    if (RyStrICmp(name, "none") != 0)
        R().trailEffect = EffectScript_Find(name);
}
void VfxMuzzle(RyParser* p)
{
    const char* name = NextWord(p);
    if (RyStrICmp(name, "none") == 0)
        return;
    R().muzzleEffect = EffectScript_Find(name);
    // The length is copied while the text is read, so the effect scripts must be loaded by then;
    // without them PlacedEffectTime gives 0.
    if (R().muzzleEffect >= 0)
        R().muzzleEffectTime = PlacedEffectTime(R().muzzleEffect);
}
void ActionHit(RyParser* p)
{
    const char* name = NextWord(p);
    if (RyStrICmp(name, "none") != 0)
        R().animation = FindAction(name);
}

struct FlagName {
    const char* name;
    // Picks the word the bit belongs to: 0 for flags, 1 for flags2. The same bit value means
    // different things in the two, so a wrong entry here sets an unrelated flag.
    uint8_t high;
    uint32_t bit;
};
const FlagName kFlagNames[] = {
    {"none", 0, 0},
    {"can_deactivate", 0, kBoltCanDeactivate},
    {"no_deflect", 0, kBoltNoDeflect},
    {"no_deflected_bolt", 0, kBoltNoDeflectedBolt},
    {"converge", 0, kBoltConverge},
    {"2d_angle_check", 0, kBoltFlatAim},
    {"no_angle_checks", 0, kBoltNoAngleChecks},
    {"no_steal", 0, kBoltNoSteal},
    {"single", 0, kBoltSingle},
    {"orientate", 0, kBoltOrientate},
    {"no_bounce", 0, kBoltNoBounce},
    {"no_scale", 0, kBoltNoScale},
    {"no_terrain", 0, kBoltNoTerrain},
    {"spinshell", 0, kBoltSpinShell},
    {"can_damage_shields", 0, kBoltCanDamageShields},
    {"flung_10", 0, kBoltFlung10},
    {"flung_20", 0, kBoltFlung20},
    {"can_adjust_flung_angle", 0, kBoltAdjustFlungAngle},
    {"freeze", 0, kBoltFreeze},
    {"water", 1, kBolt2Water},
    {"shoot_flash", 1, kBolt2ShootFlash},
    {"can_destroy_shiny", 1, kBolt2CanDestroyShiny},
    {"shoot_along_barrel", 1, kBolt2ShootAlongBarrel},
    {"only_target_bosses", 1, kBolt2OnlyTargetBosses},
    {"torpedo", 1, kBolt2Torpedo},
    {"TypeA", 1, 0x40},
    {"TypeB", 1, 0x80},
    {"TypeC", 1, 0x100},
    {"TypeD", 1, 0x200},
    {"poison", 1, kBolt2Poison},
    {"No_offscreen_cull", 0, kBoltNoOffscreenCull},
    {"impact_detonate", 1, kBolt2ImpactDetonate},
    {"2DCollision", 0, kBolt2DCollision},
    {"no_target", 0, kBoltNeedsNoTarget},
    {"player_deflect", 1, kBolt2PlayerDeflect},
    {"nonlethal", 1, kBolt2NonLethal},
    {"vfxgroundimpact", 1, kBolt2VfxGroundImpact},
    {"underslung", 1, kBolt2Underslung},
    {"seek_target", 1, kBolt2Homing},
    {"ignore_other_targets", 1, kBolt2IgnoreOthers},
    {"no_collide", 0, kBoltNoCollide},
    {"streaks", 1, kBolt2Streaks},
};

// Bits are only ever added. No keyword clears one, so the order of flag lines does not matter, and
// "none" with its zero bit changes nothing.
void SetFlag(uint8_t high, uint32_t bit) { (high ? R().flags2 : R().flags) |= bit; }

void Flags(RyParser* p)
{
    char word[64];
    // Takes any number of names from the line. Case is ignored and a name missing from the table
    // is skipped without ending the list.
    while (RyParReadWord(p, word, sizeof word))
        for (const FlagName& f : kFlagNames)
            if (RyStrICmp(word, f.name) == 0) {
                SetFlag(f.high, f.bit);
                break;
            }
}

// Makes handlers for keywords that are flags by themselves and read no further word. Many repeat a
// name of the "flags" list and set the same bit; the player-only, trooper and single-debris bits
// can be set only this way.
#define BOLT_FLAG(fn, high, bit) \
    void fn(RyParser*) { SetFlag(high, bit); }
BOLT_FLAG(FlagNoDeflect, 0, kBoltNoDeflect)
BOLT_FLAG(FlagConverge, 0, kBoltConverge)
BOLT_FLAG(FlagOnlyPlayers, 0, kBoltOnlyHitsPlayers)
BOLT_FLAG(FlagNoTerrain, 0, kBoltNoTerrain)
BOLT_FLAG(FlagNoCollide, 0, kBoltNoCollide)
BOLT_FLAG(FlagTrooper, 0, kBoltTrooper)
BOLT_FLAG(FlagSingleDebris, 0, kBoltSingleDebris)
BOLT_FLAG(FlagTorpedo, 1, kBolt2Torpedo)
BOLT_FLAG(FlagTypeA, 1, 0x40)
BOLT_FLAG(FlagTypeB, 1, 0x80)
BOLT_FLAG(FlagTypeC, 1, 0x100)
BOLT_FLAG(FlagTypeD, 1, 0x200)
BOLT_FLAG(FlagNoCull, 0, kBoltNoOffscreenCull)
BOLT_FLAG(FlagWater, 1, kBolt2Water)
BOLT_FLAG(Flag2D, 0, kBolt2DCollision)
BOLT_FLAG(FlagPlayerDeflect, 1, kBolt2PlayerDeflect)
BOLT_FLAG(FlagNoTarget, 0, kBoltNeedsNoTarget)
BOLT_FLAG(FlagNonLethal, 1, kBolt2NonLethal)
#undef BOLT_FLAG

const RyParCommand kKeywords[] = {
    {"name", Name},
    {"speed", Speed},
    {"duration", Duration},
    {"radius", Radius},
    {"scale", Scale},
    {"scaletime", ScaleTime},
    {"gravity", Gravity},
    {"rand_angle", RandAngle},
    {"scene", Scene},
    {"obj", Obj},
    {"ref_obj", RefObj},
    {"glow_obj", GlowObj},
    {"ref_glow_obj", RefGlowObj},
    {"shadow_obj", ShadowObj},
    {"debris_shoot", DebrisShoot},
    {"debris", DebrisHit},
    {"debris_hit", DebrisHit},
    {"debris_moving", DebrisMoving},
    {"part_hit", PartHit},
    {"sfx", ShootSound},
    {"sfx_shoot", ShootSound},
    {"sfx_hit", HitSound},
    {"TargetDist_Near", DistNear},
    {"TargetDist_Mid", DistMid},
    {"TargetDeg_Near", DegNear},
    {"TargetDeg_Mid", DegMid},
    {"TargetDeg_Far", DegFar},
    {"damage", Damage},
    {"hint", Hint},
    {"vfx_hit", VfxHit},
    {"vfx_bolt", VfxBolt},
    {"vfx_muzzle", VfxMuzzle},
    {"action_hit", ActionHit},
    {"flags", Flags},
    {"nodeflect", FlagNoDeflect},
    {"converge", FlagConverge},
    {"canonlyhitplayers", FlagOnlyPlayers},
    {"no_terrain", FlagNoTerrain},
    {"no_collide", FlagNoCollide},
    {"trooper_bolt", FlagTrooper},
    {"single_debris", FlagSingleDebris},
    {"torpedo", FlagTorpedo},
    {"TypeA", FlagTypeA},
    {"TypeB", FlagTypeB},
    {"TypeC", FlagTypeC},
    {"TypeD", FlagTypeD},
    {"No_offscreen_cull", FlagNoCull},
    {"bolt_water", FlagWater},
    {"2DCollision", Flag2D},
    {"player_deflect", FlagPlayerDeflect},
    {"no_target", FlagNoTarget},
    {"nonlethal", FlagNonLethal},
    {nullptr, nullptr},
};

// The first word of the parser's current line; false at the end of the text.
bool NextLineWord(RyParser* p, char* word, int32_t size)
{
    while (RyParNextLine(p)) {
        // The word also stays the parser's current one, which is what RyParDoCommand acts on when
        // the caller finds it is no block marker.
        RyParNextWord(p);
        RyParWordText(p, word, size);
        return true;
    }
    return false;
}

const BoltType* LevelRecord(const WorldInfo* level, int32_t index)
{
    // A level slot with an empty name counts as unused and is never matched by name.
    const BoltType* records = BoltTypes_LevelRecords(level);
    return records && records[index].name[0] ? &records[index] : nullptr;
}

// Level records first, from the last down; then the game-wide ones.
int32_t FindId(const char* name, const WorldInfo* level, const BoltType** record)
{
    *record = nullptr;
    if (!name || !name[0])
        return -1;
    const BoltTypeTable* t = gBoltTypeTable;
    for (int32_t i = kLevelBoltTypes - 1; i >= 0; --i)
        if (const BoltType* r = LevelRecord(level, i); r && RyStrICmp(r->name, name) == 0) {
            *record = r;
            // Level ids start after the game-wide ones: with 60 game-wide types, level slot 3 has
            // id 63. BoltType_Get undoes this sum, so the two must change together, and a level id
            // holds only while the game-wide count stays the same.
            return t->count + i;
        }
    // Going down means that of two records with the same name the later one wins.
    for (int32_t i = t->count - 1; i >= 0; --i)
        if (RyStrICmp(t->records[i].name, name) == 0) {
            *record = &t->records[i];
            return i;
        }
    return -1;
}

} // namespace

BoltTypeTable* gBoltTypeTable = &gDefaultTable;
BoltType* BoltTypes_LevelRecords(const WorldInfo* level) { return level ? level->boltTypes : nullptr; }

// Needs two parsers opened on the same text, as the counting pass uses its one up. The records
// come from the caller's bump buffer and are not freed here. Returns the number of records kept,
// with 0 for no complete block, a missing parser or a full buffer; in those cases the table's
// record pointer is left alone, so readers must go by the count.
int32_t BoltTypes_Read(RyParser* counting, RyParser* reading, BoltTypeTable* table, WorldInfo* level,
                       uint8_t** cursor, uint8_t* const* end)
{
    table->count = 0;
    if (!counting)
        return 0;
    char word[32];
    int32_t blocks = 0;
    // Counts completed blocks only, and stops at kLevelBoltTypes, which limits the game-wide table
    // as well as a level's.
    for (bool inBlock = false; blocks < kLevelBoltTypes && NextLineWord(counting, word, sizeof word);) {
        if (!inBlock && RyStrICmp(word, "bolttype_start") == 0)
            inBlock = true;
        else if (inBlock && RyStrICmp(word, "bolttype_end") == 0) {
            inBlock = false;
            ++blocks;
        }
    }
    table->count = 0;
    if (blocks == 0 || !reading)
        return 0;
    auto* records = static_cast<BoltType*>(Game_BumpAlloc(cursor, end, sizeof(BoltType) * size_t(blocks)));
    if (!records)
        return 0;
    table->records = records;
    // Remembered before the push, so that the clean-up can pop exactly the command sets added
    // since and hand the parser back at its old depth.
    const int32_t level0 = reading->level;
    RyParPushCommands(reading, kKeywords);
    bool inBlock = false;
    while (NextLineWord(reading, word, sizeof word)) {
        if (!inBlock) {
            // The second pass keeps no more records than the first counted.
            if (RyStrICmp(word, "bolttype_start") != 0 || table->count >= blocks)
                continue;
            gRead = ReadState{};
            // The record starts from the defaults, since the bump memory is not assumed to be
            // cleared and a slot may hold values from a dropped "null" block.
            gRead.record = &records[table->count];
            *gRead.record = kDefaultBoltType;
            gRead.level = level;
            gRead.scene = SharedScene();
            gRead.effectList = EffectListLoaded();
            inBlock = true;
        } else if (RyStrICmp(word, "bolttype_end") == 0) {
            inBlock = false;
            // A block named "null" is not counted, so the next block overwrites its slot. Of three
            // blocks with the second named "null", two are kept, with ids 0 and 1. The id is the
            // record's place in this table.
            if (RyStrICmp(gRead.record->name, "null") != 0)
                gRead.record->id = static_cast<int16_t>(table->count++);
        } else {
            RyParDoCommand(reading);
        }
    }
    while (reading->level > level0)
        RyParPopCommands(reading);
    gRead = ReadState{};
    return table->count;
}

void BoltTypes_Load(const char* name, BoltTypeTable* table, uint8_t** cursor, uint8_t* const* end)
{
    // Comes before the table test, so the bolt pool is set up even when no table is given.
    Bolts_AllocatePool(cursor, end);
    if (!table)
        return;
    // Switched before reading, with the count at 0, so lookups find no game-wide types if the file
    // cannot be opened.
    gBoltTypeTable = table;
    table->count = 0;
    char path[256] = "Stuff\\";
    // The folder prefix takes 6 characters, so the name goes in at offset 6 and has 250 bytes
    // left, terminator included.
    RyStrNCpy(path + 6, name ? name : "", int32_t(sizeof path) - 6);
    if (RyParser* counting = RyParOpenFile(path)) {
        RyParser* reading = RyParOpenFile(path);
        BoltTypes_Read(counting, reading, table, nullptr, cursor, end);
        if (reading)
            RyParCloseFile(reading);
        RyParCloseFile(counting);
    }
    // Runs even after a failed open: the linked id variables must drop ids that belonged to the
    // previous table.
    BoltTypes_LinkLevel(nullptr);
}

const BoltType* BoltType_Get(int32_t id, const WorldInfo* level)
{
    const BoltTypeTable* t = gBoltTypeTable;
    if (id >= 0 && id < t->count)
        return &t->records[id];
    // Does not check that the slot is in use, so the record returned may have an empty name;
    // callers that care test the name.
    if (level && id >= t->count && id < t->count + kLevelBoltTypes)
        if (const BoltType* records = BoltTypes_LevelRecords(level))
            return &records[id - t->count];
    return nullptr;
}
const BoltType* BoltType_Get(int32_t id) { return BoltType_Get(id, gCurrentWorld); }

int32_t BoltType_FindByName(const char* name, const WorldInfo* level)
{
    const BoltType* record;
    return FindId(name, level, &record);
}
int32_t BoltType_FindByName(const char* name) { return BoltType_FindByName(name, gCurrentWorld); }

const BoltType* BoltType_FindRecordByName(const char* name, const WorldInfo* level)
{
    const BoltType* record;
    FindId(name, level, &record);
    return record;
}

void BoltTypes_LinkLevel(WorldInfo* level)
{
    const BoltTypeTable* t = gBoltTypeTable;
    const BoltTypeCallbacks* torpedo = Game_TorpedoDefaults();
    // No id survives from an earlier level: the game reads 0xFFFF as none.
    // Cleared first, since entries may share an id variable and a later
    // entry without a type must not undo an earlier one's id.
    for (const BoltTypeLink* link = t->links; link && link->name; ++link)
        if (link->name[0] && link->id)
            *link->id = 0xFFFF;
    // The level's records are searched first, so a level type with a linked name takes over both
    // the id variable and the callbacks.
    for (const BoltTypeLink* link = t->links; link && link->name; ++link) {
        if (!link->name[0])
            continue;
        const BoltType* found;
        const int32_t id = FindId(link->name, level, &found);
        if (!found)
            continue;
        if (link->id)
            *link->id = static_cast<uint16_t>(id);
        // The records are the loader's; only the table's constness is shared.
        BoltType* record = const_cast<BoltType*>(found);
        // Replaces the whole set, so the torpedo defaults have to be filled in after it, and only
        // where the link left an entry empty.
        record->callbacks = link->callbacks;
        if ((record->flags2 & kBolt2Torpedo) && torpedo) {
            BoltTypeCallbacks& c = record->callbacks;
            if (!c.launch)
                c.launch = torpedo->launch;
            if (!c.frame)
                c.frame = torpedo->frame;
            if (!c.end)
                c.end = torpedo->end;
            if (!c.lookAheadHit)
                c.lookAheadHit = torpedo->lookAheadHit;
            if (!c.spare)
                c.spare = torpedo->spare;
        }
    }
    // The character definitions' "bolt_type" and "torpedo_type": the working
    // copy follows the level's types of the same name.
    for (int32_t i = 0; CharacterParams* p = CharList_Params(i); ++i)
        for (int16_t* pair : {p->boltType, p->torpedoType}) {
            // Always rebuilt from the first entry, which is never changed, so linking again undoes
            // the previous level's choice. Say the first entry is 5, there are 60 game-wide types
            // and level slot 2 has the same name: the second becomes 62, and returns to 5 when
            // linked without a level.
            pair[1] = pair[0];
            if (!level || pair[0] == -1)
                continue;
            const BoltType* named = BoltType_Get(pair[0], level);
            pair[1] = static_cast<int16_t>(named && named->name[0] ? BoltType_FindByName(named->name, level) : -1);
        }
}

// Adds to what the list already holds: the count is read as well as written, so the caller must
// set it first. Samples already listed are not repeated, and new ones are dropped without notice
// once the capacity is reached.
void BoltTypes_CollectSounds(const WorldInfo* level, int32_t* list, int32_t* count, int32_t capacity)
{
    if (!list || !count)
        return;
    auto add = [&](int32_t sample) {
        if (sample == -1)
            return;
        for (int32_t i = 0; i < *count; ++i)
            if (list[i] == sample)
                return;
        if (*count < capacity)
            list[(*count)++] = sample;
    };
    const BoltTypeTable* t = gBoltTypeTable;
    for (int32_t i = 0; i < t->count; ++i)
        add(t->records[i].shootSound);
    if (const BoltType* records = BoltTypes_LevelRecords(level))
        for (int32_t i = 0; i < kLevelBoltTypes; ++i)
            add(records[i].shootSound);
}

// Looks the id up in the current world. Returns 0 and leaves the output untouched when the type is
// unknown; the two ranges are squared distances, to be compared with a squared length.
int32_t BoltType_AimCone(int32_t boltType, AimCone* out)
{
    const BoltType* type = BoltType_Get(boltType);
    if (!type || !out)
        return 0;
    out->nearSquared = type->nearRange;
    out->farSquared = type->farRange;
    out->closeAngle = type->angles[0];
    out->middleAngle = type->angles[1];
    out->farAngle = type->angles[2];
    out->flatten = (type->flags & kBoltFlatAim) != 0;
    out->requiresMarked = (type->flags2 & kBolt2OnlyTargetBosses) != 0;
    return 1;
}
