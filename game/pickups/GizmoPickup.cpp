/*
 * Runs the pickups of a level: reads and writes their records, derives their working state,
 * switches them on and off, keeps their progress and brings collected ones back. Placed pickups
 * sit in the manager's gizmo list and have bits in the progress sets; runtime pickups sit in a
 * second list and are thrown away when progress is loaded. A third list holds display lights, each
 * pointing at its pickup, so a light has to go before its pickup is deleted. Registration must
 * store the type index first, because the manager lookups return null without it. Loading fills
 * the authored fields, Reset derives the rest, and LoadProgress then lays the recorded bits on
 * top.
 */
#include "game/pickups/GizmoPickup.h"
#include "game/basics/GameAngles.h"
#include "game/levels/SuperCounter.h"

#include "game/characters/CharacterTilt.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupDisplayCharacters.h"
#include "game/pickups/PickupDraw.h"
#include "game/pickups/PickupHelper.h"
#include "game/gizmos/GizmoGround.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/basics/GameRandom.h"
#include "game/levels/LevelLightPool.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cctype>
#include <cstring>
#include <new>

// These starting values equal the plain-area case of Pickups_AreaSettings and hold until
// Pickups_ApplyLevelSettings runs.
float gPickupScale = 1.0f;
float gPickupGravity = -6.0f;
// A one-shot switch: the next SetActive call takes it and clears it, so exactly one appearance
// stays without sound and effect.
int32_t gPickupSuppressAppear = 0;

namespace {

// The position in this list is the index into the progress items. Saving and loading both rely on
// it, so the order cannot change on one side alone.
constexpr int32_t kProgressItems = 4; // active, visible, collected, appeared

// Visits placed pickups in list order and leaves out runtime ones; a null manager visits nothing.
// The next link is read after the visit, so the callback must not unlink or delete the pickup it
// is given.
template <typename Visit> void ForEachPlaced(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        visit(Pickup_InList(g));
}

// Has to pass before anything indexes items 0 to 3. It also accepts null, so callers can hand over
// a failed allocation.
bool HasItems(const GizmoProgress* progress)
{
    if (!progress || progress->count < kProgressItems || !progress->items)
        return false;
    for (int32_t i = 0; i < kProgressItems; ++i)
        if (!progress->items[i])
            return false;
    return true;
}

// Tries the word at each start position, ignoring case. In "BigPeril2" the match begins at index 3
// and runs to the end of the word. For "peri" the inner loop stops at the terminator with the
// final letter unmatched, so nothing past the string is read.
bool ContainsPeril(const char* name)
{
    for (const char* s = name; *s; ++s) {
        static const char kWord[] = "peril";
        // The cast to unsigned char matters below, because tolower is undefined for negative char
        // values.
        int32_t i = 0;
        while (kWord[i] && s[i] && std::tolower(static_cast<unsigned char>(s[i])) == kWord[i])
            ++i;
        if (!kWord[i])
            return true;
    }
    return false;
}

} // namespace

// ---- settings ----------------------------------------------------------------

void Pickups_AreaSettings(const WorldInfo* level, float* scale, float* gravity)
{
    const uint32_t flags = level && level->area ? level->area->flags : 0;
    const bool area = level && level->area;
    // Bit 9 is tested before the vehicle flag, so an area with both gets scale 6 rather than 5.
    if (area && (flags & (1u << 9))) {
        *scale = 6.0f;
        // Within this branch gravity is 0 unless the level has bit 22. With it, a vehicle area
        // gets -20 and another area -6.
        const bool levelBit = level->level && (level->level->flags & (1u << 22));
        *gravity = levelBit ? ((flags & kAreaVehicle) ? -20.0f : -6.0f) : 0.0f;
    } else if (area && (flags & kAreaVehicle)) {
        *scale = (flags & kAreaBonus) ? 3.0f : 5.0f;
        *gravity = -20.0f;
    } else {
        *scale = 1.0f;
        *gravity = -6.0f;
    }
}

