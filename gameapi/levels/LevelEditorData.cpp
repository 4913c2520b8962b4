/*
 * Moves level-editor data between streams and the scene table. A load settles on a table slot,
 * opens each non-empty layer block as an in-memory file and passes its stream through the sections
 * in a fixed order. The resource section adds or updates scene slots, and the editors section
 * hands each named chunk to the watcher of that name. Class managers and framework listeners are
 * told before and after the layers unless the editor is marked as nested. The two file helpers
 * fill and free the blocks a load takes as input, so the blocks must stay allocated until the load
 * returns.
 */
#include "gameapi/levels/LevelEditorData.h"

#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cstring>
#include <string>

// When this is false, the reading side returns before it touches the scene folder or the table.
// Writing ignores it.
bool gLevelEditorDataReadsResources = true;
char gFrameworkSceneFolder[257];

namespace {

// A stream below this version is not probed for a "Resources" chunk, so a version 9 stream goes
// from its settings straight to its editors.
constexpr int32_t kResourceListVersion = 10;

void Send(uint32_t type)
{
    // With no framework there are no listeners, so the event is dropped and a load still runs.
    if (!gGameFramework)
        return;
    FrameworkEventData data;
    FrameworkListenerList_Dispatch(&gGameFramework->listeners, type, &data);
}

const char* GroupName(const EdClassRegistry* registry, int32_t i)
{
    // An index outside the registry gives the same empty name as an unnamed group, so callers that
    // must tell the two apart have to check the range themselves.
    return registry->groupNames && i >= 0 && i < registry->groupCount ? registry->groupNames[i] : "";
}

// The slot whose name equals the name (case-insensitive), -1 when none.
int32_t SlotNamed(LevelEditor* editor, const char* name)
{
    for (int32_t i = 0; i < kSceneSlotCount; ++i)
        if (editor->slots[i].state != kSceneSlotFree && RyStrICmp(editor->slots[i].name, name) == 0)
            return i;
    return -1;
}

// Applies one saved entry. A resource the loader already knows is matched to a slot by name or
// given a new slot; an unknown one is requested at once and its own slot number is used. Each path
// through here ends with a table notice, including an entry with an empty name or path.
void ReadResourceEntry(LevelEditor* editor, EdStream* stream, LevelContainer* container)
{
    char name[129] = {};
    char path[129] = {};
    uint8_t visible = 0, active = 0;
    stream->ReadString(name, sizeof name);
    stream->ReadString(path, sizeof path);
    stream->Read(&visible, 1, 1);
    stream->Read(&active, 1, 1);
    if (!name[0] || !path[0]) {
        SceneTable_SendChanged(editor);
        return;
    }
    SceneResourceInfo info(path);
    ResourceRef found;
    int32_t slot = -1;
    if (gResourceLoader)
        ResourceLoader_Find(&found, gResourceLoader->current, &info, 0);
    if (found.resource) {
        slot = SlotNamed(editor, name);
        auto* entry = static_cast<ResourceSlot*>(found.resource);
        auto* resource = static_cast<SceneResource*>(entry->resource);
        // A new slot is made only for a resource in state 3. In another state the slot stays -1
        // and the entry changes no slot.
        if (slot < 0 && resource && resource->state == 3) {
            SceneAddRequest add;
            add.name = name;
            add.path = resource->GetName();
            add.scene = resource->scene;
            add.flags = kSceneSlotActive | kSceneSlotVisible;
            add.resource = &found;
            add.container = container;
            add.parameter = 0x3F800000; // 1.0
            slot = SceneTable_AddScene(editor, &add);
        }
    } else if (gResourceLoader) {
        ResourceLoader_RequestNow(&found, gResourceLoader, &info, nullptr);
        auto* entry = static_cast<ResourceSlot*>(found.resource);
        auto* resource = entry ? static_cast<SceneResource*>(entry->resource) : nullptr;
        slot = resource ? resource->sceneSlot : -1;
    }
    SceneSlot* s = slot >= 0 ? SceneTable_GetSlotState(editor, slot) : nullptr;
    if (s) {
        auto* entry = static_cast<ResourceSlot*>(found.resource);
        auto* resource = entry ? static_cast<Resource*>(entry->resource) : nullptr;
        // The slot takes its own reference here, which is why the local one can be released at the
        // end.
        if (resource && resource->state == 3)
            s->resource.Assign(&found);
        // A reserved slot keeps its bits. For other slots a bit is toggled only when it differs
        // from the saved one, so an unchanged value sends no notice: flags 9 (active and visible)
        // with visible saved as 0 become 1, with one visibility notice.
        if (s->state != kSceneSlotReserved) {
            if ((visible != 0) != ((s->flags & kSceneSlotVisible) != 0)) {
                s->flags ^= kSceneSlotVisible;
                SceneTable_Notify(s, 8);
            }
            if ((active != 0) != ((s->flags & kSceneSlotActive) != 0)) {
                s->flags ^= kSceneSlotActive;
                SceneTable_Notify(s, 0);
            }
        }
    }
    found.Release();
    SceneTable_SendChanged(editor);
}

} // namespace

