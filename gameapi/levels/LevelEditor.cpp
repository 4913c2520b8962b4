/*
 * Keeps the table of scenes, a fixed array of slots inside the level editor, and tells the rest of
 * the framework when it changes. An add finds or claims a slot under the slot lock, then lets go
 * of it and informs the watchers, the container's things and the framework's listeners, in that
 * order. A removal informs the watchers and things first, while the slot still has its content,
 * and then clears it in two locked steps with the resource's release between them. slotsInUse has
 * to move together with the slot states, so both are changed under the lock.
 */
#include "gameapi/levels/LevelEditor.h"

#include "gameapi/effects/objects/SpecialAnimators.h"
#include "gameapi/levels/SceneSlotLock.h"

#include "ry2api/rycore/ryframeworkwords.h"

#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

LevelEditor gLevelEditor;

namespace {

// Names made for adds without one take the next value.
uint32_t gSceneNameCounter = 0;

// Copies at most capacity - 1 characters and closes with a zero: with a capacity of 4, "scene"
// becomes "sce". A null source gives an empty string. The capacity must be at least 1.
void CopyCut(char* destination, const char* source, size_t capacity)
{
    size_t length = 0;
    if (source)
        while (length + 1 < capacity && source[length])
            ++length;
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = 0;
}

// The file name of a path without folder and extension.
void PathBaseName(char* destination, size_t capacity, const char* path)
{
    const char* start = path ? path : "";
    // Each separator moves the start behind it, so the last one decides.
    for (const char* p = start; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':')
            start = p + 1;
    size_t length = std::strlen(start);
    // The search begins at the file name, so a dot in a folder name does not count. From
    // "maps/a.b/rock.v2.dat" this leaves "rock.v2".
    const char* dot = std::strrchr(start, '.');
    if (dot)
        length = static_cast<size_t>(dot - start);
    if (length + 1 > capacity)
        length = capacity - 1;
    std::memcpy(destination, start, length);
    destination[length] = 0;
}

void SendToThings(LevelContainer* container, uint32_t type, FrameworkEventData* event)
{
    if (!container)
        return;
    BaseThing* thing = container->things.First();
    while (thing) {
        // Read before the handler runs, so a thing may leave the list while it handles the event.
        BaseThing* next = CSListHeader<BaseThing>::Next(thing);
        thing->HandleThingEvent(type, event);
        thing = next;
    }
}

} // namespace

LevelEditor::LevelEditor()
{
    for (int i = 0; i < kLayerCount; ++i) {
        // Takes the first layer without a name and stops there. In a new editor all names are
        // empty, so that is layer 0.
        if (layers[i].name[0] != 0)
            continue;
        std::strcpy(layers[i].name, "Default");
        layers[i].enabled = 1;
        layers[i].index = static_cast<uint8_t>(i);
        RySetLayerVisible(i, 1);
        break;
    }
}

// Releases the resources from the last slot down to the first, without telling watchers, things or
// listeners.
LevelEditor::~LevelEditor()
{
    for (int i = kSceneSlotCount - 1; i >= 0; --i)
        slots[i].resource.Release();
}

// Being local to the function, the mutex is created on first use, even if that happens while other
// globals are still being set up. It is not recursive: code that holds it must not add or remove
// scenes.
std::mutex& SceneTable_SlotLock()
{
    static std::mutex lock;
    return lock;
}

// Gives a pointer into the table itself and takes no lock. A free slot is returned like any other,
// so the caller has to look at its state.
SceneSlot* SceneTable_GetSlotState(LevelEditor* table, int32_t slot)
{
    if (slot < 0 || slot >= kSceneSlotCount)
        return nullptr;
    return &table->slots[slot];
}

