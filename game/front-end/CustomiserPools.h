#pragma once

// The customiser's pools: every material and accessory that some custom or
// collected character type wears, one list per category, each name once.

#include "gameapi/framework/CSList.h"

#include <cstdint>

struct WorldInfo;

// A part of a pool list; the name and the linked name are the pool's copies.
struct CustomiserPart {
    char* name = nullptr;
    int32_t sourceType = 0;
    char* linkedName = nullptr;
    int32_t linkedCategory = -1;
};

class CustomiserResourcesPool {
public:
    virtual ~CustomiserResourcesPool() = default;
    virtual void Build(WorldInfo* world) = 0;
    virtual void Clear() = 0;
    // The list of a category below the pool's list count (not checked).
    virtual CMListBase* GetList(int32_t category) = 0;
    virtual int32_t ListCount() const = 0;

    uint32_t flags = 0; // bit 0: built
};

class CustomiserMaterialsPool : public CustomiserResourcesPool {
public:
    ~CustomiserMaterialsPool() override;
    void Build(WorldInfo* world) override;
    void Clear() override;
    CMListBase* GetList(int32_t category) override { return &lists[category]; }
    int32_t ListCount() const override { return 16; }
    CMListBase lists[16];
};

class CustomiserAccessoriesPool : public CustomiserResourcesPool {
public:
    ~CustomiserAccessoriesPool() override;
    void Build(WorldInfo* world) override;
    void Clear() override;
    CMListBase* GetList(int32_t category) override { return &lists[category]; }
    int32_t ListCount() const override { return 9; }
    CMListBase lists[9];
};

constexpr uint32_t kPoolBuilt = 0x1;

// Whether the part's source type is a custom type or one the player may use.
bool CustomiserPart_IsAvailable(const CustomiserPart* part);
// The entry of a list at a position (null past the end), and the position
// of a name (compared without case after turning slashes), -1 when absent.
CustomiserPart* CustomiserPool_At(CustomiserResourcesPool* pool, int32_t category, int32_t position);
int32_t CustomiserPool_Find(CustomiserResourcesPool* pool, int32_t category, const char* name);
uint32_t CustomiserPool_Count(CustomiserResourcesPool* pool, int32_t category);
// The name of the next available entry after the current one (backwards:
// before it), wrapping; null when none is available.
const char* CustomiserPool_NextAvailable(CustomiserResourcesPool* pool, int32_t category, const char* current,
                                         int32_t backwards);
// The name of a random available entry; null when none.
const char* CustomiserPool_PickRandom(CustomiserResourcesPool* pool, int32_t category);
