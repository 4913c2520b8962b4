/*
 * Loads, saves, clones and tracks push blocks, each tied to one of the level's specials. NewGizmo
 * makes an empty block, LoadData fills it from the level file, and EndLoad drops it if its special
 * was not found. The completion byte feeds the outputs, while four progress arrays carry the
 * active, visible, locked and completion state between SaveProgress and LoadProgress. Those arrays
 * hold no block identifiers: a block's place in the manager's list is its index, so creating,
 * saving and loading must see the same blocks in the same order.
 */
#include "game/gizmos/GizmoPushblock.h"
#include "game/specials/KuboSpecial.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoDeleteWhere.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

// Stays -1 until PushBlocks_Register stores the type index; GizmoPushblock_GetManager returns null
// while it is negative.
int32_t gGizmoPushblockType = -1;

namespace {
constexpr const char* kNoSpecial = "NO_SPECIAL";
// Stands in as the placement of blocks whose special has no translation, so placement can be read
// without a null check after Reset. It is one array shared by those blocks, so a write through one
// block's placement would show in the others.
float gZeroPlacement[3] = {};
char gOutputName[32];

// The index passed to f counts push blocks only, not other gizmos in the list, and is the slot
// used in the progress arrays. The next link is fetched before f runs, so the walk does not depend
// on the current gizmo's link afterwards. A null manager gives no calls.
template <typename F>
void ForEachBlock(GizmoManager* manager, F&& f)
{
    int32_t i = 0;
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g;) {
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        if (auto* b = dynamic_cast<GizmoPushblock*>(g))
            f(b, i++);
        g = next;
    }
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoPushblockManager(); }

// Progress is usable only with all four arrays present; callers rely on this to accept null or
// partly allocated progress.
bool HasArrays(const GizmoProgress* p)
{
    return p && p->count >= 4 && p->items[0] && p->items[1] && p->items[2] && p->items[3];
}

KuboSpecial* FindSpecial(WorldInfo* level, const char* name)
{
    return name[0] ? GizmoWorld_FindLevelSpecial(level, name) : nullptr;
}

void ReadOption(uint32_t& word, uint32_t bit)
{
    word = GizmoFile_ReadU8() ? (word | bit) : (word & ~bit);
}
// The byte-wide twin of ReadOption, needed because a uint8_t cannot bind to uint32_t&. The casts
// narrow the int that the bit operators yield.
void ReadAttachedOption(uint8_t& word, uint8_t bit)
{
    word = GizmoFile_ReadU8() ? static_cast<uint8_t>(word | bit) : static_cast<uint8_t>(word & ~bit);
}

// A count byte and that many names; names past the two slots are read and dropped.
void ReadAttached(WorldInfo* level, GizmoPushblock* b)
{
    const uint8_t n = GizmoFile_ReadU8();
    b->attachedCount = n > kPushMaxAttached ? kPushMaxAttached : n;
    // The loop runs to n, not attachedCount, so that surplus names are consumed and the next field
    // is read from the right place. With n = 3, attachedCount is 2 and the third name is
    // discarded. A name that finds no special can leave a null slot inside the count, so users of
    // attached test each pointer.
    for (int32_t i = 0; i < n; ++i) {
        char text[32] = {};
        if (!GizmoFile_ReadString(text))
            text[0] = 0;
        if (i < kPushMaxAttached)
            b->attached[i] = FindSpecial(level, text);
    }
}

// The four attached-animation bytes of later layouts.
void ReadAttachedAnimation(GizmoPushblock* b)
{
    ReadOption(b->state, kPushAlwaysAnimateAttached);
    ReadOption(b->state, kPushNoAttachedControl);
    ReadAttachedOption(b->attachedOptions, kPushAnimateWhileComplete);
    ReadAttachedOption(b->attachedOptions, kPushAnimateWhilePushed);
}

// The list order is the byte order in the file, one byte per bit, so reordering a caller's list
// changes the layout it reads.
void ReadOptions(GizmoPushblock* b, std::initializer_list<uint32_t> bits)
{
    for (uint32_t bit : bits)
        ReadOption(b->state, bit);
}
} // namespace

GizmoPushblock::~GizmoPushblock()
{
    // Only a block with templateGizmo set gives its special back. The attached specials are never
    // released here, since CloneGizmo shares them with the template.
    if (templateGizmo && special)
        special->ReleaseInstance();
}

