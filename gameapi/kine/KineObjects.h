#pragma once

// Level objects backed by the physics library: entity, rigid and water
// objects (a scene object that owns one body), controller objects (a rig of
// bodies moved together), their class helpers and the level container's
// physics class manager, which loads a scene slot's physics file, steps the
// physics scene and writes moved bodies back into their objects.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/scene/SceneObject.h"

#include <cstdint>

class Controller;
class Entity;
class PhysicsEffects;
class RigidBody;
struct KineScene;
struct KineSceneFile;

// Pause and resume of a container's physics.
constexpr uint32_t kEventPhysicsPause = 0x801D;
constexpr uint32_t kEventPhysicsResume = 0x801E;

// Body flags the objects read (the library's names are about its solver).
constexpr uint8_t kBodyKinematic = 0x20;
constexpr uint8_t kBodyKeepRotation = 0x40;

// The longest step the level objects hand to the physics (1/15 s).
constexpr float kKineMaxStep = 0.0666667f;
constexpr float kKineMaxDriveStep = 0.06666667f;

class KineManager;

class EntityObject : public SceneObject {
public:
    EntityObject(const EdCreationContext* context, const RyHSpecial& special, uint8_t classIndex);
    // A copy of the source with a clone of its body.
    EntityObject(const EdCreationContext* context, EntityObject* source);
    // Takes the body out of its physics scene and deletes it, unless a
    // controller owns it.
    ~EntityObject() override;

    void SetMatrix(const float* in) override;
    void SetMatrixTimed(const float* matrix, float timeStep, float second) override;
    void SetVisible(int visible) override;
    int GetCollision() override;
    void SetCollision(int enabled) override;
    void DestroySelf() override;
    // Pushes an orthonormal copy of the matrix into the body.
    virtual void PushToBody(float timeStep);
    // Takes the body's transform, keeping the object's scale.
    virtual void PullFromBody(int force);
    void SyncFromBody(int force) { PullFromBody(force); }

    // Stores the body, names the object after it and shows it (the body
    // enters the physics scene).
    void AttachBody(Entity* body);
    // The physics scene of the slot's physics manager; null above slot 119
    // or without a container, manager or scene.
    KineScene* SlotPhysicsScene();

    Entity* body = nullptr;
    // The body template's name, kept by the object: a body's own name points
    // into the physics file it came from, which can go before the body does.
    const char* templateName = nullptr;
    char templateText[32] = {};
    int32_t bookIndex = -1;
    int32_t bookWords[2] = {-1, -1};
    float bookScales[2] = {1.0f, 1.0f};
    float bookScale = 1.0f;
    uint32_t bookFlags = 0;
    uint32_t keepInScene = 0;
    // The physics manager's rigid or water list, and the manager whose list
    // holds the object (a clone's scene slot need not name that manager).
    EntityObject* nextEntity = nullptr;
    EntityObject* prevEntity = nullptr;
    KineManager* listManager = nullptr;

protected:
    void PushMatrix(const float* m);
};

class RigidObject : public EntityObject {
public:
    using EntityObject::EntityObject;
    void SetMatrixTimed(const float* matrix, float timeStep, float second) override;
    // Free copies only, through the rigid helper.
    void DestroySelf() override;
    // Drives a kinematic body towards the object over the step.
    void PushToBody(float timeStep) override;
    void SyncBody(float timeStep) { PushToBody(timeStep); }

    // 0 static, 1 dynamic, 2 kinematic; other values change nothing.
    void SetMotionType(int32_t type);
    RigidBody* Body() const;
};

class WaterObject : public EntityObject {
public:
    using EntityObject::EntityObject;
    void DestroySelf() override;
};

class ControllerObject : public Placeable {
public:
    ControllerObject(const EdCreationContext* context, Controller* controller, uint8_t classIndex);
    // Takes the controller out of the slot's physics scene and deletes it.
    ~ControllerObject() override;
    void GetMatrix(float* out) override;
    // Moves every body of the controller so that the rig ends at the matrix.
    void SetMatrix(const float* in) override;
    int IsVisible() override { return visible; }
    void SetVisible(int v) override { visible = uint8_t(v); }
    float GetRadius() override { return 1.0f; }

