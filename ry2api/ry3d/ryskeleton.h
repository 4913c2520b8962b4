#pragma once

// Skeletons and their evaluation: a decoded pose turned into one matrix per
// joint (row vectors, translation in row 3, parents before children), on the
// general path (Euler or quaternion rotations, scale and the joint options)
// or the quaternion hierarchy path; and the rotation matrix of three 16-bit
// angles.

#include "ry2api/ry3d/ryanimdata.h"

#include <cstdint>

constexpr uint8_t RY_JOINT_PIVOT = 0x08;
constexpr uint8_t RY_JOINT_NOT_ANIMATED = 0x40;
constexpr uint8_t RY_JOINT_NO_PARENT = 255;

// Pose mask bits read by the matrix builders beyond the channel bits.
constexpr uint8_t RY_POSE_REMOVE_PARENT_SCALE = 0x10;
constexpr uint8_t RY_POSE_BIND_RELATIVE = 0x20;
constexpr uint8_t RY_POSE_ROOT_RESETS_SCALE = 0x40;

struct RyJointDef {
    float bind[16];
    float pivot[3];
    uint32_t word;
    uint8_t parent; // 255 = none; a parent comes before its children
    uint8_t flags;
    uint8_t spare[2];
};

struct RySkeleton {
    int32_t jointCount;
    RyJointDef* joints;
    int32_t mapSize;
    uint8_t* jointMap; // joint id -> joint index, 255 = none
};

// (joint matrix, callbackArg2, root motion, root motion, callbackArg1, 0).
using RyAnimRootCallback = void (*)(float* matrix, void* arg2, float* rootMotion, float* rootMotion2, void* arg1,
                                    void* zero);
// (joint matrix, hook value, extra: 0 or the joint's world quaternion).
using RyAnimJointHook = void (*)(float* matrix, uint32_t value, const float* extra);

// Hooks for the next evaluation only: values (null-terminated, non-zero) and
// the parallel joint ids. Cleared when the evaluation ends.
void RyAnimSetJointHooks(RyAnimJointHook hook, const uint32_t* values, const uint8_t* ids);

// The pose used when a null pose is passed.
RyAnimPose* RyAnimDefaultPose();

// Accumulated scale per joint index; entry 255 stands for a missing parent.
extern float RyJointScaleTable[256][3];

void RySkeletonEvalPose(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton, float* out,
                        RyAnimRootCallback rootCallback, void* callbackArg1, void* callbackArg2, const uint8_t* enable);
void RySkeletonEvalMatrices(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton, float* out,
                            RyAnimRootCallback rootCallback, void* callbackArg1, void* callbackArg2,
                            const uint8_t* enable);
void RySkeletonEvalQuat(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton, float* out,
                        RyAnimRootCallback rootCallback, void* callbackArg1, void* callbackArg2, const uint8_t* enable);

// The scene samplers' names for the two paths.
inline void RyAnimBuildJointMatrices(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton, float* out,
                                     RyAnimRootCallback rootCallback, void* arg1, void* arg2, const uint8_t* enable)
{
    RySkeletonEvalMatrices(root, pose, skeleton, out, rootCallback, arg1, arg2, enable);
}
inline void RyAnimBuildJointMatricesQuat(const float* root, const RyAnimPose* pose, const RySkeleton* skeleton,
                                         float* out, RyAnimRootCallback rootCallback, void* arg1, void* arg2,
                                         const uint8_t* enable)
{
    RySkeletonEvalQuat(root, pose, skeleton, out, rootCallback, arg1, arg2, enable);
}

// Rotation about X, then Y, then Z by 16-bit angles (low 16 bits count).
void RyMtxRotateXYZ16(float* out, int32_t ax, int32_t ay, int32_t az);
void RyMatrixFromAngles(float* out, int32_t ax, int32_t ay, int32_t az);

// Negates (0,2), (1,2), (2,0), (2,1), (2,3) and (3,2): the Z-mirrored form.
void RyMtxFlipZ(float* m);
// Radians to a 16-bit angle, truncated toward zero; a value outside the
// 32-bit range wraps by whole turns, NaN gives 0.
int32_t RyRadiansToAngle16(float radians);
