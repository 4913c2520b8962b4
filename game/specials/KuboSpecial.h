#pragma once

// Specials: the game's handle on one named level object (a scene, rigid or
// water object) that gameplay code shows, hides, moves, animates or pushes,
// with the object's start state kept for restarts and saves, and the
// per-owner list of them. Instances are run-time copies of a template, one
// per owning gizmo, shared by use count.

#include "gameapi/framework/CSList.h"

#include <cstdint>

class SceneObject;
class ControllerObject;
class RigidBody;
struct SceneObjectAnim;
class KuboSpecial;
class KuboSpecialProgress;

// Special flags.
constexpr uint32_t kSpecialWakeOnEnable = 0x1;
constexpr uint32_t kSpecialSaveMatrix = 0x2;
constexpr uint32_t kSpecialStartVisible = 0x8;
constexpr uint32_t kSpecialStartEnabled = 0x10;
constexpr uint32_t kSpecialStartPlaying = 0x40;
constexpr uint32_t kSpecialStartLeadIn = 0x80;
constexpr uint32_t kSpecialStartLooping = 0x100;
constexpr uint32_t kSpecialRigid = 0x200;
constexpr uint32_t kSpecialAnimated = 0x400;

// Script flag word bits.
constexpr uint16_t kSpecialSuperHeavy = 0x1;
constexpr uint16_t kSpecialImpact = 0x2;

// The clone flag the framework stores in a special's copies.
constexpr uint32_t kSpecialCloneFlag = 0x10000000;

struct SpecialSystem {
    int32_t systemId = -1;
    CSListHeader<KuboSpecial> specials;
    void* owner = nullptr;
    uint16_t useCounter = 1;
    uint8_t ownerKind = 0; // 0 level world, 1 level container
    uint32_t partSetId = 0;
};

class KuboSpecial : public CSListLink<KuboSpecial> {
public:
    explicit KuboSpecial(SceneObject* object);
    virtual ~KuboSpecial();

    void SetVisible(int32_t on);
    void SetPartsVisible(int32_t on);
    // One static buffer shared by every special: valid until the next call.
    const float* GetMatrix();
    void SetMatrix(const float* matrix);
    const float* GetPosition();
    void SetPosition(const float* position);
    void GetMatrixAtTime(float time, float* out, int32_t relative, int32_t keepRotation, int32_t useStart);

    float GetAnimTime();
    void SetAnimTime(float time);
    void GotoAnimTime(float time);
    float GetAnimFrameCount();
    float GetAnimSpeed();
    void SetAnimSpeed(float speed);
    float GetAnimBaseSpeed();
    int32_t GetAnimDirection();
    void SetAnimFlag24(int32_t on);
    int32_t IsAnimFlag24();
    void SetAnimFlag26(int32_t on);
    void SetAnimFlag27(int32_t on);
    int32_t IsAnimFlag27();
    void SetAnimFlag29(int32_t on);
    void AdvanceAnim();
    // Whether the engine special's animation runs (is advanced every frame);
    // 0 without an animation. Setting it passes the switch on (0 stops it).
    int32_t IsAnimRunning() const;
    void SetAnimRunning(int32_t on);

    // The body, or -1 (as a pointer) when not rigid or without one.
    RigidBody* GetEngineObject();
    int32_t EnableObject(int32_t on);
    void UpdateEngineObject();
    int32_t IsInPhysicsScene();
    void SetSimulated(int32_t on);
    void SetKeepBody(uint32_t word);
    uint32_t GetKeepBody();
    // The names the animation sets and the support code give the keep-body store.
    void SetEngineField176(uint32_t word) { SetKeepBody(word); }
    void SetEngineValue(uint32_t word) { SetKeepBody(word); }
    void AddForce(const float* force);
    void AddForceAtPoint(const float* force, const float* point);
    // The other name of the same push.
    void ApplyForceAt(const float* force, const float* point) { AddForceAtPoint(force, point); }
    void SetLinearVelocity(const float* velocity);
    // Four words out: x, y, z and w.
    void GetLinearVelocity(float* out);
    void SetAngularVelocity(const float* velocity);
    void GetAngularVelocity(float* out);
    void AddVelocity(const float* velocity);
    void AddAngularVelocity(const float* velocity);
    void SetCollision(int32_t on);
    // 1 gives the engine object's collision to the script; 0 hands it back
    // and restores the object's own setting. Nothing without an engine object.
    void SetCollisionOverride(int32_t value);
    // The script-collision value (0 without an engine object), and whether the
    // engine object's collision is on (on without one).
    int32_t GetCollisionOverride() const;
    int32_t IsCollisionOn() const;

    uint32_t QueryState(uint32_t query);
    void Restore(KuboSpecialProgress* record);
    void ReleaseParts();
    void ReleaseInstance();
    void* GetOwnerSfxTable();