void Pickups_ApplyLevelSettings(WorldInfo* level)
{
    // The manager's values win because its scale may come from the level file. The area rules are
    // used only when there is no manager.
    if (GizmoPickupManager* m = Pickups_GetManager(level)) {
        gPickupScale = m->pickupScale;
        gPickupGravity = m->pickupGravity;
        return;
    }
    Pickups_AreaSettings(level, &gPickupScale, &gPickupGravity);
}

GizmoPickupManager* Pickups_GetManager(WorldInfo* level)
{
    GizmoSys* gizmoSys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    // A negative type index means the pickup type is not registered, so there is no manager to ask
    // for.
    if (!gizmoSys || gGizmoPickupType < 0)
        return nullptr;
    return dynamic_cast<GizmoPickupManager*>(GizmoSys_GetManager(gizmoSys, gGizmoPickupType));
}

// ---- registration -------------------------------------------------------------

GizmoManager* GizmoPickups_CreateManager(WorldInfo* level)
{
    auto* m = new (std::nothrow) GizmoPickupManager();
    if (!m)
        return nullptr;
    // The editor finds the level's pickups through the container's class table.
    KuboGizmoManager_EnterClassTable(m, level, kPickupClassId);
    // These are starting values. LoadSectionHeader replaces the distance and the scale with those
    // in the file.
    m->drawDistance = Pickups_VehicleArea(level) ? 100.0f : 10.0f;
    Pickups_AreaSettings(level, &m->pickupScale, &m->pickupGravity);
    return m;
}

void GizmoPickups_DefaultProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!HasItems(progress))
        return;
    // Items 0 and 1, active and visible, start set; items 2 and 3, collected and appeared, start
    // clear.
    for (int32_t i = 0; i < kProgressItems; ++i)
        progress->items[i]->SetAll(i < 2 ? 1 : 0);
}

void GizmoPickup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizmoPickup", "", GizmoPickups_CreateManager);
    descriptor->hooks.resetProgress = GizmoPickups_DefaultProgress;
    descriptor->hooks.flags = 0x182;
    // From here on Pickups_GetManager and Pickups_FindByName can work, since both refuse a
    // negative index.
    gGizmoPickupType = static_cast<int32_t>(typeIndex);
}

// ---- the gizmo ------------------------------------------------------------------

GizmoPickup::~GizmoPickup() { Pickups_ReleaseDisplayCharacter(this); }

// Follows the collected bit, so the output drops back to 0 when the pickup respawns.
uint32_t GizmoPickup::GetOutput(int32_t index, int32_t) { return index == 0 && Has(kPickupCollected) ? 1 : 0; }

// Rebuilds the working state from the authored fields. It must run after kindCode, name and
// position are filled in, and before recorded progress is applied, because it turns the pickup on
// and clears the collected bit.
void GizmoPickup::Reset(WorldInfo* level)
{
    kind = static_cast<uint8_t>(Pickups_KindFromLetter(kindCode));
    const PickupKind* k = Pickups_Kind(kind);
    // On the background thread the ground query is skipped, and the ground height and angles keep
    // the values they had.
    if (!RyBgProcIsThread()) {
        groundHeight = kPickupNoGround;
        {
            float normal[3] = {0.0f, 1.0f, 0.0f};
            const float h = Gizmo_GroundBelow(position, Pickups_VehicleArea(level) ? 50.0f : 5.0f, normal);
            // The hit counts only when it lies below the pickup. Otherwise the height stays at
            // kPickupNoGround and the angles are not touched.
            if (h < kPickupNoGround && h < position[1]) {
                groundHeight = h;
                Math_VecToAngles16Pitch(normal, &groundAngleA, &groundAngleB);
            }
        }
    }
    const int32_t n = k ? k->variantCount : 0;
    // Maps a 16-bit random value evenly onto 0 to n - 1. For n = 3 the divisor is 21845 + 1, so
    // 65535 gives 2; without the + 1 it would give 3, one past the last variant.
    variant = n > 0 ? static_cast<uint8_t>(Game_Random() / (65535 / n + 1)) : 0;
    const int32_t z = level && level->levelScene ? RySceneFindZone(level->levelScene, position) : -1;
    // 255 stands for no zone, so zones from 255 upward are stored as none too.
    zone = z >= 0 && z < 255 ? static_cast<uint8_t>(z) : 255;
    SetFlag(kGizmoActive, 1);
    SetFlag(kGizmoVisible, 1);
    drawFade = 1.0f;
    // Of the old bits just runtime and appeared survive. LoadProgress therefore has to clear the
    // appeared bit itself before it calls Reset.
    stateBits = static_cast<uint16_t>((stateBits & kPickupRuntime) | kPickupLive | kPickupShown |
                                      (stateBits & kPickupAppeared));
    spin = static_cast<uint16_t>(Game_Random());
    lifetime = 0.0f;
    respawnTimer = 0.0f;
    characterId = -1;
    // Tokens find their character through the gizmo's name; other kinds keep -1.
    if (kind == kPickupToken)
        characterId = static_cast<int16_t>(CharList_FindByName(name));
}