uint32_t GizmoPushblock::GetOutput(int32_t index, int32_t)
{
    // Output 0 is on when any completion bit is set; outputs 1 to 7 test the bit of the same
    // number. With completion 0x04, outputs 0 and 2 return 1 and the rest return 0.
    if (index == 0)
        return completion ? 1 : 0;
    return index > 0 && index < 8 && (completion & (1u << index)) ? 1 : 0;
}

const char* GizmoPushblock::GetOutputName(int32_t index)
{
    if (index == 0)
        return "Any Complete";
    // The index equal to outputCount is valid because targets are numbered from 1, after the "Any
    // Complete" output.
    if (index < 1 || index > outputCount)
        return nullptr;
    // The text lives in one shared buffer, so the next numbered name overwrites it; a caller that
    // needs to keep it must copy it.
    std::snprintf(gOutputName, sizeof gOutputName, "%d Complete", static_cast<int>(index));
    return gOutputName;
}

void GizmoPushblock::SetActive(int32_t on)
{
    // Activating also sets the visible flag, but deactivating leaves that flag as it was.
    if (on)
        flags |= kGizmoActive | kGizmoVisible;
    else
        flags &= ~kGizmoActive;
    GizmoAIGraph_SetBlockLinksOpen(this, on ? 1 : 0);
    // The level's object groups keep no present bit to set.
}

void GizmoPushblock::SetVisible(int32_t on)
{
    if (special)
        special->SetVisible(on);
    for (KuboSpecial* a : attached)
        if (a)
            a->SetVisible(on);
}

void GizmoPushblock::Reset(WorldInfo*)
{
    flags |= kGizmoActive | kGizmoVisible;
    // Clears run-time bits, including the current target, while the stored options from 0x10000
    // upward survive, so a reset block keeps its level settings.
    state &= ~(kPushPushed | kPushCarried | kPushFalling | kPushFinished | kPushIntoTarget | kPushUnsafe |
               kPushLanded | kPushSettled | kPushTargetMask | kPushLocked);
    pushingCharacter = nullptr;
    completion = 0;
    engineObject = special ? GizmoPushblock_EngineObject(special) : -1;
    std::memset(boundsMin, 0, sizeof boundsMin);
    std::memset(boundsMax, 0, sizeof boundsMax);
    // A failed query leaves the box all zero, whatever it wrote to the arrays before failing.
    if (special && !GizmoPushblock_SpecialBounds(special, boundsMin, boundsMax)) {
        std::memset(boundsMin, 0, sizeof boundsMin);
        std::memset(boundsMax, 0, sizeof boundsMax);
    }
    // placement points at the special's own translation rather than a copy, so it follows the
    // special as it moves and must be fetched again whenever special changes.
    float* t = GizmoPushblock_Translation(special);
    placement = t ? t : gZeroPlacement;
}

bool GizmoPushblock::LoadData(WorldInfo* level, int32_t v)
{
    flags |= kGizmoActive;
    char text[32] = {};
    if (!GizmoFile_ReadString(text))
        text[0] = 0;
    special = FindSpecial(level, text);
    // Layout 10 is the one SaveData writes. It has no second name string, and it puts animSpeed
    // and the attached names ahead of the options, unlike the older layouts below.
    if (v >= 10) {
        snapRadius = GizmoFile_ReadFloat();
        animSpeed = GizmoFile_ReadFloat();
        ReadAttached(level, this);
        ReadOptions(this, {kPushStayPut, kPushOptionB, kPushLockZ, kPushLockX, kPushRepeatable, kPushKeepCompletion,
                           kPushNoNegative, kPushNoPositive, kPushReverseAttached});
        ReadAttachedAnimation(this);
        ComputeTargets();
        return true;
    }
    if (v >= 8) {
        if (!GizmoFile_ReadString(specialName))
            specialName[0] = 0;
    }
    std::memcpy(name, specialName, sizeof name);
    snapRadius = GizmoFile_ReadFloat();
    ReadOptions(this, {kPushStayPut, kPushOptionB, kPushLockZ, kPushLockX});
    // Layout 9 holds all its fields unconditionally, with the attached names between the two
    // option groups; older layouts fall through to the version tests.
    if (v == 9) {
        ReadOptions(this, {kPushRepeatable, kPushKeepCompletion, kPushNoNegative, kPushNoPositive});
        ReadAttached(level, this);
        ReadOption(state, kPushReverseAttached);
        animSpeed = GizmoFile_ReadFloat();
        ReadAttachedAnimation(this);
        return true;
    }
    // The tests follow the order of fields in the file, not of version numbers. Layout 5, for
    // example, reads two options, two more, then the attached names, and takes defaults for the
    // rest: no reverse, animSpeed 1 and animation only while pushed.
    if (v >= 4)
        ReadOptions(this, {kPushRepeatable, kPushKeepCompletion});
    if (v >= 5)
        ReadOptions(this, {kPushNoNegative, kPushNoPositive});
    if (v >= 3)
        ReadAttached(level, this);
    if (v >= 6) {
        ReadOption(state, kPushReverseAttached);
        animSpeed = GizmoFile_ReadFloat();
    } else {
        state &= ~kPushReverseAttached;
        animSpeed = 1.0f;
    }
    if (v >= 7) {
        ReadAttachedAnimation(this);
    } else {
        state &= ~(kPushAlwaysAnimateAttached | kPushNoAttachedControl);
        attachedOptions = kPushAnimateWhilePushed;
    }
    return false;
}

