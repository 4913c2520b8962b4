/*
 * Lets flow graphs drive animated level objects: each gizmo owns an animation set, and switching,
 * outputs and visibility all act through it. GizmoSpecial_Create is the way in by object name; it
 * looks for an existing gizmo under the prefixed name, and otherwise has the manager make one,
 * whose NewGizmo supplies the set that the object is then put into. Registration has to run first,
 * because the lookup and the manager fetch both use the index it stores in gGizmoSpecialType. The
 * manager also saves two bits per gizmo, matched by list position alone, so saving and loading
 * need the same gizmos in the same order.
 */
#include "game/gizmos/GizmoSpecial.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/levels/LevelContainer.h"

#include <cstring>
#include <new>

GizmoSpecialHelper gGizmoSpecialHelper;

namespace {
constexpr const char* kSpecialTag = "qaz_";
constexpr int32_t kNameSize = 32;

// Calls f with each special and its position; i grows only when the cast succeeds, so another
// gizmo class in the list would not use up a progress bit.
template <typename F>
void ForEachSpecial(GizmoManager* manager, F&& f)
{
    int32_t i = 0;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* s = dynamic_cast<GizmoSpecial*>(g))
            f(s, i++);
}

bool HasArrays(const GizmoProgress* p) { return p && p->count >= 2 && p->items[0] && p->items[1]; }

int32_t ObjectCount(GameAnimSet* set)
{
    int32_t n = 0;
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        ++n;
    return n;
}

void Play(GameAnimSet* set, float speed)
{
    if (set)
        GameAnimSet_Play(set, speed, 1, 0);
}

GizmoManager* MakeManager(WorldInfo* level) { return GizmoSpecialManager_Create(level); }
} // namespace

GizmoSpecial::~GizmoSpecial()
{
    if (animSet)
        GameAnimSet_Destroy(animSet);
    animSet = nullptr;
}

uint32_t GizmoSpecial::GetOutput(int32_t index, int32_t force)
{
    // A gizmo whose set is missing or empty answers 0 even when forced; force lifts only the
    // active check below.
    if (index < 0 || index > 1 || ObjectCount(animSet) <= 0)
        return 0;
    if (!animSet->objects || !animSet->objects->special)
        return 0;
    if (!(flags & kGizmoActive) && !force)
        return 0;
    // The state is refreshed before it is read, so the answer does not depend on when the set was
    // last updated.
    GameAnimSet_UpdatePlayState(animSet);
    const int32_t state = animSet->state;
    // At the end both outputs are 1; while playing either way only output 1 is; at the start both
    // are 0.
    return index == 0 ? (state == kAnimSetAtEnd ? 1 : 0) : (state != kAnimSetAtStart ? 1 : 0);
}

const char* GizmoSpecial::GetOutputName(int32_t index)
{
    return index == 0 ? "AtEnd" : index == 1 ? "NotAtStart" : nullptr;
}

void GizmoSpecial::SetActive(int32_t on)
{
    // The flag changes before the set is checked, so a gizmo without a set still records being on
    // or off.
    SetFlag(kGizmoActive, on);
    if (!animSet)
        return;
    if (on) {
        // Rewinding first makes every switch-on start from the beginning, even when the set stood
        // midway or at its end.
        GameAnimSet_Rewind(animSet);
        Play(animSet, 1.0f);
    } else {
        GameAnimSet_StopAll(animSet);
    }
    GameAnimSet_SetSpecialFlag0(animSet, on ? 1 : 0);
}

uint32_t GizmoSpecial::Switch(int32_t value, int32_t mode)
{
    const bool reversed = (stateWord & kSpecialReversed) != 0;
    // With bit 0 of mode set this is a question: it returns 1 if value differs from the present
    // direction, and neither the set nor the state word changes.
    if (mode & 1)
        return reversed != (value != 0) ? 1 : 0;
    // A nonzero value plays backward and sets the reversed bit; zero plays forward and clears it.
    // The active flag stays as it was.
    Play(animSet, value ? -1.0f : 1.0f);
    stateWord = value ? (stateWord | kSpecialReversed) : (stateWord & ~kSpecialReversed);
    return 1;
}

void GizmoSpecial::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    if (animSet)
        GameAnimSet_ForEachObjectCall(animSet, on);
}

void GizmoSpecial::Reset(WorldInfo*)
{
    // Only the bits are restored here; the animation set keeps its position and playback.
    flags |= kGizmoActive | kGizmoVisible;
    stateWord &= ~kSpecialReversed;
}

// ---- the manager


// The type's whole record: two arrays of 256 bits (64 bytes), active and reversed.
GizmoProgress* GizmoSpecialManager::CreateProgress(WorldInfo*)
{
    auto* progress = new (std::nothrow) GizmoProgress(2);
    if (!HasArrays(progress)) {
        delete progress;
        return nullptr;
    }
    progress->items[0]->AllocBits(kSpecialProgressGizmos);
    progress->items[1]->AllocBits(kSpecialProgressGizmos);
    return progress;
}

void GizmoSpecialManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    // The loop writes only the exceptions, inactive and reversed, so the record must hold the
    // defaults first or bits from an earlier save would survive.
    GizmoSpecial_ResetProgress(level, progress);
    ForEachSpecial(this, [&](GizmoSpecial* s, int32_t i) {
        if (i >= kSpecialProgressGizmos)
            return;
        if (!(s->flags & kGizmoActive))
            progress->items[0]->SetBit(i, 0);
        if (s->stateWord & kSpecialReversed)
            progress->items[1]->SetBit(i, 1);
    });
}

void GizmoSpecialManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = HasArrays(progress);
    ForEachSpecial(this, [&](GizmoSpecial* s, int32_t i) {
        // Reset comes before the range check, so gizmos without a record or past the last bit
        // still end up with defaults.
        s->Reset(level);
        if (!have || i >= kSpecialProgressGizmos)
            return;
        // The flag is set directly, not through SetActive, which would rewind and play the set or
        // stop it.
        s->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
        s->stateWord = progress->items[1]->GetBit(i) ? (s->stateWord | kSpecialReversed)
                                                     : (s->stateWord & ~kSpecialReversed);
    });
}

GizmoBase* GizmoSpecialManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* s = new (std::nothrow) GizmoSpecial();
    if (s)
        s->animSet = GameAnimSet_Create(level, 0);
    return s;
}

void* GizmoSpecialManager::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*)
{
    GizmoBase* g = GizmoManager::FindGizmoByIndex(this, static_cast<uint16_t>(editorCursor));
    // The cursor moves only on a hit, so once the list is used up further calls keep returning
    // null without skipping a gizmo added later.
    if (g)
        ++editorCursor;
    return g;
}

int32_t GizmoSpecialManager::CountObjects(EdClassRecord*) { return static_cast<int32_t>(gizmos.count); }

void* GizmoSpecialManager::NextObject(EdClassRecord*, void* current) { return GizmoManager_NextInList(this, current); }

uint16_t GizmoSpecialHelper::GetTag(void* object) const
{
    return object ? static_cast<GizmoBase*>(object)->editorTag : 0;
}

void GizmoSpecialHelper::SetTag(void* object, uint16_t tag) const
{
    if (object)
        static_cast<GizmoBase*>(object)->editorTag = tag;
}

// The level's special manager enters its container's class table, where the editor finds it.
GizmoManager* GizmoSpecialManager_Create(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoSpecialManager();
    KuboGizmoManager_EnterClassTable(manager, level, kGizmoSpecialClassId);
    return manager;
}

void GizmoSpecial_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(0);
}

void RySpecial_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "RySpecial", kSpecialTag, MakeManager);
    descriptor->hooks.resetProgress = GizmoSpecial_ResetProgress;
    descriptor->hooks.flags = 0;
    gGizmoSpecialType = static_cast<int32_t>(typeIndex);
}

GizmoSpecial* GizmoSpecial_Create(WorldInfo* level, const char* objectName)
{
    if (!level || !objectName || !GizmoWorld_HasSpecialSystem(level))
        return nullptr;
    char name[kNameSize] = {};
    const size_t tag = std::strlen(kSpecialTag);
    std::memcpy(name, kSpecialTag, tag);
    // At most 32 - 1 - 4 = 27 characters of the object name are copied; the zeroed buffer supplies
    // the terminator.
    std::memcpy(name + tag, objectName, strnlen(objectName, kNameSize - 1 - tag));
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    if (auto* found = dynamic_cast<GizmoSpecial*>(GizmoSys_FindManagedGizmo(sys, gGizmoSpecialType, name)))
        return found;
    GizmoManager* manager = gGizmoSpecialType >= 0 ? GizmoSys_GetManager(sys, gGizmoSpecialType) : nullptr;
    // The object is looked up by its full name, and before any gizmo is made, so an unknown name
    // leaves the manager's list unchanged.
    KuboSpecial* object = manager ? GizmoWorld_FindLevelSpecial(level, objectName) : nullptr;
    if (!object)
        return nullptr;
    auto* s = dynamic_cast<GizmoSpecial*>(GizmoManager::CreateGizmo(manager, level, nullptr, 0, 0));
    if (!s)
        return nullptr;
    s->flags |= kGizmoActive | kGizmoVisible;
    s->stateWord = 0;
    if (s->animSet)
        GameAnimObj_Create(s->animSet, object, 1.0f, 1000000000.0f, 1, 1);
    std::memcpy(s->name, name, sizeof name);
    float at[3];
    if (ObjectCount(s->animSet) > 0 && s->animSet->objects->special) {
        // Elements 12 to 14 of the matrix are its translation, which becomes the gizmo's position.
        std::memcpy(at, s->animSet->objects->special->GetMatrix() + 12, sizeof at);
        s->SetPosition(at);
    }
    return s;
}