bool GizmoPickup::LoadData(WorldInfo* level, int32_t version)
{
    bool common = true;
    // From version 9 on the record holds only the pickup's own fields. Older records also carry an
    // eight-byte name and the position, which are read in the other branch.
    if (version >= 9) {
        kindCode = GizmoFile_ReadU8();
        options = GizmoFile_ReadU8();
        group = GizmoFile_ReadU8();
        if (version >= 10) {
            tag = GizmoFile_ReadS16();
            // A tag of 0 is turned into -1 here and again when saving, so both mean no tag.
            if (tag == 0)
                tag = -1;
        }
        if (version >= 11)
            respawnTime = GizmoFile_ReadFloat();
    } else {
        char shortName[8] = {};
        GizmoFile_ReadBytes(shortName, 8);
        // The whole name is cleared first, so nothing of a longer earlier name remains behind the
        // eight bytes from the file.
        std::memset(name, 0, sizeof name);
        std::memcpy(name, shortName, 8);
        GizmoFile_ReadVec3(position);
        kindCode = GizmoFile_ReadU8();
        if (version >= 2)
            options = GizmoFile_ReadU8();
        if (version >= 4)
            group = GizmoFile_ReadU8();
        // Version 8 still stores its name and position here, yet it reports true like the newer
        // ones; versions up to 7 report false.
        common = version == 8;
    }
    // Comes last because the kind is derived from kindCode and a token's character from the name.
    Reset(level);
    return common;
}

// Writes the fields in the order LoadData reads them at version 11: three bytes, a 16-bit tag and
// a float, nine bytes in all. A change here needs a matching version step there.
bool GizmoPickup::SaveData(WorldInfo*)
{
    GizmoFile_WriteU8(kindCode);
    GizmoFile_WriteU8(options);
    GizmoFile_WriteU8(group);
    GizmoFile_WriteS16(tag == 0 ? -1 : tag);
    GizmoFile_WriteFloat(respawnTime);
    return true;
}

