/*
 * Loads the shared vehicle data once and takes vehicle instances out of play, along with small
 * queries on vehicle type, matrix and collision layer. Framework code 0x4001 leads through
 * VehicleManager_OnFrameworkCode to Vehicles_LoadPerm, which fills the free list with pointers
 * into the manager's own instance array. Releasing goes the other way: sounds, character and
 * controller go first, then the instance is rebuilt in place and its pointer returns to the free
 * list. Functions without a manager argument work through gVehicleManager and must allow for it
 * being null.
 */
#include "game/vehicles/VehicleManager.h"

#include "game/vehicles/VehicleAttach.h"
#include "game/app/EngineSteps.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/levels/GameWorld.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "physics/KineScene.h"
#include "physics/KineSceneFile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

VehicleManager* gVehicleManager = nullptr;

namespace {

constexpr uint32_t kWorkBytes = 16384;

// Adds at the end of the free list; with the list already full the pointer is dropped instead of
// written past the array.
void PushFree(VehicleManager* m, VehicleInstance* vi)
{
    if (m->freeCount < VEHICLE_INSTANCES)
        m->free[m->freeCount++] = vi;
}

// Fills the gap with the last entry, so list order is not kept and a loop must look at the same
// index again. The list must not be empty. With one entry, index 0 is copied onto itself and then
// nulled.
void RemoveActive(VehicleManager* m, int32_t index)
{
    m->active[index] = m->active[m->activeCount - 1];
    m->active[--m->activeCount] = nullptr;
}

} // namespace

void VehicleEmitterDef_Reset(VehicleEmitterDef* def)
{
    def->id = 0;
    std::memset(def->position, 0, sizeof def->position);
    std::memset(def->orientation, 0, sizeof def->orientation);
    std::memset(def->velocity, 0, sizeof def->velocity);
    def->rateMin = def->rateMax = 30;
    // The same value effectIds holds for a name that resolved to nothing; writing the whole word
    // also clears bit 16, the timed-effect mark.
    def->effect = 0xFFFFu; // the source flag cleared
    // Clears only the low five bits; higher flag bits survive the reset.
    def->flags &= ~0x1Fu;
}

void VehicleTimedEmitters_Init(VehicleManager* m)
{
    m->emitterCount = 0;
    for (VehicleEmitter& e : m->emitters)
        e = VehicleEmitter{};
}

// Forgets the pointers without freeing what they point to. The loaded bit, the instance lists and
// the setup table are left as they are.
void VehicleManager_ResetState(VehicleManager* m)
{
    m->scene = nullptr;
    m->physicsFile = nullptr;
    m->workStart = m->workEnd = m->workCursor = m->workSaved = nullptr;
    m->flags &= ~(VEHICLE_MANAGER_BIT9 | VEHICLE_MANAGER_BIT10 | VEHICLE_MANAGER_NIGHT);
    m->focus = nullptr;
    m->clock = 0.0f;
}

// The loaded bit makes a second call do nothing, which matters because the lists are refilled from
// scratch here and would forget active vehicles.
void Vehicles_LoadPerm(VehicleManager* m)
{
    if (!m || (m->flags & VEHICLE_MANAGER_LOADED))
        return;
    // The work block is allocated once and kept; if the allocation fails, start and end are both
    // null.
    if (!m->workStart) {
        m->workStart = static_cast<uint8_t*>(RyMemAlloc(0, kWorkBytes, 4, "VehicleWork"));
        m->workEnd = m->workStart ? m->workStart + kWorkBytes : nullptr;
    }
    m->workCursor = m->workStart;
    m->scene = PermScene_Load("Stuff\\Vehicles\\Vehicles2.gsc", "Vehicles2", nullptr);
    // A saved cursor from an earlier load wins over the block start; on a first load the start
    // itself becomes the saved value.
    if (m->workSaved)
        m->workCursor = m->workSaved;
    m->workSaved = m->workCursor;
    // Tries the load up to 17 times and stops at the first result that is not null. If all tries
    // fail, loading still goes on with physicsFile null.
    for (int32_t i = 0; i < 17 && !m->physicsFile; ++i)
        m->physicsFile = KineSceneFileLoad("Stuff\\Vehicles\\KineVehicles");
    DamageClasses_Load();
    m->activeCount = 0;
    m->freeCount = VEHICLE_INSTANCES;
    for (int32_t i = 0; i < VEHICLE_INSTANCES; ++i) {
        m->active[i] = nullptr;
        m->free[i] = &m->instances[i];
    }
    VehicleCurves_Build();
    // Clearing the resolved bit makes the next Vehicles_UpdateManager look the effect names up
    // again.
    m->flags = (m->flags | VEHICLE_MANAGER_LOADED) & ~VEHICLE_MANAGER_EFFECTS_RESOLVED;
    VehicleSetupTable_Clear(&m->setups);
}