// The stream's direction decides what happens: writing lists the slots that hold a scene, reading
// replaces the scene folder and applies each entry. The caller opens and closes the enclosing
// "Resources" chunk.
void LevelEditorData_SerialiseResources(LevelEditor* editor, EdStream* stream, LevelContainer* container)
{
    if (stream->IsWriting()) {
        stream->WriteString(gFrameworkSceneFolder);
        int32_t count = 0;
        // This test must stay the same as the one in the writing loop below, or the stored count
        // would not match the chunks that follow it.
        for (const SceneSlot& s : editor->slots)
            count += s.state == kSceneSlotScene && s.scene;
        stream->Write(&count, 4, 1);
        for (const SceneSlot& s : editor->slots) {
            if (s.state != kSceneSlotScene || !s.scene)
                continue;
            stream->BeginChunk("Resource");
            stream->WriteString(s.name);
            stream->WriteString(s.path);
            const uint8_t visible = (s.flags & kSceneSlotVisible) ? 1 : 0;
            const uint8_t active = (s.flags & kSceneSlotActive) ? 1 : 0;
            stream->Write(&visible, 1, 1);
            stream->Write(&active, 1, 1);
            stream->EndChunk();
        }
        return;
    }
    if (!gLevelEditorDataReadsResources)
        return;
    stream->ReadString(gFrameworkSceneFolder, sizeof gFrameworkSceneFolder);
    int32_t count = 0;
    stream->Read(&count, 4, 1);
    // The count comes from the stream, so a failed stream or a missing chunk ends the loop early.
    for (int32_t i = 0; i < count && !stream->Failed(); ++i) {
        if (!stream->BeginChunk("Resource"))
            break;
        ReadResourceEntry(editor, stream, container);
        stream->EndChunk();
    }
}