void GizmoPickup::SetActive(int32_t on)
{
    // Taken and cleared before the early return below, so the switch cannot linger and silence
    // some later pickup.
    const int32_t suppressed = gPickupSuppressAppear;
    gPickupSuppressAppear = 0;
    SetFlag(kGizmoActive, on);
    WorldInfo* level = manager ? GizmoManager_GetLevel(manager) : nullptr;
    auto* m = dynamic_cast<GizmoPickupManager*>(manager);
    // Without a level or a pickup manager just the active flag has changed: no light, sound or
    // group follows.
    if (!level || !m)
        return;
    if (!on) {
        // The lookup gives null when the pickup has no light, and freeing null does nothing.
        Pickups_FreeDisplayLight(m, Pickups_FindDisplayLight(m, this));
    } else {
        if (kind == kPickupPerilKind && ContainsPeril(name)) {
            Pickups_StartPeril(this, level);
        } else {
            // A pickup counted by an incomplete super counter goes inactive
            // (hidden) until the counter completes.
            SuperCounterGizmo counted;
            // The counter works on a copy of the flags and position. Copying the flags back is
            // what lets it clear the active bit.
            counted.flags = flags;
            for (int i = 0; i < 3; ++i)
                counted.position[i] = position[i];
            SuperCounters_OnPickup(level, Gizmo_Handle(this), &counted);
            flags = counted.flags;
        }
        // Tested again because the super counter may just have switched the pickup off. In that
        // case it is not marked as appeared and gets no sound, effect or light.
        if (flags & kGizmoActive) {
            stateBits |= kPickupAppeared;
            const PickupKind* k = Pickups_Kind(Pickups_SubstituteKind(this));
            // Sound and effect need the challenge mode to agree with the kind: ordinary kinds are
            // announced outside it and challenge-only kinds inside it.
            if (k && Pickups_ChallengeMode() == ((k->kindFlags & kPickupChallengeOnly) != 0) && !suppressed) {
                if (k->appearSample)
                    Pickups_PlayNamed(k->appearSample, position);
                // Effect 0 is a valid number, so none is expressed by a negative one.
                if (k->appearEffect >= 0)
                    Pickups_SpawnEffect(k->appearEffect, position);
            }
            // The lookup keeps a pickup that is switched on twice from getting a second light.
            if (k && (k->kindFlags & kPickupDisplayLight) && !Pickups_FindDisplayLight(m, this))
                Pickups_CreateDisplayLight(m, level, this);
        }
    }
    // Group 0 means no group. Members have their flags set directly rather than through SetActive,
    // which would walk the group again from each member without end; they also get no sound or
    // light of their own here.
    if (group)
        ForEachPlaced(m, [&](GizmoPickup* p) {
            if (p->group == group) {
                p->SetFlag(kGizmoActive, on);
                p->SetFlag(kGizmoVisible, on);
            }
        });
}

// ---- the manager ------------------------------------------------------------------

GizmoPickupManager::~GizmoPickupManager()
{
    // Runtime pickups and light records belong to the manager, so they are released while its
    // lists still exist.
    Pickups_ReleaseLevelObjects(this);
}

bool GizmoPickupManager::Load(WorldInfo* level, int32_t fileVersion)
{
    const int32_t version = GizmoFile_ReadS32();
    const int32_t count = GizmoFile_ReadS32();
    // An unknown section version is skipped to the end of the data and still reported as success.
    // The version and count have been read by then, and nothing else has changed.
    if (version < 0 || version > kPickupSectionVersion) {
        GizmoFile_Skip(GizmoFile_ReadLeft());
        return true;
    }
    // The header lies between the count and the records, so it must be read before them.
    LoadSectionHeader(level);
    LoadRecords(this, level, fileVersion, version, count);
    return true;
}

void GizmoPickupManager::LoadSectionHeader(WorldInfo* level)
{
    headerWord = GizmoFile_ReadS32();
    drawDistance = GizmoFile_ReadFloat();
    pickupScale = GizmoFile_ReadFloat();
    Pickups_ResolveBalloonBursts();
    // The scale from the area rules is thrown away, because the file's own value was just read.
    // Gravity is not in the file and is always derived from the area.
    float scale = 1.0f;
    Pickups_AreaSettings(level, &scale, &pickupGravity);
}

// Mirrors the reading order of LoadSectionHeader. Gravity is left out since loading works it out
// again.
void GizmoPickupManager::SaveSectionHeader(WorldInfo*, int32_t)
{
    GizmoFile_WriteS32(headerWord);
    GizmoFile_WriteFloat(drawDistance);
    GizmoFile_WriteFloat(pickupScale);
}

void GizmoPickupManager::EndLoad(WorldInfo*)
{
    ForEachPlaced(this, [](GizmoPickup* p) {
        // Unnamed studs get the gizmo's runtime flag, which is separate from the state bit
        // kPickupRuntime. They stay in the placed list and keep their progress bits.
        if (Pickups_IsStudKind(p->kind) && !p->name[0])
            p->SetFlag(kGizmoRuntime, 1);
    });
}