VehicleManager::~VehicleManager()
{
    // Only the manager that is currently the global one clears the pointer, so destroying another
    // leaves it valid.
    if (gVehicleManager == this)
        gVehicleManager = nullptr;
}

int32_t VehicleManager::HandleThingEvent(uint32_t type, FrameworkEventData*)
{
    return VehicleManager_OnFrameworkCode(this, type);
}

// Being noexcept, a null return makes the new expression yield null without running the
// constructor.
void* VehicleManager::operator new(size_t size) noexcept
{
    return RyMemAlloc(0, uint32_t(size), 16, "cKuboVehicleManager");
}

void VehicleManager::operator delete(void* block)
{
    RyMemFree(0, block);
}

int32_t VehicleManager_OnFrameworkCode(VehicleManager* m, uint32_t code)
{
    if (code == 0x4001)
        Vehicles_LoadPerm(m);
    return 1;
}

void Vehicles_ConfigureCollisionLayers()
{
    KineScene* scene = gCurrentWorld ? gCurrentWorld->physicsScene : nullptr;
    if (!scene)
        return;
    static const int8_t kPairs[][2] = {{1, 3}, {2, 3}, {6, 3}, {3, 3}, {1, 4}, {2, 4}, {6, 4}, {3, 4},
                                       {4, 4}, {6, 5}, {8, 8}, {5, 5}, {3, 7}, {6, 7}, {5, 7}, {4, 7},
                                       {7, 7}, {4, 8}, {6, 8}, {0, 8}, {3, 8}, {0, 8}, {7, 8}};
    for (const auto& p : kPairs)
        scene->DisableLayerPair(p[0], p[1]);
}

void VehicleInstance_StopSounds(VehicleInstance* vi)
{
    for (int32_t i = 0; i < 14; ++i) {
        if (vi->voices[i])
            Vehicles_StopVoice(vi->voices[i]);
        vi->voices[i] = 0;
    }
    vi->flags &= ~((1u << 23) | (1u << 24));
    vi->secondFlags &= ~(0x1u | 0x2u | 0x10u);
}

// Destroys and rebuilds the instance in the same storage, so list pointers to it stay valid. The
// manager pointer is read first because the rebuild would lose it.
void VehicleInstance_Reset(VehicleInstance* vi)
{
    VehicleManager* manager = vi->manager;
    vi->~VehicleInstance();
    new (vi) VehicleInstance;
    vi->manager = manager;
    vi->displayMatrix = KineIdentity();
    for (VehicleEmitterDef& e : vi->emitters)
        VehicleEmitterDef_Reset(&e);
}

// The order matters: the reset at the end wipes the voices and the controller pointer, so sounds
// must be stopped and the controller torn down and deleted before it. List upkeep is left to the
// caller.
void VehicleInstance_Release(VehicleInstance* vi)
{
    if (!vi)
        return;
    VehicleInstance_StopSounds(vi);
    Vehicle_DetachCharacter(vi);
    if (vi->controller) {
        poVehicle_Teardown(vi->controller);
        delete vi->controller;
        vi->controller = nullptr;
    }
    vi->flags &= ~0x18700u;
    VehicleInstance_Reset(vi);
}

void Vehicles_ReleaseAll(VehicleManager* m)
{
    if (!m)
        return;
    // Keeps taking index 0 while RemoveActive moves the last entry there, until the count is 0.
    // The focus is compared before the release, as the reset rebuilds the instance and its
    // character pointer.
    while (m->activeCount > 0) {
        VehicleInstance* vi = m->active[0];
        if (vi && m->focus && m->focus == vi->character)
            m->focus = nullptr;
        if (vi) {
            VehicleInstance_Release(vi);
            vi->flags &= ~VEHICLE_READY;
            PushFree(m, vi);
        }
        RemoveActive(m, 0);
    }
    m->focus = nullptr;
    m->flags &= ~VEHICLE_MANAGER_NIGHT;
}

VehicleInstance* Vehicles_FindByCharacter(VehicleManager* m, const CharacterInstance* character)
{
    if (!m || !character)
        return nullptr;
    for (int32_t i = 0; i < m->activeCount; ++i)
        if (m->active[i] && m->active[i]->character == character)
            return m->active[i];
    return nullptr;
}