// Each section is optional, but the order of the probes is the order in which a stream must hold
// them. Sections whose content isn't needed are opened and closed at once, which relies on
// EndChunk to pass over unread bytes.
void LevelEditorData_ReadSections(LevelEditor* editor, EdStream* stream, FrameworkContextRecord* context,
                                  LevelContainer* container, uint32_t loadFlags, int32_t layer)
{
    if (stream->BeginChunk("FileInfo")) {
        uint32_t info = 0;
        stream->Read(&info, 4, 1);
        // The file information goes to the context's slot, which need not be the slot being
        // loaded. A slot outside 0 to 119 is ignored.
        if (context && context->sceneSlot >= 0 && context->sceneSlot < kSceneSlotCount)
            editor->slots[context->sceneSlot].fileInfo = info;
        stream->EndChunk();
    }
    if (stream->BeginChunk("Settings"))
        stream->EndChunk();
    if (stream->version >= kResourceListVersion && stream->BeginChunk("Resources")) {
        LevelEditorData_SerialiseResources(editor, stream, container);
        stream->EndChunk();
    }
    if (stream->BeginChunk("Editors")) {
        int32_t count = 0;
        stream->Read(&count, 4, 1);
        // The editors see the caller's flags with 64 added: a load passes 256, so they receive
        // 320.
        LevelEditorLoadRecord record{stream, context, loadFlags | 64u, 0};
        for (int32_t i = 0; i < count && !stream->Failed(); ++i) {
            // A null name accepts whichever chunk comes next and returns its name, or null when
            // there is none.
            const char* name = stream->BeginChunk(nullptr);
            if (!name)
                break;
            // The first watcher with the name, ignoring case, gets the section. A section that no
            // watcher claims is passed over by EndChunk.
            for (BaseEditor* w = editor->watchers.First(); w; w = CSListHeader<BaseEditor>::Next(w))
                if (RyStrICmp(w->GetEditorName(), name) == 0) {
                    w->LoadSection(&record);
                    break;
                }
            stream->EndChunk();
        }
        stream->EndChunk();
    }
    if (stream->version >= 9 && stream->version <= 14) {
        // Old streams keep an animation section with the first unnamed layer.
        const EdClassRegistry* registry = &gEdClassRegistry;
        int32_t unnamed = -1;
        for (int32_t i = 0; i < registry->groupCount && unnamed < 0; ++i)
            if (!GroupName(registry, i)[0])
                unnamed = i;
        // With groups "" and "x" the first unnamed index is 0, so the section is looked for at
        // layer 0. A call without a layer looks for it only when all groups have names.
        if ((unnamed >= 0 && layer == unnamed) || (layer == -1 && unnamed < 0)) {
            if (stream->BeginChunk("Animations"))
                stream->EndChunk();
        }
    }
}

namespace {

// Each registered class's manager in the container (placeable classes have
// one), in registry order.
template <typename Call>
void ForEachClassManager(LevelContainer* container, Call call)
{
    // Without a container, the one found for scene slot -1 stands in; if that is null too, the
    // loop does nothing.
    if (!container)
        container = EdContainer_ForSceneSlot(-1);
    EdClassRegistry* registry = &gEdClassRegistry;
    for (int32_t c = 0; container && registry->classes && c < registry->classCount; ++c) {
        EdClassRecord* record = &registry->classes[c];
        // The cast gives null for a class whose helper isn't placeable, and such a class is
        // skipped. Classes that share a manager each cause a call, with their own record.
        auto* helper = dynamic_cast<EdPlaceableHelper*>(record->helper);
        if (EdClassManager* manager = helper ? LevelContainer_GetManager(container, helper->managedSlot) : nullptr)
            call(manager, record);
    }
}

} // namespace

