/*
 * Reads a resource through a handle in two steps, handle to slot and slot to resource, and turns a
 * gap at either step into null, 0 or -1. The typed getters check the resource's type before they
 * downcast. The remaining functions move slot references between handles, look up a named special
 * in a loaded scene, or release scene data.
 */
#include "gameapi/levels/ResourceRefAccessors.h"

#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryspecial.h"

namespace {

ResourceSlot* EntryOf(const ResourceRef* handle)
{
    return handle ? static_cast<ResourceSlot*>(handle->resource) : nullptr;
}

// The type test is what makes the callers' downcasts valid: a sound sample asked for as a
// character gives null here instead of being read as the wrong class.
Resource* ResourceOf(const ResourceRef* handle, int32_t type)
{
    ResourceSlot* entry = EntryOf(handle);
    auto* resource = entry ? static_cast<Resource*>(entry->resource) : nullptr;
    return resource && resource->type == type ? resource : nullptr;
}

} // namespace

int32_t ResourceRef_IsLoaded(const ResourceRef* handle)
{
    ResourceSlot* entry = EntryOf(handle);
    auto* resource = entry ? static_cast<Resource*>(entry->resource) : nullptr;
    return resource && resource->state == 3 ? 1 : 0;
}

ResContext* ResourceRef_GetContext(const ResourceRef* handle)
{
    ResourceSlot* entry = EntryOf(handle);
    return entry ? static_cast<ResContext*>(entry->information) : nullptr;
}

void* ModelRef_GetInstance(const ResourceRef* handle)
{
    auto* model = static_cast<CharacterResource*>(ResourceOf(handle, RES_CHARACTER));
    return model ? model->character : nullptr;
}

int32_t SoundRef_GetSampleId(const ResourceRef* handle)
{
    auto* sample = static_cast<SFXResource*>(ResourceOf(handle, RES_SFX));
    return sample ? sample->sampleIndex : -1;
}

void ResourceRef_CopyFrom(ResourceRef* handle, const ResourceRef* other)
{
    if (handle)
        handle->Assign(other);
}

void ResourceRef_AssignEntry(ResourceRef* handle, ResourceSlot* entry)
{
    if (!handle)
        return;
    // The new reference is taken before the old one is dropped, so assigning the entry already
    // held moves a count of 1 to 2 and back, not through 0.
    auto* previous = static_cast<ResourceSlot*>(handle->resource);
    handle->resource = entry;
    if (entry)
        ResourceEntry_TakeReference(entry);
    ResourceEntry_DropReference(previous);
}

int32_t ResourceRef_FindSpecial(const SceneSpecialRef* object, RyHSpecial* out)
{
    if (!object || !out || !object->specialName)
        return 0;
    auto* scene = static_cast<SceneResource*>(ResourceOf(object->scene, RES_SCENE));
    if (!scene || !scene->scene)
        return 0;
    return RySpecialFind(reinterpret_cast<RyGScene*>(scene->scene), out, object->specialName) ? 1 : 0;
}

void SceneData_Release(RyGScene* scene)
{
    if (scene)
        RySceneRelease(scene);
}
