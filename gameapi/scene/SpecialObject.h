#pragma once

// The framework's record behind every special: the placed scene objects the
// game shows, moves, fades and animates, and the animation holders that
// drive them.

#include "gameapi/levels/ResourceRef.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/rylist.h"

#include <cstdint>

struct RyAnimData;
class SpecialObject;

constexpr uint32_t SPECIAL_FLAG_2 = 1u << 2;
constexpr uint32_t SPECIAL_OWN_MATRIX = 1u << 7;
constexpr uint32_t SPECIAL_FLAG_12 = 1u << 12;
constexpr uint32_t SPECIAL_FLAG_17 = 1u << 17;
constexpr uint32_t SPECIAL_FLAG_22 = 1u << 22;
constexpr uint32_t ANIM_TIME_SET = 1u << 30;

struct SpecialModel {
    float boundsMin[3];
    float boundsMax[3];
};

struct AnimState {
    float baseMatrix[16];
    float currentTime; // -1.0: not set
    float startTime;
    int32_t frameCount;
    uint8_t clipFlag;
    uint16_t clipIndex; // 0xFFFF none
    uint32_t flags;
};

struct AnimHolderOwner {
    RyList holders; // active holders first
};

struct AnimHolder {
    RyListNode link;
    AnimHolderOwner* owner;
    AnimState* state;
    const RyAnimData* const* clips; // the scene's clip table
    int32_t clipCount;
    SpecialObject* object;
    uint8_t active;
};

// Joint 0 of an animation at a time laid on a base matrix: the joint's pose
// turned by the base's rotation, then moved by its translation; the joint's
// visibility comes back through visibility.
void AnimPose_OnBase(const RyAnimData* clip, float time, const float* base, float* out, float* visibility);

class SpecialObject {
public:
    virtual ~SpecialObject() = default;
    // Places the object (without a holder: its own world matrix).
    virtual void SetMatrixSlot(const float* matrix);
    virtual void GetMatrixSlot(float* out);
    virtual void RefreshSlot(uint32_t flags);

    float matrix[16] = {};
    uint8_t alpha = 255;
    uint8_t displayByte = 0;
    float worldMatrix[16] = {};
    const SpecialModel* model = nullptr;
    float worldCentre[3] = {};
    AnimHolder* holder = nullptr;
    uint32_t flags = 0;
    uint32_t engineObject = 0;
    uint32_t refreshWord = 0;
    RyHSpecial special{}; // the engine special it stands for
};

float ClassObject_GetAlpha(const SpecialObject* object);
void ClassObject_SetAlpha(SpecialObject* object, float value);
uint8_t ClassObject_GetDisplayByte(const SpecialObject* object);
void ClassObject_SetDisplayByte(SpecialObject* object, uint8_t value);
int32_t ClassObject_TestFlag12(const SpecialObject* object);
void ClassObject_SetFlag2(SpecialObject* object, int32_t on);
int32_t ClassObject_GetFlag22(const SpecialObject* object);
void ClassObject_SetFlag22(SpecialObject* object, int32_t on);
void ClassObject_SetMatrix(SpecialObject* object, const float* matrix);
void ClassObject_GetMatrix(const SpecialObject* object, float* out);
void ClassObject_SetWorldMatrix(SpecialObject* object, const float* matrix);
void ClassObject_SetRefreshWord(SpecialObject* object, uint32_t value);

struct ObjectGroupMember {
    ObjectGroupMember* next;
    SpecialObject* object;
};
struct ObjectGroup {
    uint8_t flag22;
    ObjectGroupMember* members;
};
void ObjectGroup_SetFlag22(ObjectGroup* group, int32_t on);

// Bounds of the object's engine special; nothing (or 0) without one.
void PlaceableInstance_GetBoundingSphere(const SpecialObject* object, float* centre, float* radius);
void PlaceableInstance_GetBoundingBox(const SpecialObject* object, float* min, float* max);
float PlaceableInstance_GetRadius(const SpecialObject* object);
RySpecial* PlaceableInstance_GetSpecial(const SpecialObject* object);

void AnimHolder_SetActive(AnimHolder* holder, int32_t active);
void AnimHolder_GotoTime(AnimHolder* holder, float time);
void AnimHolder_GetMatrixAtTime(AnimHolder* holder, float time, float* out, const float* offset, int32_t applyOffset,
                                int32_t keepOffsetRotation);
int32_t AnimHolder_GetFrameCount(const AnimHolder* holder);

// A thing drawn from a character model: its model handle and the
// sub-instance of the model it uses (-1 the model itself).
struct ModelThing {
    ResourceRef model;
    int32_t subInstance = -1;
};
// The model instance of the thing's model handle (a character model), or
// the sub-instance its index chooses when the model's chain has one; null
// for a handle of another type.
void* Thing_GetModelInstance(const ModelThing* thing);