VehicleSetup* VehicleSetup_LoadByName(const char* name)
{
    return gVehicleManager ? VehicleSetup_Load(&gVehicleManager->setups, name, 0) : nullptr;
}

void Vehicles_SetNightEffects(uint8_t on)
{
    if (!gVehicleManager)
        return;
    gVehicleManager->flags = on ? (gVehicleManager->flags | VEHICLE_MANAGER_NIGHT)
                                : (gVehicleManager->flags & ~VEHICLE_MANAGER_NIGHT);
}

// On false, out is left untouched. A boat with waterFraction 0.6 gives its display matrix, but at
// exactly 0.5 it still gives the controller's body matrix, as an ordinary car does.
bool Vehicle_GetMatrix(const VehicleInstance* vi, KineMatrix& out)
{
    if (!vi || !(vi->flags & VEHICLE_READY) || !vi->controller)
        return false;
    const bool floating = (vi->type == VEHICLE_BOAT || vi->type == VEHICLE_AMPHIBIOUS) && vi->waterFraction > 0.5f;
    if (vi->type == VEHICLE_AIRCRAFT || floating)
        out = vi->displayMatrix;
    else
        out = vi->controller->bodyMatrix;
    return true;
}

const DamageClass& Vehicle_Class(const VehicleInstance* vi)
{
    const int32_t c = vi ? vi->damageClass : 0;
    // Clamps the class into 0..7: -3 reads entry 0 and 12 reads entry 7. A null vehicle also reads
    // entry 0.
    return gDamageClasses[c < 0 ? 0 : (c > 7 ? 7 : c)];
}

uint16_t Vehicle_CollisionLayer(uint32_t type, uint32_t flags)
{
    if (type == VEHICLE_AMPHIBIOUS)
        return 27;
    // Tested before 0x4000, so flags 0x5000 give 26, not 11.
    if (flags & 0x1000u)
        return 26;
    return (flags & 0x4000u) ? 11 : 27;
}

uint32_t CharListEntry_IsVehicle(const CharListEntry* e)
{
    if (!e)
        return 0;
    if (e->definitionFlags & ((1u << 14) | (1u << 12)))
        return 1;
    // All three bits are needed: kind flags 0x302000 pass, 0x2000 alone does not.
    const uint32_t need = (1u << 13) | (1u << 21) | (1u << 20);
    return (e->kindFlags & need) == need ? 1u : 0u;
}

bool Vehicle_PlayerMayDrive(const CharacterInstance* c, uint32_t definition)
{
    constexpr uint32_t kDrivenCar = (1u << 13) | (1u << 21) | (1u << 20);
    // Decided from the definition alone, so it can be true even with a null character.
    if (definition & (0x4000u | 0x1000u))
        return true;
    return c && c->entry && (c->entry->kindFlags & kDrivenCar) == kDrivenCar;
}

namespace {

const CharListEntry* ListEntry(uint32_t id)
{
    return gCharList && id < uint32_t(gCharListCount) ? &gCharList[id] : nullptr;
}

} // namespace

void Vehicles_PreloadLevelSetups(const uint32_t* ids, int32_t count, const uint16_t* const* extraLists)
{
    if (!ids && !extraLists)
        return;
    auto request = [](uint32_t id) {
        const CharListEntry* e = ListEntry(id);
        if (e && CharListEntry_IsVehicle(e))
            VehicleSetup_Load(gVehicleManager ? &gVehicleManager->setups : nullptr, e->name, 0);
    };
    // The high half of an id is masked off: 0x00030012 asks for entry 0x12.
    for (int32_t i = 0; ids && i < count; ++i)
        request(ids[i] & 0xFFFFu);
    // Exactly two list pointers are read, so a non-null extraLists must have two entries. Stepping
    // by two skips the value of a pair: 5, 1, 9, 0, 65535 asks for 5 and 9.
    for (int32_t l = 0; extraLists && l < 2; ++l)
        for (const uint16_t* p = extraLists[l]; p && p[0] != 0xFFFFu; p += 2)
            request(p[0]);
}

void VehicleSetups_ReleaseForCharacter(VehicleManager* manager, int16_t characterId)
{
    // A negative id is turned away before the cast, which would make it a huge unsigned index.
    const CharListEntry* e = characterId >= 0 ? ListEntry(uint32_t(characterId)) : nullptr;
    if (manager && e && CharListEntry_IsVehicle(e))
        VehicleSetups_Release(&manager->setups, e->name);
}

void Vehicles_ReleaseSetupForCharacter(int16_t characterId)
{
    VehicleSetups_ReleaseForCharacter(gVehicleManager, characterId);
}
