#pragma once

// Base of the game's creature-swarm manager: a thing that listens to every
// event and keeps an array of swarm records.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/CSList.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cstdint>

class cVadadazManagerBaseThing : public BaseThing, public IFrameworkEventListener {
public:
    // Allocates capacity zero-filled records of recordBytes each (16-byte
    // aligned); the record type is the game's. It does not register itself.
    cVadadazManagerBaseThing(int32_t capacity, uint32_t recordBytes);
    ~cVadadazManagerBaseThing() override;
    const char* GetName() const override { return "cVadadazManagerBaseThing"; }
    // Events about another container are not the manager's.
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    virtual void ManagerReserved() {}
    virtual void LevelStarted() {}
    virtual void LevelUnloading() {}

    CSListHeaderBase lists[2];
    void* records = nullptr;
    int32_t capacity = 0;
};

