#pragma once

// A carried item: a "GizItem" gizmo lying in a level, carried in a
// character's item slot, flying, or waiting to respawn.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "game/items/GizItemPlacement.h"
#include "game/items/ItemTypes.h"

#include <cstdint>

struct CharacterInstance;
class BlowUp;

// Status bits.
constexpr uint16_t kGizItemTemplate = 0x001;
constexpr uint16_t kGizItemOwnSpecial = 0x002;
constexpr uint16_t kGizItemGivenByScript = 0x004;
constexpr uint16_t kGizItemRunTime = 0x008;
constexpr uint16_t kGizItemLoaded = 0x010;
constexpr uint16_t kGizItemInPlug = 0x020;
constexpr uint16_t kGizItemBeingPickedUp = 0x100;
constexpr uint16_t kGizItemFused = 0x200;
constexpr uint16_t kGizItemInHands = 0x400; // caught: in the catcher's hands
constexpr uint16_t kGizItemLineOfSight = 0x4000; // a super-carry search needs a clear line to it
// Flag bits.
constexpr uint8_t kGizItemCarried = 0x01;
constexpr uint8_t kGizItemDefault = 0x02;
constexpr uint8_t kGizItemAvailable = 0x04;
constexpr uint8_t kGizItemRespawnPending = 0x08;
constexpr uint8_t kGizItemInMechanism = 0x10;
constexpr uint8_t kGizItemInCarry = 0x20;
constexpr uint8_t kGizItemThrown = 0x40;
constexpr uint8_t kGizItemAtRest = 0x80; // its flight has come to rest
// flags2 bits.
constexpr uint8_t kGizItemPickedUp = 0x01;
constexpr uint8_t kGizItemToCatcher = 0x02;

class GizItem : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override { return index == 0 ? "Picked Up" : nullptr; }
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t version) override;
    bool SaveData(WorldInfo* level) override;
    KuboSpecial* GetSpecial() override { return special; }
    // Back to its home place (1), or deleted (0) when it does not outlive its use.
    static int32_t ReturnHome(GizItem* item);

    // The type's plug bits with the item's own.
    static uint16_t GetItemFlags(const GizItem* item)
    {
        return item ? static_cast<uint16_t>(item->plugMask | (item->type ? item->type->plugMask : 0)) : 0;
    }
    static void SetHomePosition(GizItem* item, const float* v)
    {
        for (int i = 0; i < 3; ++i)
            item->home[i] = v[i];
    }

    KuboSpecial* special = nullptr;
    float home[3] = {};
    float current[3] = {};
    ItemType* type = nullptr;
    float radius = 0.0f;
    float centreHeight = 0.0f;
    float top = 0.0f;
    void* flight = nullptr;
    CharacterInstance* owner = nullptr;
    CharacterInstance* catcher = nullptr;
    GizmoBase* plug = nullptr;
    BlowUp* breakable = nullptr;
    float respawn = 0.0f;
    float lifetime = 0.0f;
    uint16_t plugMask = 0;
    uint16_t status = 0;
    uint8_t itemFlags = kGizItemRespawnPending;
    uint8_t flags2 = 0;
    uint8_t ammo = 0;
    GizItemPlacement placement;
    // A flight's state: while kGizItemNoPickUp is set in state2 the no-pick-up
    // timer counts down; kGizItemNotLoose in state3 keeps the item out of the
    // loose-item limit.
    float noPickUpTimer = 0.0f;
    uint32_t state2 = 0;
    uint32_t state3 = 0;
    // The game's glow and light: the placement flags (kGizItemPlacedHidden), the draw flags
    // (kGizItemNoGlow, kGizItemPlayerOwned), the light's power, fade values and time faded, its
    // timer and lit and paused bits (the slot's kSlotLight... bits), and whether it is timed.
    uint8_t placementFlags = 0;
    uint8_t drawFlags = 0;
    float lightPower = 0.0f;
    float fade[2] = {1.0f, 1.0f};
    float fadeTime = 0.0f;
    float lightTimer = 0.0f;
    uint32_t lightFlags = 0;
    uint8_t timedLight = 0;
    // The clock the proximity trigger compares with the second fade value: it arms 0.5 s after it.
    float triggerClock = 0.0f;
    // A chargeable item's charge, its charge state (1 charging, 2 charged)
    // and its charge flags (kGizItemSteadyCharge).
    float charge = 0.0f;
    uint8_t chargeState = 0;
    uint8_t chargeFlags = 0;
};
constexpr uint8_t kGizItemSteadyCharge = 0x2; // a charging item that does not pulse
constexpr uint8_t kGizItemPlacedHidden = 0x40;
constexpr uint8_t kGizItemNoGlow = 0x10;
constexpr uint8_t kGizItemPlayerOwned = 0x80;
constexpr uint32_t kGizItemNoPickUp = 0x800000; // state2
constexpr uint32_t kGizItemNotLoose = 0x1;      // state3

// The item gizmos of one level container.
class GizItemManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 7; }
    const char* ResolveReference(WorldInfo* level, const char* name) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t ownerId) override;

    uint32_t nextOrdinal = 0; // the next persistent item's ordinal
};

// The type index the registration stored, -1 before.
extern int32_t gGizItemType;

GizItemManager* GizItemManager_Get(WorldInfo* level);
// A new item of the type from its template: a run-time one keeps the next
// ordinal; without runtime and noReset the ordinal is given back.
GizItem* GizItem_CreateFromType(WorldInfo* level, ItemType* type, int32_t noReset, int32_t runtime,
                                const float* position);
// One inactive, invisible template item per type of the table.
void GizItemManager_CreateTypeTemplates(WorldInfo* level, ItemTypeTable* table);
// The level's persistent item with that ordinal (in list order), null when none.
GizItem* GizItem_FindByOrdinal(WorldInfo* level, int32_t ordinal);
// The seconds before a returned item of the type is back.
float GizItem_RespawnTime(const ItemType* type);
// The item's reach from its scene object: radius and centre height of its
// bounding sphere, top = radius above the box's bottom; then the scene
// object's engine object is switched off. Nothing without a scene object.
void GizItem_ComputeBounds(GizItem* item);