// Returns null when there are no placed pickups or memory runs out. Otherwise each of the four
// sets gets one bit per placed pickup, and the caller receives the new object.
GizmoProgress* GizmoPickupManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachPlaced(this, [&](GizmoPickup*) { ++n; });
    if (!n)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(kProgressItems);
    if (!HasItems(progress)) {
        delete progress;
        return nullptr;
    }
    for (int32_t i = 0; i < kProgressItems; ++i)
        progress->items[i]->AllocBits(n);
    return progress;
}

void GizmoPickupManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!HasItems(progress))
        return;
    GizmoPickups_DefaultProgress(level, progress);
    // A pickup's bit number is its position in the list: the third one uses bit 2 in all four
    // sets. Loading must therefore walk the same pickups in the same order.
    int32_t i = 0;
    ForEachPlaced(this, [&](GizmoPickup* p) {
        progress->items[0]->SetBit(i, (p->flags & kGizmoActive) != 0);
        progress->items[1]->SetBit(i, (p->flags & kGizmoVisible) != 0);
        progress->items[2]->SetBit(i, p->Has(kPickupCollected));
        progress->items[3]->SetBit(i, p->Has(kPickupAppeared));
        ++i;
    });
}

void GizmoPickupManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    // Runtime pickups have no progress bits, so they are dropped before the recorded state is
    // applied.
    Pickups_DeleteAllRuntime(this);
    Pickups_ApplyRangeFactors();
    const bool have = HasItems(progress);
    const bool refresh = gPickupGame.progressRefresh != 0;
    int32_t i = 0;
    ForEachPlaced(this, [&](GizmoPickup* p) {
        // Reset keeps this bit, so without clearing it here an appearance from the earlier state
        // would survive the load.
        p->stateBits &= static_cast<uint16_t>(~kPickupAppeared);
        p->Reset(level);
        const PickupKind* k = Pickups_Kind(p->kind);
        // During a refresh, kinds that have a value ignore the record and stay as Reset left them:
        // active, visible and not collected.
        const bool keepReset = refresh && k && k->value;
        bool fromRecord = false;
        if (have && !keepReset) {
            p->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            p->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            p->SetState(kPickupCollected, progress->items[2]->GetBit(i));
            p->SetState(kPickupAppeared, progress->items[3]->GetBit(i));
            fromRecord = true;
        }
        // A pickup that starts hidden stays shown only if the record says it has appeared. With no
        // record, or one that was passed over for a refresh, it goes back to hidden and inactive.
        if ((p->options & kPickupStartsHidden) && !(fromRecord && p->Has(kPickupAppeared))) {
            p->SetVisible(0);
            p->SetFlag(kGizmoActive, 0); // no display light to free yet
        }
        if (level)
            Pickups_MarkOwned(level, p);
        // Counts pickups that skipped their record as well, which keeps the later ones on their
        // own bits.
        ++i;
    });
    // Freeing unlinks the head of the list, so the loop moves on by itself until the list is
    // empty.
    while (displayLights)
        Pickups_FreeDisplayLight(this, displayLights);
    // Freeing a record does not lower this count, so it is set to zero along with the emptied
    // list.
    displayLightCount = 0;
    ForEachPlaced(this, [](GizmoPickup* p) { Pickups_ReleaseDisplayCharacter(p); });
    if (!level)
        return;
    ForEachPlaced(this, [&](GizmoPickup* p) {
        const PickupKind* k = Pickups_Kind(Pickups_SubstituteKind(p));
        // Lights are rebuilt only now, when the final active flags are known. Inactive pickups get
        // theirs later from SetActive.
        if ((p->flags & kGizmoActive) && k && (k->kindFlags & kPickupDisplayLight))
            Pickups_CreateDisplayLight(this, level, p);
    });
    // The refresh request is used up by one load; a load without a level returns earlier and
    // leaves it standing.
    gPickupGame.progressRefresh = 0;
}

void GizmoPickupManager::OnGizmoDeleted(GizmoBase* gizmo)
{
    // Another gizmo type makes the cast null, which passes through the lookup and the free as a
    // no-op.
    Pickups_FreeDisplayLight(this, Pickups_FindDisplayLight(this, dynamic_cast<GizmoPickup*>(gizmo)));
}

