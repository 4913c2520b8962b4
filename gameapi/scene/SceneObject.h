#pragma once

// Scene objects: the placeable level objects that stand for the specials of
// a loaded scene. The level container's manager makes one for every special
// no other object owns when a scene arrives in a scene slot, destroys them
// when the scene leaves, and draws them every frame.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/Placeable.h"
#include "ry2api/ry3d/ryscenelitdraw.h"

#include <cstdint>

class LevelContainer;
class SceneObject;
struct SceneObjectAnim;

// Bits of the scene object's state word (the upper half of the draw record's
// zone word; its low 16 bits hold the cached lighting zone).
constexpr uint32_t kSceneObjectNotOwner = 0x10000;
constexpr uint32_t kSceneObjectVisible = 0x20000;
constexpr uint32_t kSceneObjectDrawn = 0x40000;
constexpr uint32_t kSceneObjectKept = 0x80000;
constexpr uint32_t kSceneObjectTintBits = 0x300000;
constexpr uint32_t kSceneObjectNoZoneTest = RY_INSTANCE_NO_ZONE_TEST;

// Links the special's animated instance into the level's animated-instance list.
struct SceneObjectInstance {
    SceneObjectInstance* next = nullptr;
    SceneObjectInstance* prev = nullptr;
    uint8_t ordered = 0; // set: inserted in order, clear: appended
    uint8_t spare = 0;
    RyGScene* scene = nullptr;
    void* link = nullptr; // the special's link record
    void* tableEntry = nullptr;
    SceneObject* owner = nullptr;
    void* list = nullptr;
    int32_t index = -1;
};

// The owner word of a special: the placeable that drives it, or null. The
// special's 32-bit word holds a number into the owner table, so a word the
// table did not hand out names no owner.
Placeable* SceneObject_GetSpecialOwner(const RyHSpecial* special);
void SceneObject_SetSpecialOwner(const RyHSpecial* special, Placeable* owner);

class SceneObject : public Placeable {
public:
    // Builds the object and binds it to the special (an invalid handle
    // leaves it unbound).
    SceneObject(const EdCreationContext* context, const RyHSpecial& special, uint8_t classIndex);
    // A not-owner copy of the source.
    SceneObject(const EdCreationContext* context, SceneObject* source);
    ~SceneObject() override;

    void GetMatrix(float* out) override;
    void SetMatrix(const float* in) override;
    void SetPosition(const float* position) override;
    void SetMatrixTimed(const float* matrix, float timeStep, float second) override;
    // The owned special's name; else the object's own, or "No_Name".
    const char* GetName() override;
    int IsVisible() override;
    void SetVisible(int visible) override;
    int GetCollision() override;
    void SetCollision(int enabled) override;
    // Stores the layer; an owner also ORs its bits 0 and 2 into the special.
    void SetDisplayFlags(uint8_t flags) override;
    // Destroy event, then the scene-object helper's destroy.
    void DestroySelf() override;
    // An owner of a valid special takes the special's name instead.
    void SetName(const char* text) override;
    float GetRadius() override;
    // The lit draw of the special with the given matrix (the object's own for null).
    virtual void Draw(const float* matrix, uint32_t flags);
    virtual void AfterDraw() {}

    bool IsOwner() const { return (drawn.zoneWord & kSceneObjectNotOwner) == 0; }
    bool HasValidSpecial() const;
    void SetStateBit(uint32_t bit, bool on) { drawn.zoneWord = on ? drawn.zoneWord | bit : drawn.zoneWord & ~bit; }

    // The engine's draw record: the special, alpha, cull margin, last drawn
    // position, cached light and the zone and state word.
    RySceneInstance drawn{};
    float matrix[16];
    SceneObjectInstance* instance = nullptr;
    uint32_t clearedWord = 0;
    // The manager's object list.
    SceneObject* next = nullptr;
    SceneObject* prev = nullptr;
    // The keyframe animation (null when the object has none) and the game's
    // special record that wraps the object (null when none).
    SceneObjectAnim* anim = nullptr;
    void* special = nullptr;
    // The level object's instance byte, which gizmos copy between their objects.
    uint8_t userByte = 0;

protected:
    void ForceFourthColumn();

private:
    void Bind();
};

// The instance byte of a level object; 0 for none.
uint8_t ClassObject_GetUserByte(const SceneObject* object);
void ClassObject_SetUserByte(SceneObject* object, uint8_t value);

// The scene objects of one level container (manager index 0).
class SceneObjectManager : public EdClassManager {
public:
    explicit SceneObjectManager(LevelContainer* container);
    ~SceneObjectManager() override;
    const char* GetName() const override { return "SceneObjectManager"; }
    // Scene added (one object per unowned special), scene removed (the slot's
    // objects destroyed); other events answer 1.
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    // Only a copy: the source object and mode 4.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord*) override { return count; }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    // One object per unowned special of the slot's scene; the number made.
    int32_t AddScene(EdCreationContext* context);
    // Destroys every object whose scene slot is the slot.
    void RemoveScene(int32_t sceneSlot, EdCreationContext* context);
    // Destroys this manager's object that owns the special, so that a level
    // object made for the special later (a physics body's) owns it instead,
    // as when that object came first. False when no object of the list owns it.
    bool ReleaseSpecial(const RyHSpecial* special, EdCreationContext* context);
    // The destroy notice, then the object destroyed under the destroying flag.
    void DestroyAnnounced(SceneObject* object, EdCreationContext* context);
    // The render pass's test: layer enabled, special valid, slot shown, visible
    // (or hidden objects shown).
    static bool IsDrawn(SceneObject* object);
    // Draws every drawable object with flags 4 inside one saved light set.
    void DrawAll();

    void Append(SceneObject* object);
    void Unlink(SceneObject* object);

    LevelContainer* container = nullptr;
    SceneObject* first = nullptr;
    SceneObject* last = nullptr;
    int32_t count = 0;
};

// Hidden objects are drawn too while set.
extern uint8_t gSceneObjectsShowHidden;

// The property reference of "SceneObject": the special handle, visibility,
// collision, radius and whether the special is animated.
enum SceneObjectLocation : uint32_t {
    kSceneObjectSpecial = 0x80000008,
    kSceneObjectVisibleKey = 0x80000009,
    kSceneObjectCollision = 0x8000000A,
    kSceneObjectRadius = 0x8000000B,
    kSceneObjectMesh = 0x8000000C,
    kSceneObjectHasAnimation = 0x8000000E,
};

class EdRefSceneObject : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// The class helper of "SceneObject".
class SceneObjectHelper : public EdPlaceableHelper {
public:
    SceneObjectHelper() : EdPlaceableHelper(kManagerSceneObject) {}
};
SceneObjectHelper* SceneObjectHelper_Get();

// The framework's class number of a helper's class; -1 without one.
int32_t SceneObject_ClassNumber(const EdClassInterface* helper);

// The bounds of a scene object's render instance (its special), in the
// object's own frame; outputs are left as they are for a null object or one
// without a special.
void PlaceableInstance_GetBoundingSphere(const SceneObject* object, float* centre, float* radius);
void PlaceableInstance_GetBoundingBox(const SceneObject* object, float* min, float* max);