// Targets are world positions: the animation's offset plus where the special stands now. An offset
// of 2 on x with the special at 10 gives 12, so calling this after the block has moved shifts
// every target.
void GizmoPushblock::ComputeTargets()
{
    targetCount = 0;
    const float frames = GizmoPushblock_AnimFrameCount(special);
    const float* here = GizmoPushblock_Translation(special);
    if (frames > 0.0f) {
        // Only the low three bits of the frame count are kept, so the count is at most 7: 5 frames
        // give 5 targets at times 1 to 5, while 10 frames give 2.
        targetCount = static_cast<int32_t>(frames) & 7;
        for (int32_t k = 0; k < targetCount; ++k) {
            float at[3] = {};
            GizmoPushblock_AnimTranslation(special, static_cast<float>(k + 1), at);
            for (int32_t c = 0; c < 3; ++c)
                targets[k][c] = at[c] + (here ? here[c] : 0.0f);
        }
    }
    outputCount = targetCount;
}

bool GizmoPushblock::SaveData(WorldInfo*)
{
    const char* own = special ? special->Name() : nullptr;
    GizmoFile_WriteString(special ? (own ? own : "") : kNoSpecial);
    GizmoFile_WriteFloat(snapRadius);
    GizmoFile_WriteFloat(animSpeed);
    uint8_t present = 0;
    // Empty slots are neither counted nor written, so the count matches the names that follow. A
    // lone special in slot 1 is saved as one name and loads into slot 0.
    for (KuboSpecial* a : attached)
        present += a ? 1 : 0;
    GizmoFile_WriteU8(present);
    for (KuboSpecial* a : attached)
        if (a) {
            const char* n = a->Name();
            GizmoFile_WriteString(n ? n : "");
        }
    // This order must match the option lists in LoadData's layout 10 branch; the last two state
    // bits here are the first two bytes ReadAttachedAnimation takes.
    for (uint32_t bit : {kPushStayPut, kPushOptionB, kPushLockZ, kPushLockX, kPushRepeatable, kPushKeepCompletion,
                         kPushNoNegative, kPushNoPositive, kPushReverseAttached, kPushAlwaysAnimateAttached,
                         kPushNoAttachedControl})
        GizmoFile_WriteU8((state & bit) ? 1 : 0);
    GizmoFile_WriteU8((attachedOptions & kPushAnimateWhileComplete) ? 1 : 0);
    GizmoFile_WriteU8((attachedOptions & kPushAnimateWhilePushed) ? 1 : 0);
    return true;
}

void GizmoPushblock::OnPlacementChanged()
{
    GizmoPushblock_Place(special, position);
}

// ---- the manager

GizmoProgress* GizmoPushblockManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachBlock(this, [&](GizmoPushblock*, int32_t) { ++n; });
    // With no blocks there is nothing to store; SaveProgress and LoadProgress both accept the null
    // result.
    if (n <= 0)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(4);
    if (!HasArrays(progress)) {
        delete progress;
        return nullptr;
    }
    for (int32_t i = 0; i < 3; ++i)
        progress->items[i]->AllocBits(n);
    progress->items[3]->AllocBytes(n);
    return progress;
}

void GizmoPushblockManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    // Entries go back to their defaults first, then each existing block overwrites its own.
    GizmoPushblock_ResetProgress(level, progress);
    ForEachBlock(this, [&](GizmoPushblock* b, int32_t i) {
        progress->items[0]->SetBit(i, (b->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (b->flags & kGizmoVisible) ? 1 : 0);
        progress->items[2]->SetBit(i, (b->state & kPushLocked) ? 1 : 0);
        progress->items[3]->SetByte(i, b->completion);
    });
}

void GizmoPushblockManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = HasArrays(progress);
    ForEachBlock(this, [&](GizmoPushblock* b, int32_t i) {
        // Reset must come before the stored values are applied, because it turns the block active
        // and visible and clears the lock and completion. Without usable progress the block simply
        // stays in that reset state.
        b->Reset(level);
        if (!have)
            return;
        b->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
        b->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
        b->state = progress->items[2]->GetBit(i) ? (b->state | kPushLocked) : (b->state & ~kPushLocked);
        b->completion = progress->items[3]->GetByte(i);
    });
}

void GizmoPushblockManager::EndLoad(WorldInfo*)
{
    // Gizmos of other types fail the cast and are kept.
    GizmoManager_DeleteWhere(this, [](GizmoBase* g) {
        auto* b = dynamic_cast<GizmoPushblock*>(g);
        return b && !b->special;
    });
    // The level's special table keeps no mark for a pushed special.
}

void GizmoPushblockManager::OnGizmoDeleted(GizmoBase*)
{
    if (blockCount > 0)
        --blockCount;
    // The level record keeps no obstacle marker or object-group bit to clear.
}

GizmoBase* GizmoPushblockManager::NewGizmo(WorldInfo* level, const float* position, uint16_t)
{
    auto* b = new (std::nothrow) GizmoPushblock();
    if (!b)
        return nullptr;
    // special is still null here, so this leaves engineObject at -1, a zero box and placement on
    // the shared zero vector.
    b->Reset(level);
    b->SetPosition(position);
    ++blockCount;
    return b;
}

GizmoBase* GizmoPushblockManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                             uint16_t angleY, uint16_t, int32_t root)
{
    auto* t = dynamic_cast<GizmoPushblock*>(from);
    if (!t)
        return nullptr;
    auto* b = dynamic_cast<GizmoPushblock*>(CreateGizmo(this, level, position, angleY, 0));
    if (!b)
        return nullptr;
    b->pushingCharacter = t->pushingCharacter;
    b->engineObject = t->engineObject;
    b->snapRadius = t->snapRadius;
    std::memcpy(b->specialName, t->specialName, sizeof b->specialName);
    b->fallHeight = t->fallHeight;
    b->groundHeight = t->groundHeight;
    b->slideTimer = t->slideTimer;
    b->landingHeight = t->landingHeight;
    std::memcpy(b->cornerMaterials, t->cornerMaterials, sizeof b->cornerMaterials);
    std::memcpy(b->safeCornerMaterials, t->safeCornerMaterials, sizeof b->safeCornerMaterials);
    std::memcpy(b->cornerSurfaces, t->cornerSurfaces, sizeof b->cornerSurfaces);
    std::memcpy(b->targets, t->targets, sizeof b->targets);
    b->animSpeed = t->animSpeed;
    std::memcpy(b->attached, t->attached, sizeof b->attached); // shared with the template
    std::memcpy(b->attachedOffsets, t->attachedOffsets, sizeof b->attachedOffsets);
    std::memcpy(b->attachedSlideStarts, t->attachedSlideStarts, sizeof b->attachedSlideStarts);
    std::memcpy(b->velocity, t->velocity, sizeof b->velocity);
    std::memcpy(b->wantedVelocity, t->wantedVelocity, sizeof b->wantedVelocity);
    std::memcpy(b->anchor, t->anchor, sizeof b->anchor);
    std::memcpy(b->boundsMin, t->boundsMin, sizeof b->boundsMin);
    std::memcpy(b->boundsMax, t->boundsMax, sizeof b->boundsMax);
    b->state = t->state;
    b->targetCount = t->targetCount;
    b->outputCount = t->outputCount;
    b->attachedCount = t->attachedCount;
    b->completion = t->completion;
    b->attachedOptions = t->attachedOptions;
    // The low 16 flag bits stay the new block's own and the high 16 come from the template:
    // 0x00000003 and 0x00050001 combine to 0x00050003.
    b->flags = (b->flags & 0xFFFF) | (t->flags & 0xFFFF0000u);
    b->special = t->special ? GizmoPushblock_InstanceSpecial(level, t->special, position, angleY, root) : nullptr;
    // placement is taken from the clone's own special; copying the template's pointer would make
    // the clone read and move the template's special.
    float* at = GizmoPushblock_Translation(b->special);
    b->placement = at ? at : gZeroPlacement;
    return b;
}

