#pragma once

// The editor classes of the effect sources a level places: "PartsHolder"
// (a source of effect parts) and "ParticlesHolder" (a particle emitter
// source). Their keyed properties reach the holder objects of the effects
// and particle system.

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/effects/objects/EffectHolders.h"

class EdRefHolder : public EdRef {
public:
    EdRefHolder(EdClassRegistry* registry, EffectHolderKind kind, const char* typeName, const char* name,
                uint32_t key, int32_t size, uint32_t flags, void* widget = nullptr)
        : EdRef(registry, typeName, name, key, size, flags, widget), holderKind(kind)
    {
    }
    void* GetDataPtr(void*) const override { return nullptr; }
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;

    EffectHolderKind holderKind;
};

// The property kinds of the two classes.
class EdRefPartsHolder : public EdRefHolder {
public:
    EdRefPartsHolder(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key, int32_t size,
                     uint32_t flags, void* widget = nullptr)
        : EdRefHolder(registry, kEffectHolderParts, typeName, name, key, size, flags, widget)
    {
    }
};

class EdRefParticlesHolder : public EdRefHolder {
public:
    EdRefParticlesHolder(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key,
                         int32_t size, uint32_t flags, void* widget = nullptr)
        : EdRefHolder(registry, kEffectHolderParticles, typeName, name, key, size, flags, widget)
    {
    }
};

// The helpers: objects live in the level container's parts (11) and
// particles (10) managers.
class PartsHelper : public EdPlaceableHelper {
public:
    PartsHelper() : EdPlaceableHelper(kManagerParts) {}
};

class ParticlesHelper : public EdPlaceableHelper {
public:
    ParticlesHelper() : EdPlaceableHelper(kManagerParticles) {}
};

PartsHelper* PartsHelper_Get();
ParticlesHelper* ParticlesHelper_Get();