// Returns the slot number, or -1 when no slot matches and none is free. The notices at the end go
// out in both cases, so receivers must be ready for -1.
int32_t SceneTable_AddScene(LevelEditor* table, const SceneAddRequest* request)
{
    LevelContainer* container = request->container;
    if (!container && gLevelContainerManager)
        container = gLevelContainerManager->globalContainer;

    int32_t taken = -1;
    std::unique_lock<std::mutex> hold(SceneTable_SlotLock());
    if (request->name) {
        // A name is its container's: two worlds holding one level each add
        // the level's scenes under the level's names, and each world's slots
        // are removed with that world alone.
        for (int32_t i = 0; i < kSceneSlotCount && taken < 0; ++i) {
            SceneSlot& slot = table->slots[i];
            if (RyStrICmp(slot.name, request->name) != 0 || slot.container != container)
                continue;
            CopyCut(slot.path, request->path, kScenePathBytes);
            if (request->scene && slot.state == kSceneSlotScene) {
                slot.scene = request->scene;
                taken = i;
            } else if ((request->instance || request->animation) && slot.state == kSceneSlotInstance) {
                slot.instance = request->instance;
                slot.animation = request->animation;
                taken = i;
            } else if (slot.state == kSceneSlotReserved) {
                taken = i;
            }
        }
    }
    if (taken < 0) {
        for (int32_t i = 0; i < kSceneSlotCount; ++i) {
            if (table->slots[i].state != kSceneSlotFree)
                continue;
            SceneSlot& slot = table->slots[i];
            CopyCut(slot.path, request->path, kScenePathBytes);
            if (!request->name) {
                char base[kSceneNameBytes];
                PathBaseName(base, sizeof base, request->path);
                char made[kSceneNameBytes + 16];
                // The counter is read and raised under the lock, so no two adds get the same
                // number. With the counter at 4, "maps/rock.dat" becomes "rock4". The 16 extra
                // bytes leave room for the digits of the largest value.
                std::snprintf(made, sizeof made, "%s%u", base, gSceneNameCounter++);
                CopyCut(slot.name, made, kSceneNameBytes);
            } else {
                CopyCut(slot.name, request->name, kSceneNameBytes);
            }
            // Hashes the name as stored, after any cut, so it has to follow the copies above.
            slot.nameHash = RyStrHash(slot.name);
            if (request->scene) {
                slot.state = kSceneSlotScene;
                slot.scene = request->scene;
            } else if (request->instance || request->animation) {
                slot.state = kSceneSlotInstance;
                slot.instance = request->instance;
                slot.animation = request->animation;
            } else {
                slot.state = kSceneSlotReserved;
            }
            // Counted for newly claimed slots alone; an add that finds its slot by name leaves the
            // count as it is.
            ++table->slotsInUse;
            taken = i;
            break;
        }
    }

    if (taken >= 0) {
        SceneSlot& slot = table->slots[taken];
        // Flags are added to those already there, so adding a scene again cannot clear one.
        slot.flags |= request->flags;
        slot.container = container;
        slot.parameter = request->parameter;
        hold.unlock();
        if (request->resource)
            slot.resource.Assign(request->resource);
    }
    // The lock is still held here just when no slot was taken. It must be gone before the watchers
    // run, since they may call back into the table.
    if (hold.owns_lock())
        hold.unlock();

    BaseEditor* watcher = table->watchers.First();
    while (watcher) {
        BaseEditor* next = CSListHeader<BaseEditor>::Next(watcher);
        watcher->SceneAdded(taken);
        watcher = next;
    }

    FrameworkContextRecord local{1, 0, 0};
    FrameworkContextRecord* context = request->context ? request->context : &local;
    // A caller that passes its own context finds the slot number in it afterwards.
    context->sceneSlot = taken;
    FrameworkEventAddSceneData added;
    added.context = context;
    added.path = request->path;
    added.type = kEventSceneAdded;
    SendToThings(container, kEventSceneAdded, &added);

    SceneTable_SendChanged(table);
    return taken;
}

