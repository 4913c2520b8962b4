#include "game/chartypes/CharLoadDefaults.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharDefTables.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysLookups.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>
#include <optional>

namespace {

// The name after its last folder separator.
const char* BaseName(const char* name)
{
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

// The path of the project file that lists the file, null when it has none.
const char* ProjectPath(const CharSysProject* project)
{
    return project && project->owner && project->owner->fullPath ? project->owner->fullPath : nullptr;
}

// A preloaded animation set: the reference held in the context.
struct HeldAnimSet {
    ResourceRef reference;
};

// The file the held set's resource loaded, null while it has none.
const CharAnimSetFile* HeldFile(const HeldAnimSet* held)
{
    const auto* slot = held ? static_cast<const ResourceSlot*>(held->reference.resource) : nullptr;
    if (!slot || slot->resourceId != RES_CHARANIMSET || !slot->resource)
        return nullptr;
    const auto* resource = static_cast<const CharAnimSetResource*>(static_cast<const Resource*>(slot->resource));
    return dynamic_cast<const CharAnimSetFile*>(resource->file);
}

} // namespace

void* CharLoad_HoldAnimSet(void* animSet, ResContext* context)
{
    const auto* set = static_cast<const CharAnimSet*>(animSet);
    const CharAnimSetFile* file = set ? set->file : nullptr;
    const char* project = file ? ProjectPath(file->project) : nullptr;
    if (!file || !file->fullPath || !project || !gResourceLoader)
        return nullptr;
    auto* held = new (std::nothrow) HeldAnimSet;
    if (!held)
        return nullptr;
    const CharAnimSetResourceInfo info(file->fullPath, project);
    ResourceLoader_Request(&held->reference, gResourceLoader, &info, context, 0);
    if (!held->reference.resource) {
        delete held;
        return nullptr;
    }
    return held;
}

void CharLoad_ReleaseAnimSet(void* handle)
{
    auto* held = static_cast<HeldAnimSet*>(handle);
    if (!held)
        return;
    held->reference.Release();
    delete held;
}

// The set of the context starts its use: its entries' animations are
// requested the first time.
void CharLoad_UseAnimSet(void* handle, ResContext* context)
{
    const auto* held = static_cast<const HeldAnimSet*>(handle);
    if (held)
        CharAnimSet_RequestResources(CharAnimSetFile_FindSet(HeldFile(held), context), context);
}

// The model, attachments, sounds and the animations of every set the
// definition refers to, then its action tables over those sets. The
// definition has no variant models of its own: every model it names loads.
void CharLoad_LoadModels(CharDefinition* definition, ResContext* context, int32_t variants)
{
    (void)variants;
    if (!definition)
        return;
    CharDef_RequestResources(definition, 1, context);
    CharDef_BuildAnimTable(definition, context);
}

void CharLoad_ReleaseDefinition(CharDefinition* definition) { CharDef_Release(definition, 0); }

CharDefinition* CharLoad_ResolvedDefinition(CharRecord* record)
{
    return record ? CharDefResource_FindEntryForContext(&record->definitionRef) : nullptr;
}

const ResourceInfo* CharLoad_DefinitionRequest(int32_t id, int32_t variants)
{
    thread_local std::optional<CharDefResourceInfo> info;
    const CharListEntry* entry = CharList_Entry(id);
    if (!entry || !entry->name[0])
        return nullptr;
    char name[sizeof entry->name + 1] = {};
    std::memcpy(name, entry->name, sizeof entry->name);
    const CharDefFile* file = CharDefFile_FindByName(BaseName(name), nullptr);
    if (!file || !file->fullPath || !ProjectPath(file->project))
        return nullptr;
    info.emplace(file->fullPath, ProjectPath(file->project), uint8_t(variants ? 1 : 0));
    return &*info;
}