GizmoBase* GizmoPickupManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoPickup();
}

GizmoBase* GizmoPickupManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoPickup*>(from);
    if (!source)
        return nullptr;
    auto* p = dynamic_cast<GizmoPickup*>(CreateGizmo(this, level, position, angleY, 0));
    if (!p)
        return nullptr;
    p->kindCode = source->kindCode;
    p->options = source->options;
    p->variant = source->variant;
    p->group = source->group;
    p->stateBits = source->stateBits;
    p->tag = source->tag;
    p->drawFade = source->drawFade;
    p->groundHeight = source->groundHeight;
    p->groundAngleA = source->groundAngleA;
    p->groundAngleB = source->groundAngleB;
    p->zone = source->zone;
    p->kind = source->kind;
    p->spin = source->spin;
    p->lifetime = source->lifetime;
    p->respawnTimer = source->respawnTimer;
    p->respawnTime = source->respawnTime;
    p->idleTimer = source->idleTimer;
    p->characterId = source->characterId;
    // Reset runs after the copying and replaces part of it: variant and spin are drawn anew, the
    // lifetime and respawn timer return to 0, and the zone is looked up at the new position. The
    // options, group, tag and respawn time stay as copied.
    p->Reset(level);
    return p;
}

uint32_t GizmoPickupManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY,
                                         int32_t angleZ, float, int32_t, int32_t, int32_t)
{
    auto* p = dynamic_cast<GizmoPickup*>(gizmo);
    if (!p)
        return 0;
    // Narrowing to 16 bits wraps the angles, so 65536, a full turn, becomes 0.
    const uint16_t angles[3] = {static_cast<uint16_t>(angleX), static_cast<uint16_t>(angleY),
                                static_cast<uint16_t>(angleZ)};
    Pickups_DrawOne(this, GizmoManager_GetLevel(this), p, position, angles);
    return 1;
}

void* GizmoPickupManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    // Converted to GizmoBase before it becomes an untyped pointer, because DestroyObject casts
    // back through that same type.
    return static_cast<GizmoBase*>(Pickups_CreateForEditor(this));
}

void GizmoPickupManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    auto* p = static_cast<GizmoPickup*>(static_cast<GizmoBase*>(object));
    if (!p)
        return;
    // Runtime pickups are deleted here. A placed one loses just its light, and its memory is left
    // to the gizmo list.
    if (p->Has(kPickupRuntime))
        Pickups_DeleteRuntime(this, p);
    else
        Pickups_FreeDisplayLight(this, Pickups_FindDisplayLight(this, p));
}

int32_t GizmoPickupManager::CountObjects(EdClassRecord*)
{
    // Counts both lists, so placed and runtime pickups appear to the editor as one class.
    return static_cast<int32_t>(gizmos.count + runtimePickups.count);
}

void* GizmoPickupManager::NextObject(EdClassRecord*, void* current) { return GizmoManager_NextInList(this, current); }

// ---- operations -----------------------------------------------------------------------

GizmoPickup* Pickups_FindByName(WorldInfo* level, const char* name)
{
    GizmoSys* gizmoSys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    if (!gizmoSys || !name || gGizmoPickupType < 0)
        return nullptr;
    return dynamic_cast<GizmoPickup*>(GizmoSys_FindManagedGizmo(gizmoSys, gGizmoPickupType, name));
}

void Pickups_SetShown(GizmoPickup* pickup, int32_t on)
{
    if (!pickup)
        return;
    pickup->SetActive(on ? 1 : 0);
    pickup->SetVisible(on ? 1 : 0);
    // SetActive may return early or be overruled by a super counter without setting this bit. It
    // is set here in any case, so that a pickup that starts hidden is not hidden again by
    // LoadProgress.
    if (on)
        pickup->stateBits |= kPickupAppeared;
}

int32_t Pickups_HasAppeared(const GizmoPickup* pickup) { return pickup && pickup->Has(kPickupAppeared) ? 1 : 0; }

