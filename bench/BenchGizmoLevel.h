#pragma once

// A gizmo system of its own type registry for one benchmark run, over its
// own permanent and level arenas. The registry, the world hooks and every
// hook table a benchmark holds in a Saved come back as they were when it goes.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchgizmo {

// A global put back when this goes.
template <typename T>
class Saved {
public:
    explicit Saved(T& global) : global_(global), saved_(global) {}
    ~Saved() { global_ = saved_; }
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

private:
    T& global_;
    T saved_;
};

class GizmoLevel {
public:
    GizmoLevel() = default;
    ~GizmoLevel() { Destroy(); }
    GizmoLevel(const GizmoLevel&) = delete;
    GizmoLevel& operator=(const GizmoLevel&) = delete;

    // The table's types in a fresh registry, over a permanent arena of that size.
    void Register(const GizmoTypeTableRow* table, size_t permBytes)
    {
        gGizmoTypes = nullptr;
        perm_.assign(permBytes, 0);
        cursor_ = perm_.data();
        end_ = perm_.data() + perm_.size();
        RegisterGizmoTypes(&cursor_, &end_, table, 256);
        current_ = this;
    }
    // The level's gizmo system, its buffer a 64 KiB arena.
    void Create()
    {
        world.level = &record_;
        levelArena_.assign(1 << 16, 0);
        world.bufferCursor = levelArena_.data();
        world.bufferEnd = levelArena_.data() + levelArena_.size();
        sys = CreateGizmoSys(&world, &cursor_, &end_);
        world.gizmoSys = sys;
    }
    // Before the hook tables come back, since the system's teardown may call them.
    void Destroy()
    {
        if (sys)
            GizmoSys_Destroy(sys);
        sys = nullptr;
        if (current_ == this)
            current_ = nullptr;
    }
    GizmoManager* Manager(int32_t type) { return GizmoSys_GetManager(sys, type); }

    WorldInfo world;
    GizmoSys* sys = nullptr;

private:
    Saved<GizmoTypeRegistry*> types_{gGizmoTypes};
    std::vector<uint8_t> perm_, levelArena_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    LevelRecord record_;
    static inline GizmoLevel* current_ = nullptr;
};

} // namespace benchgizmo