    Controller* controller = nullptr;
    const char* controllerName = nullptr;
    char nameText[32] = {};
    int32_t word = -1;
    uint8_t visible = 1;
    ControllerObject* next = nullptr;
    ControllerObject* prev = nullptr;
};

// A list of physics objects through their own links (Links names them).
template <typename T, typename Links>
struct KineObjectList {
    T* first = nullptr;
    T* last = nullptr;
    int32_t count = 0;
    void Append(T* o)
    {
        Links::Next(o) = nullptr;
        Links::Prev(o) = last;
        (last ? Links::Next(last) : first) = o;
        last = o;
        ++count;
    }
    bool Holds(const T* o) const
    {
        for (T* p = first; p; p = Links::Next(p))
            if (p == o)
                return true;
        return false;
    }
    // False for an object the list does not hold.
    bool Unlink(T* o)
    {
        if (!o || !Holds(o))
            return false;
        (Links::Prev(o) ? Links::Next(Links::Prev(o)) : first) = Links::Next(o);
        (Links::Next(o) ? Links::Prev(Links::Next(o)) : last) = Links::Prev(o);
        Links::Next(o) = Links::Prev(o) = nullptr;
        --count;
        return true;
    }
};

struct EntityObjectLinks {
    static EntityObject*& Next(EntityObject* o) { return o->nextEntity; }
    static EntityObject*& Prev(EntityObject* o) { return o->prevEntity; }
};

struct ControllerObjectLinks {
    static ControllerObject*& Next(ControllerObject* o) { return o->next; }
    static ControllerObject*& Prev(ControllerObject* o) { return o->prev; }
};

class KineManager : public EdClassManager {
public:
    KineManager(LevelContainer* container, int32_t noPhysics);
    ~KineManager() override;
    const char* GetName() const override { return "KineManager"; }
    int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event) override;
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter) override;
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override { return nullptr; }
    void DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) override {}
    int32_t CountObjects(EdClassRecord*) override { return 0; }
    int32_t ClassCount() override { return 3; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord*, void*) override { return nullptr; }

    // Loads the slot's physics file and makes its level objects.
    void LoadScenePhysics(EdCreationContext* context, const char* fileName);
    // Destroys the slot's objects and pairs (every slot for -1) and frees its file.
    void RemoveScenePhysics(int32_t sceneSlot, EdCreationContext* context);
    // Lists a rigid or water object by its class.
    void AddObject(EntityObject* object);
    // One frame: steps the scene and writes moved bodies back.
    void Step(float frameTime, int32_t gamePaused);

    LevelContainer* container = nullptr;
    uint8_t paused = 0;
    KineScene* scene = nullptr;
    float farValue = 10000.0f;
    Entity* navigationBody = nullptr;
    KineObjectList<ControllerObject, ControllerObjectLinks> controllers;
    KineObjectList<EntityObject, EntityObjectLinks> rigids;
    KineObjectList<EntityObject, EntityObjectLinks> waters;
};

// The physics manager of a scene slot's level container; null above slot
// 119 or without one.
KineManager* KineManager_ForSlot(int32_t sceneSlot);
// The loaded physics file of a scene slot (the scene's physics-file word).
KineSceneFile* KineSlot_GetPhysicsFile(int32_t sceneSlot);
void KineSlot_SetPhysicsFile(int32_t sceneSlot, KineSceneFile* file);

// The contact-sound listener the physics manager feeds (null until made).
PhysicsEffects* PhysicsContactSound_Instance();

// Rigid creation parameters.
struct RigidCreateParams {
    uint32_t first = 0;
    Entity* body = nullptr;
    const RyHSpecial* special = nullptr;
    char name[32] = {};
    RyGScene* scene = nullptr;
};

// Water creation parameters: two words, then the name.
struct WaterCreateParams {
    uint32_t words[2] = {};
    char name[32] = {};
};

