#pragma once

// The editor classes of the AI's areas, locators, locator links, locator
// sets and creature spawners: their helpers and keyed property references.

#include "gameapi/ai/AIData.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdRef.h"

#include <cstdint>

// ---- areas -----------------------------------------------------------------

enum AIAreaKey : uint32_t {
    kAreaName = 0x80000001,
    kAreaPosition = 0x80000002,
    kAreaSize = 0x80000003,
    kAreaAngle = 0x80000004,
    kAreaHeight = 0x80000005,
    kAreaRadius = 0x80000006,
    kAreaUnused = 0x80000007,
    kAreaRotation = 0x80000008,
    kAreaScale = 0x80000009,
};

class EdRefAIConvexArea : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    // Name, position, size, heading from degrees or from a rotation row,
    // height, radius, and the size scaled by a matrix; other keys do nothing.
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// atan2(x, -z) in 65536 units per turn (0 or 0x8000 when -z is 0).
uint16_t AIArea_HeadingFromRow(float x, float z);

class AIConvexAreaHelper : public EdClassInterface {
public:
    // An area in the AI data of the context's scene slot; null without one.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AIConvexAreaHelper* AIConvexAreaHelper_Get();

// ---- locators and links ------------------------------------------------------

enum AILocatorKey : uint32_t {
    kLocatorName = 0x80000001,
    kLocatorPosition = 0x80000002,
    kLocatorScale = 0x80000003,
    kLocatorRotation = 0x80000004,
    // One bit per set of the manager's list (the first 64) that holds it.
    kLocatorSets = 0x8000000A,
};

// The 64-bit membership of the locator in its manager's first 64 sets.
uint64_t AIConvexLocator_GetSetMask(AIConvexLocator* locator);
// Joins the sets whose bit is set and leaves the others (the first 64).
void AIConvexLocator_SetSetMask(AIConvexLocator* locator, uint64_t mask);

// A locator's facing from the first row of its rotation: atan2(-m02, m00) in
// 65536 units a turn (0 or 0x8000 when m02 is 0).
int32_t AILocator_HeadingFromRow(float m00, float m02);

class EdRefAIConvexLocator : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class AIConvexLocatorHelper : public EdClassInterface {
public:
    // The manager's locator of that name (exactly; null matches only an
    // unnamed one) made with the same position and sizes, or flagged 0x40:
    // it now stands for the linked object. Same-named locators that differ
    // are destroyed; without a match a new auto-created locator is made,
    // set on the cell under it.
    AIConvexLocator* CreateLocator(AIManager* manager, const float* position, float s1, float s2, uint32_t flags,
                                   const char* name, PlaceableBase* linkedObject);
    // The locators of every slot's AI manager, slot by slot.
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Destroys every link naming the locator (each with its destroy event),
    // takes the locator out of its slot's list, then deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AIConvexLocatorHelper* AIConvexLocatorHelper_Get();

enum AILinkKey : uint32_t {
    kLinkRootLocator = 0x80000001,
    kLinkDestinationLocator = 0x80000002,
    kLinkPosition = 0x80000003,
    kLinkName = 0x80000004,
    kLinkShortestXZ = 0x80000005,
    kLinkFromSaveId = 0x80000006,
    kLinkToSaveId = 0x80000007,
    kLinkEdgeGroup = 0x80000008,
};

class EdRefAIConvexLocatorLink : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    // The locators by their index in the slot's locator list, the name, the
    // edge group and the position.
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class AIConvexLocatorLinkHelper : public EdClassInterface {
public:
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    // Unlinks it from its slot's link list (when listed) and deletes it.
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AIConvexLocatorLinkHelper* AIConvexLocatorLinkHelper_Get();

// The position of a locator in its slot's locator list, -1 when absent.
int32_t AI_LocatorIndex(AIManager* data, const AIConvexLocator* locator);

// ---- spawners ----------------------------------------------------------------

enum AICreatureKey : uint32_t {
    kCreaturePosition = 0x80000001,
    kCreatureRotation = 0x80000002,
    kCreatureAngle = 0x80000003,
    kCreatureName = 0x80000004,
    kCreatureScriptName = 0x80000005,
    kCreatureAIType = 0x80000006,
    kCreatureLocator = 0x80000007,
    kCreatureRespawnLocator = 0x80000008,
    kCreatureCount = 0x8000000B,
    kCreaturesPerRow = 0x8000000C,
    kCreatureAssignedSet = 0x8000000D,
    kCreatureActivateDifficulty = 0x8000000E,
    kCreatureLocatorSet = 0x8000000F,
    kCreatureAITypeName = 0x80000010,
};

// The game's character names and AI types, installed by the game because the
// framework never links it; each may be absent.
struct AICreatureNameHooks {
    const char* (*characterName)(int32_t characterId) = nullptr;
    int32_t (*nameToAIType)(const char* name) = nullptr;
    int32_t (*aiTypeToCharacter)(int32_t aiType) = nullptr;
    int32_t (*nameToCharacter)(const char* name) = nullptr;
};
extern AICreatureNameHooks gAICreatureNameHooks;

// The spawner's accessor fields. Without its slot's AI data nothing is read;
// a locator or set not in the slot's lists reads -1, a character without the
// name hook "NO CHARACTER".
class EdRefAIConvexCreature : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class AIConvexCreatureHelper : public EdClassInterface {
public:
    // The spawners of every slot's AI manager, slot by slot.
    void* NextObject(void* current, void* argument) override;
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AIConvexCreatureHelper* AIConvexCreatureHelper_Get();

// ---- locator sets ------------------------------------------------------------

class AILocatorSetHelper : public EdClassInterface {
public:
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AILocatorSetHelper* AILocatorSetHelper_Get();

// The references of a locator set (the argument).
class AILocatorRefHelper : public EdClassInterface {
public:
    int32_t CountObjects(void* argument) override;
    // The reference after the given one, found by searching the set's list.
    void* NextObject(void* current, void* argument) override;
    // A reference in the set being read.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
};
AILocatorRefHelper* AILocatorRefHelper_Get();