int32_t Pickups_CountMatching(WorldInfo* level, int32_t kind, uint8_t letter)
{
    // A letter takes precedence and the kind is then ignored. With no letter and kind -1 there is
    // nothing to match.
    if (!letter && kind == -1)
        return 0;
    int32_t n = 0;
    ForEachPlaced(Pickups_GetManager(level), [&](GizmoPickup* p) {
        n += letter ? (p->kindCode == letter) : (p->kind == kind);
    });
    return n;
}

GizmoPickup* Pickups_CreateRuntime(GizmoPickupManager* manager)
{
    if (!manager)
        return nullptr;
    auto* p = new (std::nothrow) GizmoPickup();
    if (!p)
        return nullptr;
    p->manager = manager;
    p->typeIndex = static_cast<uint8_t>(manager->typeIndex);
    p->managed = 1;
    // Reset is not run, so the caller has to fill in the kind and the remaining state. The runtime
    // bit is what later allows Pickups_DeleteRuntime to delete the object.
    p->stateBits = kPickupRuntime;
    manager->runtimePickups.Append(p);
    return p;
}

GizmoPickup* Pickups_CreateForEditor(GizmoPickupManager* manager)
{
    GizmoPickup* p = Pickups_CreateRuntime(manager);
    if (!p)
        return nullptr;
    p->stateBits |= kPickupLive;
    // Must be set right before SetActive, which uses it up; the new object then appears without
    // sound or effect.
    gPickupSuppressAppear = 1;
    p->SetActive(1);
    p->SetVisible(1);
    p->SetState(kPickupCollected, false);
    p->spin = 0;
    p->groundHeight = kPickupNoGround;
    p->groundAngleA = p->groundAngleB = 0;
    p->lifetime = 5.0f;
    p->stateBits = static_cast<uint16_t>((p->stateBits & ~kPickupOwnedBits) | kPickupDrawn | kPickupShown);
    p->drawFade = 1.0f;
    return p;
}

void Pickups_DeleteRuntime(GizmoPickupManager* manager, GizmoPickup* pickup)
{
    // Placed pickups are refused here, since they are not in the runtime list. The light goes
    // first because its record points at the pickup.
    if (!manager || !pickup || !pickup->Has(kPickupRuntime))
        return;
    Pickups_FreeDisplayLight(manager, Pickups_FindDisplayLight(manager, pickup));
    pickup->Shutdown();
    manager->runtimePickups.Unlink(pickup);
    delete pickup;
}

void Pickups_UpdateRespawn(GizmoPickupManager* manager, float frameTime)
{
    ForEachPlaced(manager, [&](GizmoPickup* p) {
        // A respawn time of 0 or less means that a collected pickup stays gone.
        if (!p->Has(kPickupCollected) || p->respawnTime <= 0.0f)
            return;
        // With a respawn time of 5 and frames of 0.25 the timer is full after 20 calls, and the
        // overlap test comes on the next one.
        if (p->respawnTimer < p->respawnTime) {
            p->respawnTimer += frameTime;
            return;
        }
        const PickupKind* k = Pickups_Kind(p->kind);
        const float r = k ? k->collectRadius : 0.0f;
        const float h = k ? k->collectHalfHeight : 0.0f;
        if (Pickups_PlayerOverlaps(p->position, r, h)) {
            // A player standing on the spot delays the return by another second: with a time of 5
            // the timer goes back to 4. For times under 1 it turns negative, and the wait is still
            // one second.
            p->respawnTimer = p->respawnTime - 1.0f;
            return;
        }
        p->SetState(kPickupCollected, false);
        p->respawnTimer = 0.0f;
    });
}

// ---- display lights ----------------------------------------------------------------------

