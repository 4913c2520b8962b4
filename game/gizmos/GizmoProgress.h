#pragma once

// The saved state of a level's gizmos: per type one record of typed arrays,
// made by the type's manager, serialised with the game's save.

#include "game/progress/Serialisable.h"

#include <cstdint>

struct WorldInfo;
struct GizmoSys;

enum GizmoProgressKind : uint32_t {
    kProgressBits = 0,
    kProgressBytes = 1,
    kProgressShorts = 2,
    kProgressInts = 3,
    kProgressFloats = 4,
};

class GizmoProgressItem : public Serialisable {
public:
    GizmoProgressItem() = default;
    GizmoProgressItem(const GizmoProgressItem&) = delete;
    GizmoProgressItem& operator=(const GizmoProgressItem&) = delete;
    void Serialise(EdStream* stream) override;
    ~GizmoProgressItem() override;

    void AllocBits(int32_t n);
    void AllocBytes(int32_t n);
    void AllocShorts(int32_t n);
    void AllocInts(int32_t n);
    void AllocFloats(int32_t n);

    void SetBit(int32_t index, int32_t on);
    int32_t GetBit(int32_t index) const;
    void SetByte(int32_t index, uint8_t value);
    uint8_t GetByte(int32_t index) const;
    void SetShort(int32_t index, int16_t value);
    int16_t GetShort(int32_t index) const;
    void SetInt(int32_t index, int32_t value);
    int32_t GetInt(int32_t index) const;
    void SetFloat(int32_t index, float value);
    float GetFloat(int32_t index) const;
    void FillShorts(int16_t value);
    void FillInts(int32_t value);
    void FillFloats(float value);
    void Fill(uint8_t value);
    void SetAll(int32_t on);

    void* data = nullptr;
    uint16_t byteSize = 0;
    uint16_t count = 0;
    uint32_t kind = kProgressBits;

private:
    void Alloc(int32_t n, uint32_t itemKind, int32_t elementSize);
};

class GizmoProgress : public Serialisable {
public:
    explicit GizmoProgress(int32_t itemCount);
    GizmoProgress(const GizmoProgress&) = delete;
    GizmoProgress& operator=(const GizmoProgress&) = delete;
    void Serialise(EdStream* stream) override;
    ~GizmoProgress() override;

    int32_t count = 0;
    GizmoProgressItem** items = nullptr;
};

// One record pointer per registered type (null for types without one).
GizmoProgress** GizmoSys_CreateProgress(WorldInfo* level);
void GizmoSys_SaveProgress(WorldInfo* level, GizmoProgress** records);
// Every manager restores its gizmos from the level's saved record of its type (which may be null).
void GizmoSys_LoadProgress(GizmoSys* gizmoSys, WorldInfo* level, GizmoProgress** saved);
void GizmoSys_FreeProgress(GizmoProgress** records);
void GizmoSys_ResetProgress(WorldInfo* level, GizmoProgress** records);
// A record of that many bit arrays, one bit per gizmo; null for no gizmos.
GizmoProgress* GizmoProgress_CreateBitArrays(int32_t gizmoCount, int32_t arrays);