// The helpers' creation mode that copies the object given as parameters.
constexpr uint32_t kKineCopyMode = 4;

class RigidObjectHelper : public EdPlaceableHelper {
public:
    RigidObjectHelper() : EdPlaceableHelper(kManagerKine) {}
    // Mode 0: by body name from the slots' physics files, or from a body in
    // hand; other modes: a copy of the object given as parameters.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // The object's template block: three zero words, the template name in 32
    // bytes and a zero word (48 bytes); 0 without a template name.
    int32_t WriteAppData(void* object, void* out, int32_t size);
    // With the flag, the body's geometry draws itself at the body's matrix.
    void DrawObject(void* object, int32_t flag);
    uint16_t layer = 0;
};

class WaterObjectHelper : public EdPlaceableHelper {
public:
    WaterObjectHelper() : EdPlaceableHelper(kManagerKine) {}
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // Two zero words and the template name in 32 bytes (40 bytes); 0 without one.
    int32_t WriteAppData(void* object, void* out, int32_t size);
    // Visible objects (all of them while hidden ones are shown) draw themselves.
    void DrawObject(void* object);
    uint16_t layer = 0;
};

class ControllerObjectHelper : public EdPlaceableHelper {
public:
    ControllerObjectHelper() : EdPlaceableHelper(kManagerKine) {}
    // Mode 4 with a source object: a copy; otherwise the parameters are the
    // controller's name.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    // The controller's name in 32 bytes; 0 without one.
    int32_t WriteAppData(void* object, void* out, int32_t size);
    // The object after the previous one in the manager's controller list
    // (the first for null); null at the end.
    void* NextManagedObject(KineManager* manager, void* previous);
    // Visible objects (all of them while hidden ones are shown) draw their rig.
    void DrawObject(void* object);
};

RigidObjectHelper* RigidObjectHelper_Get();
WaterObjectHelper* WaterObjectHelper_Get();
ControllerObjectHelper* ControllerObjectHelper_Get();

// Makes a kinematic mechanism body at the identity (kind 0 spinner base,
// 1 spinner arm, 9 lever base) and puts it into the collision world; -1 as
// a pointer when there is no such body. The matrix is reset to identity.
Entity* RigidObject_CreateNamedBody(float* matrix, int32_t kind);
// The physics body of the scene's instance: the body of the level object that
// owns the special with that instance index (the slot's physics file made it
// for the special of its name); null when none. Instance indices are the
// scene's own, so the scene is named too.
Entity* PhysicsScene_FindBodyByInstance(RyGScene* scene, int32_t instance);
// The physics level object that owns the special, or null.
EntityObject* EntityObject_OfSpecial(const RyHSpecial* special);
inline Entity* const kNoNamedBody = reinterpret_cast<Entity*>(intptr_t(-1));

// Keys of the "Rigid" class.
enum RigidObjectKey : uint32_t {
    kRigidSpecial = 0x80000001,
    kRigidMass = 0x80000002,
    kRigidBaseName = 0x80000004,
    kRigidLinVel = 0x80000005,
    kRigidLayer = 0x80000006,
    kRigidMotionType = 0x80000007,
    kRigidVisible = 0x80000008,
    kRigidAlpha = 0x80000009,
    kRigidDynamicState = 0x8000000A,
};

class EdRefRigidObject : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

class EdRefControllerObject : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void*, int32_t, const void*, int32_t) override { return 0; }
};

// The follow factors a dynamic state block is applied with.
struct KineFollowFactors {
    float position = 0.4f;
    float rotation = 0.4f;
    float linearVelocity = 1.0f;
    float angularVelocity = 1.0f;
};
extern KineFollowFactors gKineFollowFactors;

// The dynamic state block: position, orientation x, y, z (w implied, not
// negative), linear and angular velocity.
struct KineDynamicState {
    float position[3];
    float orientation[3];
    float linearVelocity[3];
    float angularVelocity[3];
};
// Applies the block to a moving body that is in a physics scene.
void RigidObject_ApplyDynamicState(RigidObject* object, const KineDynamicState& state);