void SceneTable_RemoveScene(LevelEditor* table, int32_t slotNumber, FrameworkContextRecord* context)
{
    // Without a framework nothing is removed at all, not even the slot's own content.
    if (!gGameFramework || slotNumber < 0 || slotNumber >= kSceneSlotCount)
        return;
    SceneSlot& slot = table->slots[slotNumber];

    BaseEditor* watcher = table->watchers.First();
    while (watcher) {
        BaseEditor* next = CSListHeader<BaseEditor>::Next(watcher);
        watcher->SceneRemoved(slotNumber);
        watcher = next;
    }

    FrameworkContextRecord local{1, 0, 0};
    FrameworkContextRecord* record = context ? context : &local;
    record->sceneSlot = slotNumber;
    FrameworkEventRemoveSceneData removed;
    removed.context = record;
    removed.type = kEventSceneRemoving;
    // Must come before the clearing below, which forgets the container.
    SendToThings(slot.container, kEventSceneRemoving, &removed);

    bool wasInUse;
    {
        std::lock_guard<std::mutex> hold(SceneTable_SlotLock());
        // Noted before the state is overwritten, because the second locked step can no longer tell
        // whether the slot was in use. Removing a free slot thus leaves the count alone.
        wasInUse = slot.state != kSceneSlotFree;
        slot.state = kSceneSlotFree;
        slot.name[0] = 0;
        slot.path[0] = 0;
    }
    // A resource's release may remove scenes of its own: not under the lock.
    slot.resource.Release();
    {
        std::lock_guard<std::mutex> hold(SceneTable_SlotLock());
        slot.resource.resource = nullptr;
        slot.scene = nullptr;
        slot.instance = nullptr;
        slot.animation = nullptr;
        slot.container = nullptr;
        slot.flags = 0;
        SpecialAnimators_Destroy(slot.specialAnimators);
        slot.specialAnimators = nullptr;
        // Only a slot that held something counts out.
        if (wasInUse && table->slotsInUse > 0)
            --table->slotsInUse;
    }

    SceneTable_SendChanged(table);
}

void SceneTable_SetVisible(LevelEditor* table, int32_t slotNumber, int32_t visible)
{
    if (slotNumber < 0 || slotNumber >= kSceneSlotCount)
        return;
    SceneSlot& slot = table->slots[slotNumber];
    // Just the value 1 means visible; any other value hides the scene.
    const bool wish = visible == 1;
    // No event is sent when the visibility stays as it was.
    if (wish == ((slot.flags & kSceneSlotVisible) != 0))
        return;
    if (wish)
        slot.flags |= kSceneSlotVisible;
    else
        slot.flags &= ~kSceneSlotVisible;
    SceneTable_Notify(&slot, 8);
}

void SceneTable_Notify(SceneSlot* slot, int32_t kind)
{
    // Kind 8 reports the visibility of this one slot. Any other kind reports the whole table of
    // gLevelEditor, and the slot is not looked at.
    if (kind != 8) {
        SceneTable_SendChanged(&gLevelEditor);
        return;
    }
    if (!gGameFramework)
        return;
    FrameworkEventDataSceneVisibility data;
    data.slot = slot;
    FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventSceneVisibility, &data);
}

void SceneTable_SendChanged(LevelEditor* table)
{
    if (!gGameFramework)
        return;
    FrameworkEventSceneData data;
    // Listeners get the live slots and not a copy, so they see the table as it is when they read
    // it.
    data.slots = table->slots;
    data.inUse = table->slotsInUse;
    data.lastLoaded = table->lastLoaded;
    FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventSceneTableChanged, &data);
}

void LevelEditor::Render(ThingRenderData* data, const int32_t* registration, int32_t)
{
    // The first word of the registration selects the pass, which lets one editor, registered in
    // several stages, draw something different in each. Without a registration nothing is drawn,
    // and without data the override is 0.
    if (registration)
        LevelEditor_RenderPass(this, registration[0], data ? data->renderOverride : 0);
}