PickupDisplayLight* Pickups_CreateDisplayLight(GizmoPickupManager* manager, WorldInfo* level, GizmoPickup* pickup)
{
    if (!manager || !pickup)
        return nullptr;
    auto* record = new (std::nothrow) PickupDisplayLight();
    if (!record)
        return nullptr;
    // The record is linked even if no light object could be made. Its light then stays null, and
    // Pickups_ApplyDisplayLights passes over it.
    record->pickup = pickup;
    record->lightList = level ? level->sceneSlots[2] : -1;
    if (DynamicLightObject* o = level ? DynamicLights_CreateObject(record->lightList) : nullptr) {
        RyDynamicLight& l = o->light;
        // Dim levels take the plain light without its sub-kind.
        const bool dim = level->level && (level->level->flags2 & (1u << 30));
        l.shadowMode = dim ? 0 : 3;
        if (dim)
            l.orientationMode = 0;
        l.enabled = 1;
        l.wordA = 1;
        l.wordE = 2;
        l.coneAngle = 60.00183f;
        l.diffuseIntensity = 1.0f;
        l.attenuationStart = 0.2f;
        l.range = 0.85f;
        for (int i = 0; i < 3; ++i)
            l.position[i] = pickup->position[i];
        record->light = o;
    }
    // New records go to the front without a check for an existing one, so callers look first or
    // start from an empty list.
    record->next = manager->displayLights;
    manager->displayLights = record;
    ++manager->displayLightCount;
    return record;
}

void Pickups_FreeDisplayLight(GizmoPickupManager* manager, PickupDisplayLight* record)
{
    if (!manager || !record)
        return;
    // Walking the links themselves lets the head and a middle record be unlinked in the same way.
    // A record that is not in this manager's list is left alone.
    for (PickupDisplayLight** at = &manager->displayLights; *at; at = &(*at)->next)
        if (*at == record) {
            *at = record->next;
            DynamicLights_DestroyObject(record->lightList, record->light);
            delete record;
            return;
        }
}

void Pickups_ApplyDisplayLights(GizmoPickupManager* manager)
{
    for (PickupDisplayLight* r = manager ? manager->displayLights : nullptr; r; r = r->next) {
        if (!r->light || !r->pickup)
            continue;
        RyDynamicLight& l = r->light->light;
        // Red and green follow the fade fully and blue at 0.4 of it, so a fade of 0.5 gives 0.5,
        // 0.5, 0.2, a dim yellow.
        l.colour[0] = r->fade;
        l.colour[1] = r->fade;
        l.colour[2] = 0.4f * r->fade;
        float at[3] = {r->pickup->position[0], r->pickup->position[1], r->pickup->position[2]};
        // Starts from the pickup's position and lets the display character replace it, so the
        // light can follow the figure.
        Pickups_DisplayCharacterPosition(r->pickup, at);
        for (int i = 0; i < 3; ++i)
            l.position[i] = at[i];
        // Hiding a pickup turns its light off but keeps the record, ready for when it is shown
        // again.
        l.enabled = (r->pickup->flags & kGizmoVisible) ? 1 : 0;
    }
}

void Pickups_DeleteAllRuntime(GizmoPickupManager* manager)
{
    if (!manager)
        return;
    // Takes the first entry each time, since the one just handled is unlinked before it is deleted
    // and cannot be stepped on from.
    while (GizmoBase* g = manager->runtimePickups.First()) {
        g->Shutdown();
        Pickups_FreeDisplayLight(manager, Pickups_FindDisplayLight(manager, static_cast<GizmoPickup*>(g)));
        manager->runtimePickups.Unlink(g);
        delete g;
    }
}

void Pickups_ReleaseLevelObjects(GizmoPickupManager* manager)
{
    if (!manager)
        return;
    // Runtime pickups go first and take their own lights along. The loop after it then frees the
    // lights of placed pickups, which are not deleted here themselves.
    Pickups_DeleteAllRuntime(manager);
    while (manager->displayLights)
        Pickups_FreeDisplayLight(manager, manager->displayLights);
}

PickupDisplayLight* Pickups_FindDisplayLight(GizmoPickupManager* manager, const GizmoPickup* pickup)
{
    // A null manager or pickup finds nothing, which lets callers pass the result straight to
    // Pickups_FreeDisplayLight.
    for (PickupDisplayLight* r = manager && pickup ? manager->displayLights : nullptr; r; r = r->next)
        if (r->pickup == pickup)
            return r;
    return nullptr;
}
