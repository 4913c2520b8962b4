#pragma once

// Typed accessors of resource handles: load state, owning context, a
// character model's instance, a sound sample's id, and taking references.

#include <cstdint>

class ResourceRef;
struct ResContext;
struct ResourceSlot;
struct RyGScene;
struct RyHSpecial;

// An object naming a special of the scene behind its scene handle.
struct SceneSpecialRef {
    const ResourceRef* scene; // a scene resource (type 1)
    const char* specialName;
};

int32_t ResourceRef_IsLoaded(const ResourceRef* handle);
ResContext* ResourceRef_GetContext(const ResourceRef* handle);
// The model instance of a character model (type 2); null otherwise.
void* ModelRef_GetInstance(const ResourceRef* handle);
// The sample id of a sound sample (type 4); -1 otherwise.
int32_t SoundRef_GetSampleId(const ResourceRef* handle);
void ResourceRef_CopyFrom(ResourceRef* handle, const ResourceRef* other);
// Takes a reference to the entry (the first one requests its load) and drops
// the handle's previous one.
void ResourceRef_AssignEntry(ResourceRef* handle, ResourceSlot* entry);
// Finds the object's special in its scene; 1 when found.
int32_t ResourceRef_FindSpecial(const SceneSpecialRef* object, RyHSpecial* out);
// Releases loaded scene data through the engine; nothing for null.
void SceneData_Release(RyGScene* scene);