uint32_t GizmoPushblockManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az, float,
                                            int32_t colour, int32_t, int32_t)
{
    auto* b = dynamic_cast<GizmoPushblock*>(gizmo);
    if (!b || !b->special || !at || GizmoPushblock_EngineObject(b->special) < 0)
        return 0;
    // The cast to unsigned comes before the shift so that a top byte of 0x80 or more is not
    // sign-extended: 0x80FFFFFF gives 128 / 255, about 0.5.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    GizmoPushblock_DrawGhost(b->special, at, static_cast<uint16_t>(ax), static_cast<uint16_t>(ay),
                              static_cast<uint16_t>(az), alpha);
    return 1;
}

void GizmoPushblockManager::OnGraphEvent103(uint32_t graph)
{
    GizmoManager::OnGraphEvent103(graph);
    ForEachBlock(this, [&](GizmoPushblock* b, int32_t) {
        if (b->special)
            GizmoAIGraph_MarkBlockNode(graph, b);
    });
}

// Links around each block for the AI: at one and three times its width and
// depth, each point once with the area at the link's first end and once at its second.
void GizmoPushblockManager::OnGraphBuilt(uint32_t graph)
{
    GizmoManager::OnGraphBuilt(graph);
    ForEachBlock(this, [&](GizmoPushblock* b, int32_t) {
        const float* p = b->placement ? b->placement : gZeroPlacement;
        const float start[3] = {p[0], p[1] + 0.4f, p[2]};
        void* area = GizmoAIGraph_AreaBelow(graph, start, 150.0f);
        // Leaves only this block without links; the walk goes on to the next one.
        if (!area)
            return;
        // The box comes from Reset, so a block without bounds has zero width and depth and all its
        // points fall on its own position.
        const float w = b->boundsMax[0] - b->boundsMin[0], d = b->boundsMax[2] - b->boundsMin[2];
        for (float scale : {1.0f, 3.0f})
            for (int32_t areaFirst : {1, 0}) {
                // Four sides, two distances and two link directions make 16 links per block. For a
                // block at x 10 with width 2, the x points are 12 and 8 at scale 1, then 16 and 4
                // at scale 3.
                const float offsets[4][2] = {{w, 0}, {-w, 0}, {0, d}, {0, -d}};
                for (const auto& o : offsets) {
                    const float point[3] = {p[0] + o[0] * scale, p[1], p[2] + o[1] * scale};
                    GizmoAIGraph_BlockLink(graph, area, point, areaFirst, b, "Jump", "DoubleJump");
                }
            }
    });
}

void GizmoPushblock_MarkSpecials(GizmoPushblockManager* manager)
{
    ForEachBlock(manager, [](GizmoPushblock* b, int32_t) {
        if (b->special)
            b->special->flags |= kSpecialSaveMatrix;
    });
}

GizmoPushblockManager* GizmoPushblock_GetManager(WorldInfo* level)
{
    return gGizmoPushblockType >= 0
               ? dynamic_cast<GizmoPushblockManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoPushblockType))
               : nullptr;
}

void GizmoPushblock_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    // These defaults match what Reset gives a block: active, visible, unlocked and with nothing
    // complete.
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
    progress->items[3]->Fill(0);
}

void PushBlocks_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "PushBlocks", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoPushblock_ResetProgress;
    descriptor->hooks.flags = 0x181;
    // Storing the index is what lets GizmoPushblock_GetManager find this type's manager.
    gGizmoPushblockType = static_cast<int32_t>(typeIndex);
}
