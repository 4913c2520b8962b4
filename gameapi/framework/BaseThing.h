#pragma once

// The root of every framework thing: visited once per frame in the process
// and render passes, and told about events aimed at its level container.

#include "gameapi/framework/CSList.h"

#include <cstdint>

class LevelContainer;
struct FrameworkEventData;
struct ThingProcessData;
struct ThingRenderData;

// Thing flag bits.
constexpr uint32_t kThingRunsUnderPages = 1u << 0;
constexpr uint32_t kThingNoProcess = 1u << 1;
constexpr uint32_t kThingNoRender = 1u << 2;

class BaseThing : public CSListLink<BaseThing> {
public:
    BaseThing() = default;
    BaseThing(const BaseThing&) = delete;
    BaseThing& operator=(const BaseThing&) = delete;
    virtual ~BaseThing() = default;
    virtual const char* GetName() const = 0;
    virtual int32_t HandleThingEvent(uint32_t type, FrameworkEventData* event);
    // The registration's first word is the id the thing was registered under.
    virtual void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter);
    virtual void Render(ThingRenderData* data, const int32_t* registration, int32_t parameter);

    LevelContainer* owner = nullptr;
    // A new thing takes part in nothing until its container enables it.
    uint32_t thingFlags = kThingNoProcess | kThingNoRender;
};

class FrameworkThingBase : public BaseThing {
public:
    const char* GetName() const override { return "FrameworkThing"; }
};
