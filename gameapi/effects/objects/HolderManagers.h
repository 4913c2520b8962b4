#pragma once

// The level container's managers of the effect holders: they make, list and
// destroy "PartsHolder" and "ParticlesHolder" objects and run them each frame.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/effects/objects/EffectHolders.h"
#include "gameapi/framework/CSList.h"

#include <new>

class LevelContainer;

// What both managers share: the holders in creation order, made from a
// source holder (kind 4) or as defaults, destroyed with the manager.
template <class Holder>
class EffectHolderManager : public EdClassManager {
public:
    explicit EffectHolderManager(LevelContainer* owner) : container(owner) {}
    ~EffectHolderManager() override
    {
        while (Holder* h = holders.First()) {
            holders.Unlink(h);
            delete h;
        }
    }
    void* CreateObject(const void* parameters, int32_t kind, uint32_t, uint32_t,
                       const EdCreationContext* context) override
    {
        auto* holder = new (std::nothrow) Holder(context);
        if (!holder)
            return nullptr;
        if (kind == 4 && parameters)
            CopyFrom(holder, static_cast<const Holder*>(static_cast<const Placeable*>(parameters)));
        holders.Append(holder);
        return static_cast<Placeable*>(holder);
    }
    void DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*) override
    {
        for (Holder* h = holders.First(); h; h = CSListHeader<Holder>::Next(h))
            if (static_cast<Placeable*>(h) == object) {
                holders.Unlink(h);
                delete h;
                return;
            }
    }
    int32_t CountObjects(EdClassRecord*) override { return int32_t(holders.count); }
    int32_t ClassCount() override { return 1; }
    void* NextObject(EdClassRecord*, void* current) override
    {
        Holder* next = current ? CSListHeader<Holder>::Next(static_cast<Holder*>(static_cast<Placeable*>(current)))
                               : holders.First();
        return next ? static_cast<Placeable*>(next) : nullptr;
    }

    LevelContainer* container;
    CSListHeader<Holder> holders;

protected:
    virtual void CopyFrom(Holder* holder, const Holder* source) = 0;
};

class PartsManager : public EffectHolderManager<PartsHolder> {
public:
    using EffectHolderManager::EffectHolderManager;
    const char* GetName() const override { return "PartsManager"; }
    // Pass 19, not paused: each active holder with a definition and a rate
    // emits the parts due in the frame.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    EdClassRecord* GetClass(int32_t index) override;
    void EmitFrame(float frameTime);

protected:
    void CopyFrom(PartsHolder* holder, const PartsHolder* source) override;
};

class ParticlesManager : public EffectHolderManager<ParticlesHolder> {
public:
    using EffectHolderManager::EffectHolderManager;
    const char* GetName() const override { return "ParticlesManager"; }
    // Pass 18, not paused: fixed-effect emitters follow their holders.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    EdClassRecord* GetClass(int32_t index) override;
    void FollowHolders();

protected:
    void CopyFrom(ParticlesHolder* holder, const ParticlesHolder* source) override;
};