    // What the special's records read.
    SceneObjectAnim* Anim() const;
    bool IsRigid() const { return (flags & kSpecialRigid) != 0; }
    bool IsAnimated() const { return (flags & kSpecialAnimated) != 0; }
    RigidBody* Body() const;
    // Rigid, with a state block and the off bit clear.
    bool BodyEnabled() const;
    bool IsInstanceObject() const;
    ControllerObject* PartController() const;
    float GetAlpha() const;
    void SetAlpha(float alpha);
    const char* Name() const;

    SceneObject* object = nullptr;
    SpecialSystem* system = nullptr;
    uintptr_t ownerId = 0;
    KuboSpecial* templateSpecial = nullptr;
    uint32_t flags = 0;
    uint16_t useNumber = 0;
    uint16_t useCount = 0;
    float startAnimTime = 0.0f;
    float startAnimSpeed = 0.0f;
    float startAlpha = 1.0f;
    float startMatrix[16];
    // Script state: the flag word (kSpecialSuperHeavy, kSpecialImpact), the on
    // bit, and the collision the script holds with the object's own before it.
    uint16_t scriptFlags = 0;
    uint8_t on = 1;
    int32_t collisionOverride = 0;
    int32_t ownCollision = 1;
};

// Neighbours the specials reach through the game's installed hooks; a null
// hook answers as the neighbour being absent.
struct SpecialHooks {
    // Multi-part objects: the part-set show and hide of a controller's part list.
    void (*showPartSet)(ControllerObject* controller, uint32_t partSetId, int32_t on) = nullptr;
};
extern SpecialHooks gSpecialHooks;

// Destroys a level object a special let go of through its class; a scene object
// that no level's scene-object manager holds (a copy made outside a level) has no
// class to free it and is deleted.
void KuboSpecial_DestroyObject(SceneObject* object);

void SpecialSystem_Init(SpecialSystem* system);
// The framework's class numbers of the three special classes; the game
// sets them when it registers the classes.
extern int32_t gSpecialRigidClass, gSpecialWaterClass, gSpecialSceneClass;
int32_t SpecialSystem_IsSpecialClass(int32_t classId);
KuboSpecial* SpecialSystem_CreateSpecial(SpecialSystem* system, SceneObject* object, int32_t classId);
// The handler of a framework create event's creation data: four words, the
// first 2 and the system in the fourth make a special; others make none.
KuboSpecial* SpecialSystem_OnObjectCreated(SceneObject* object, int32_t classId, const uintptr_t* creation,
                                           int32_t words);
KuboSpecial* SpecialSystem_FindSpecial(SpecialSystem* system, const char* name, int32_t skipInstances);
// The other name of the same look-up.
inline KuboSpecial* SpecialSystem_FindByName(SpecialSystem* system, const char* name, int32_t skipInstances)
{
    return SpecialSystem_FindSpecial(system, name, skipInstances);
}
KuboSpecial* SpecialSystem_FindByObject(SpecialSystem* system, SceneObject* object);
KuboSpecial* SpecialSystem_FindByBody(SpecialSystem* system, const RigidBody* body);
KuboSpecial* SpecialSystem_FindInstance(SpecialSystem* system, KuboSpecial* templateSpecial, uintptr_t ownerId);
KuboSpecial* SpecialSystem_FindInstanceByName(SpecialSystem* system, const char* templateName, uintptr_t ownerId);
KuboSpecial* SpecialSystem_GetInstance(SpecialSystem* system, KuboSpecial* templateSpecial, const float* matrix,
                                       uintptr_t ownerId);
// A multi-part template's whole part set instanced for the owner: a new
// controller made from the template's, a special for each of its parts (the
// template's matching part its template); the part special standing for the
// template part, shown, or null (the new set shown by its part-set id).
KuboSpecial* SpecialSystem_InstanceParts(SpecialSystem* system, KuboSpecial* templatePart, const float* matrix,
                                         uintptr_t ownerId);
KuboSpecial* KuboSpecial_Clone(KuboSpecial* templateSpecial, SpecialSystem* system, int32_t systemId,
                               const float* matrix);
// Gives the object its name without trailing digits followed by the
// game-wide counter, which then counts on.
void KuboSpecial_RenameUnique(SceneObject* object);
extern uint32_t gSpecialRenameCounter;
void SpecialSystem_DeleteAll(SpecialSystem* system);
void* SpecialSystem_GetSpecialSfxTable(SpecialSystem* system);
void SpecialSystem_RefreshFlaggedLayers(SpecialSystem* system);
// The play frame's step: the current world's specials whose layers the game
// flags follow them (nothing without a world).
void Specials_Step();
// The special pointer a level object keeps.
KuboSpecial* KuboSpecial_OfObject(SceneObject* object);
void KuboSpecial_SetAnimFraction(KuboSpecial* special, float fraction);
