#pragma once

// The level container's managers of the effect holders: they make, list and
// destroy "PartsHolder" and "ParticlesHolder" objects and run them each frame.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/effects/objects/EffectHolders.h"
#include "gameapi/framework/CSList.h"

class LevelContainer;

class PartsManager : public EdClassManager {
public:
    explicit PartsManager(LevelContainer* owner) : container(owner) {}
    ~PartsManager() override;
    const char* GetName() const override { return "PartsManager"; }
    // Pass 19, not paused: each active holder with a definition and a rate
    // emits the parts due in the frame.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    // Kind 4 with a source holder copies it; anything else makes a default one.
    void* CreateObject(const void* parameters, int32_t kind, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override { return int32_t(holders.count); }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;
    void EmitFrame(float frameTime);

    LevelContainer* container;
    CSListHeader<PartsHolder> holders;
};

class ParticlesManager : public EdClassManager {
public:
    explicit ParticlesManager(LevelContainer* owner) : container(owner) {}
    ~ParticlesManager() override;
    const char* GetName() const override { return "ParticlesManager"; }
    // Pass 18, not paused: fixed-effect emitters follow their holders.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void* CreateObject(const void* parameters, int32_t kind, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    int32_t CountObjects(EdClassRecord* record) override { return int32_t(holders.count); }
    int32_t ClassCount() override { return 1; }
    EdClassRecord* GetClass(int32_t index) override;
    void* NextObject(EdClassRecord* record, void* current) override;
    void FollowHolders();

    LevelContainer* container;
    CSListHeader<ParticlesHolder> holders;
};

// The definition to use at a scale: the definition itself near 1.
int32_t TimedFx_GetScaledDef(int32_t definition, float scale);
