#pragma once

// The player-profile manager: one implicit user, so every question has a
// fixed answer.

#include <cstddef>

namespace RyPlayerProfileSystem {

class RyPlayerProfileManager {
public:
    virtual ~RyPlayerProfileManager() = default;
    // Returns the object to the global heap (kept while the engine quits).
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* object);

    virtual bool IsProfileReady() { return true; }
    virtual bool IsProfileChanging() { return false; }
    virtual void OnProfileEvent(int /*event*/) {}
    virtual void Update() {}
};

} // namespace RyPlayerProfileSystem

// The engine's profile manager, null until created.
extern RyPlayerProfileSystem::RyPlayerProfileManager* RyPlayerProfileManagerInstance;
// Makes the manager from the global heap; the pointer stays null without memory.
void RyPlayerProfileManagerCreate();