int32_t LevelEditorData_Load(LevelEditor* editor, const LevelEditorDataSource* source, LevelContainer* container,
                             FrameworkContextRecord* context, uint32_t loadFlags, uint32_t streamFlags,
                             int32_t* outSlot)
{
    const char* path = source && source->path ? source->path : "";
    char fileName[260] = {};
    // A path of 260 characters or more leaves the name empty, since the buffer starts zeroed.
    if (std::strlen(path) < sizeof fileName)
        RyPathGetBaseName(fileName, path);
    FrameworkContextRecord local;
    // The adder and the sections share this record, so a freshly reserved slot recorded in it also
    // receives the file information.
    FrameworkContextRecord* record = context ? context : &local;

    int32_t slot = source ? source->slot : 0;
    if (slot == 0) {
        SceneAddRequest add;
        add.name = source && source->sceneName ? source->sceneName : fileName;
        add.path = path;
        add.flags = loadFlags;
        add.container = container;
        add.context = record;
        slot = SceneTable_AddScene(editor, &add);
    }
    // Written before the early return, so the caller also sees -1 here.
    if (outSlot)
        *outSlot = slot;
    if (slot < 0)
        return slot; // the table is full: nothing is read
    SceneSlot* s = SceneTable_GetSlotState(editor, slot);
    if (s && s->state == kSceneSlotReserved) {
        editor->lastLoaded = slot;
        SceneTable_SendChanged(editor);
    }
    // Managers hear of the load before the listeners do. The closing pair below depends on the
    // same flag, so the flag must not change while the layers are read.
    if (!editor->nestedLoad) {
        ForEachClassManager(container, [](EdClassManager* m, EdClassRecord* r) { m->BeginLoad(r); });
        Send(kEventEditorDataLoadBegin);
    }

    // Layers in registry order, a "_lighting" layer among 1 to 16 first.
    const EdClassRegistry* registry = &gEdClassRegistry;
    const int32_t layerCount = source ? int32_t(source->layers.size()) : 0;
    std::vector<int32_t> order(static_cast<size_t>(layerCount));
    for (int32_t i = 0; i < layerCount; ++i)
        order[size_t(i)] = i;
    for (int32_t i = 1; i <= 16 && i < layerCount; ++i)
        if (RyStrICmp(GroupName(registry, i), "_lighting") == 0) {
            // With "_lighting" at index 3 of five layers, the order 0 1 2 3 4 becomes 3 1 2 0 4.
            // It is a swap, so the first layer is read in the lighting layer's old place.
            std::swap(order[0], order[size_t(i)]);
            break;
        }
    for (int32_t position = 0; position < layerCount; ++position) {
        const LevelEditorDataBlock& block = source->layers[size_t(order[size_t(position)])];
        if (!block.address || block.size == 0)
            continue;
        const uint32_t handle = RyFileMemOpen(const_cast<void*>(block.address), block.size, 0);
        if (!handle)
            continue;
        {
            // The inner scope destroys the stream before its file handle is closed.
            EdFileInputStream stream(handle);
            (void)streamFlags; // the editors' flags; none is read by the sections here
            LevelEditorData_ReadSections(editor, &stream, record, container, 256, position);
        }
        RyFileClose(handle);
    }

    if (!editor->nestedLoad) {
        ForEachClassManager(container, [](EdClassManager* m, EdClassRecord* r) { m->EndLoad(r); });
        Send(kEventEditorDataLoadEnd);
    }
    SceneTable_SendChanged(editor);
    return slot;
}

void LevelEditorFiles_LoadPerClass(const char* path, LevelEditorDataSource* source)
{
    const EdClassRegistry* registry = &gEdClassRegistry;
    const int32_t count = registry->groupCount > 0 ? registry->groupCount : 1;
    // The list gets one entry per group, and at least one, even when no file can be opened. The
    // old entries are overwritten without being freed, so a source that still owns blocks must go
    // through LevelEditorFiles_Free first.
    source->layers.assign(size_t(count), LevelEditorDataBlock{});
    if (!path || std::strlen(path) >= 260)
        return;
    char dir[260] = {}, base[260] = {};
    RyPathGetDir(dir, path);
    RyPathGetBaseName(base, path);
    for (int32_t i = 0; i < count; ++i) {
        // Nothing is put between the parts, so the directory must bring its own trailing
        // separator. Base name "town" with group "_lighting" gives "town_lighting.led", and with
        // an unnamed group "town.led".
        const std::string name = std::string(dir) + base + GroupName(registry, i) + ".led";
        const uint32_t handle = RyFileOpen(name.c_str(), 0);
        if (!handle)
            continue;
        const int64_t size = RyFileGetSize(handle);
        if (size > 0 && size <= int64_t(RY_MEM_MAX_REQUEST)) {
            void* data = RyMemAllocUnaligned(0, uint32_t(size), "LevelEditorData");
            // A block is stored only after a complete read; a short read frees the memory and
            // leaves the layer null, which a load skips.
            if (data && RyFileRead(handle, data, int32_t(size)) == int32_t(size)) {
                source->layers[size_t(i)] = {uint32_t(size), data};
            } else if (data) {
                RyMemFree(0, data);
            }
        }
        RyFileClose(handle);
    }
}

// Fits only blocks that came from the RyMem heap, not a source whose addresses point into other
// storage. Clearing the list makes a second call harmless.
void LevelEditorFiles_Free(LevelEditorDataSource* source)
{
    for (LevelEditorDataBlock& block : source->layers)
        if (block.address)
            RyMemFree(0, const_cast<void*>(block.address));
    source->layers.clear();
}
