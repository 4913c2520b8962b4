/*
 * Creates the builder's single run-time object, answers the framework's save and load events for
 * it, and holds the helpers behind its lists, link pool and class table. Builder_CreateEditor
 * constructs the object in memory carved from the caller's region, adds it to the framework's
 * listeners and then fills the class table that name lookups search. The lists own their heap
 * nodes but not the items in them, while links sit in a fixed array inside the object and are
 * recycled by rethreading it. Level unload resets the links and the placed-piece list but leaves
 * classes and templates in place.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderPieceOps.h"

#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/basics/PermBuffer.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"

#include <cstdlib>
#include <new>
#include <strings.h>

BuilderEditor* theBuilderEditor = nullptr;
BuilderClassMasks gBuilderClassMasks;

// Items are left alone; only nodes are released. Emptying the head makes a repeated call do
// nothing, which pendingList relies on: it is freed at level unload and again in the destructor.
void Builder_FreeList(BuilderPointerList& list)
{
    auto* node = static_cast<BuilderListNode*>(list.head);
    while (node) {
        // Read before the free, because the node's memory can't be touched afterwards.
        BuilderListNode* next = node->next;
        std::free(node);
        node = next;
    }
    list = BuilderPointerList{};
}

namespace {

bool KeepsCopySelection(const BuilderEditor& b)
{
    return b.tutorialActive && b.tutorialNumber == 7 && b.tutorialStep <= 0;
}

} // namespace

BuilderEditor::BuilderEditor() : IFrameworkEventListener(kBuilderEventMask, 0)
{
    const bool keepCopy = KeepsCopySelection(*this);
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        menuEntry[p] = nullptr;
        if (!keepCopy) {
            copyEntry[p] = nullptr;
            lastEntry[p] = nullptr;
        }
        targetGizmo[p] = nullptr;
        targetPiece[p] = nullptr;
        lastPiece[p] = nullptr;
        menuSelection[p] = 255;
        playerClock[p] = 0.0f;
    }
    // The default initialisers leave linkFree null, so without this call the pool would have no
    // free list.
    Builder_ResetLinkPool(this);
}

BuilderEditor::~BuilderEditor()
{
    Builder_FreeList(pendingList);
    Builder_FreeList(templates);
    Builder_FreeList(templateSets);
}

int32_t BuilderEditor::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    switch (type) {
    case kEventSaveRequestStart: {
        // The save system asks for the data to store: the block pointer keeps
        // its full width; file 1 is the builder's data kind.
        auto* request = dynamic_cast<FrameworkEventSaveLoadData*>(event);
        // A failed cast, another file kind or a null saveBlock leaves the request as it came.
        if (request && request->file == 1 && saveBlock) {
            request->buffer = saveBlock;
            request->size = saveSlot;
        }
        break;
    }
    case kEventSaveResult: {
        const auto* finished = dynamic_cast<const FrameworkSaveFinishedData*>(event);
        if (finished && finished->fileSet == 1) {
            // Operation 2 ends a load and 3 ends a save; other values leave both flags as they
            // are.
            if (finished->operation == 2)
                loadPending.store(0, std::memory_order_release);
            else if (finished->operation == 3)
                savePending.store(0, std::memory_order_release);
        }
        break;
    }
    case kEventSaveCancel:
        // Only the save flag drops; a pending load still waits for its own result event.
        savePending.store(0, std::memory_order_release);
        break;
    default:
        break;
    }
    return 1;
}

int32_t BuilderEditor::GetPlayerState(int32_t player) const
{
    if (player < 0 || player >= kBuilderPlayers)
        return 0;
    // The signed cast turns a stored 255 into -1, while an out-of-range player reads as 0.
    return static_cast<int8_t>(playerState[player]);
}

void Builder_ResetLinkPool(BuilderEditor* builder)
{
    if (!builder)
        return;
    for (int32_t i = 0; i < kBuilderLinkCount; ++i) {
        BuilderLink& node = builder->linkPool[i];
        node.gizmo = nullptr;
        node.partner = nullptr;
        // Node 0 points to node 1 and so on; node 4999 gets null, which ends the free list.
        node.next = i + 1 < kBuilderLinkCount ? &builder->linkPool[i + 1] : nullptr;
    }
    builder->linkFree = &builder->linkPool[0];
    builder->linkHead = nullptr;
    builder->linkCount = 0;
}

void Builder_ResetLevelData(BuilderEditor* builder)
{
    if (!builder)
        return;
    builder->tutorialActive = 0;
    Builder_ResetLinkPool(builder);
    builder->levelRunning = 0;
    builder->hintMessage = nullptr;
    builder->hintTime = 0.0f;
    Builder_FreeList(builder->pendingList);
}

// A null name, a zero mask or a 33rd entry is dropped silently. The name pointer is stored, not
// copied, so the string must outlive the table. Duplicates are accepted, but Builder_FindClass
// returns the first match.
void Builder_RegisterClass(BuilderEditor* builder, const char* name, uint32_t mask, uint16_t flags)
{
    if (!builder || !name || mask == 0 || builder->classCount >= kBuilderClassCapacity)
        return;
    builder->classes[builder->classCount++] = BuilderClassEntry{name, mask, flags};
    // Bit 0 decides whether a class joins classMask: the start-up table gives 0x1F11, without
    // Terrain (0x2) and Director (0x20).
    if (flags & 1)
        builder->classMask |= mask;
}

uint32_t Builder_FindClass(const BuilderEditor* builder, const char* name)
{
    if (!builder || !name)
        return 0;
    for (int32_t i = 0; i < builder->classCount; ++i)
        if (strcasecmp(builder->classes[i].name, name) == 0)
            return builder->classes[i].mask;
    return 0;
}

namespace {
const BuilderClassEntry kStartupClasses[] = {
    {"BasePlate", 0x1, 1},   {"Terrain", 0x2, 0},  {"Foliage", 0x100, 1},
    {"Mechanical", 0x200, 1}, {"PlayerItems", 0x400, 1}, {"SubMenu", 0x800, 1},
    {"Props", 0x1000, 1},    {"Creatures", 0x10, 1}, {"Director", 0x20, 0},
};
} // namespace

uint32_t BuilderAbility_BitByName(const char* name)
{
    // Once the builder exists only its own table counts; an unknown name gives 0 with no second
    // look at the start-up classes.
    if (theBuilderEditor)
        return Builder_FindClass(theBuilderEditor, name);
    // Definitions may be read before the builder exists: its start-up classes.
    if (name)
        for (const BuilderClassEntry& c : kStartupClasses)
            if (strcasecmp(c.name, name) == 0)
                return c.mask;
    return 0;
}

uint32_t Builder_CharacterClassWord(const CharacterInstance* c)
{
    const CharacterParams* params = c && c->entry ? c->entry->params : nullptr;
    return params ? params->builderAbilities : 0;
}

void Builder_RegisterStartupClasses(BuilderEditor* builder)
{
    for (const BuilderClassEntry& c : kStartupClasses)
        Builder_RegisterClass(builder, c.name, c.mask, c.flags);
    // Filled by position in the struct's field order, repeating the table's masks, so a mask
    // changed there must change here too. The last is Props 0x1000 | Mechanical 0x200 = 0x1200.
    gBuilderClassMasks = BuilderClassMasks{0x1, 0x2, 0x10, 0x400, 0x20, 0x1200};
}

bool Builder_ListAppend(BuilderPointerList& list, void* item)
{
    auto* node = static_cast<BuilderListNode*>(std::calloc(1, sizeof(BuilderListNode)));
    // The list is still untouched here, so a failed append leaves it valid.
    if (!node)
        return false;
    node->item = item;
    node->previous = static_cast<BuilderListNode*>(list.tail);
    if (node->previous)
        node->previous->next = node;
    else
        list.head = node;
    list.tail = node;
    ++list.count;
    return true;
}

// The node must belong to this list, since nothing checks it. Its links are cleared, so a loop has
// to fetch next before calling, and the caller must then free the node.
void Builder_ListUnlink(BuilderPointerList& list, BuilderListNode* node)
{
    if (node->previous)
        node->previous->next = node->next;
    else
        list.head = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        list.tail = node->previous;
    node->next = node->previous = nullptr;
    --list.count;
}

void Builder_CreateEditor(uint8_t** cursor, uint8_t* end)
{
    // The object lives for the whole run in the start-up region; nothing frees it.
    uint8_t* const* e = &end;
    void* block = Game_BumpAlloc(cursor, e, sizeof(BuilderEditor));
    // Without room theBuilderEditor stays null, and ability names keep resolving through the
    // start-up classes.
    if (!block)
        return;
    theBuilderEditor = new (block) BuilderEditor();
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(theBuilderEditor));
    Builder_RegisterStartupClasses(theBuilderEditor);
}
