/*
 * Gizmos of one type live in two intrusive lists: `gizmos` links the objects themselves, while
 * `active` links small separate nodes and goes in step with the kGizmoListed flag. New gizmos come
 * from CreateGizmo (placed or runtime) or InstanceGizmo (copies that point at a template), both
 * built on the type's virtual factories. DeleteGizmo is the way out during play: it tells the
 * other managers, takes dependent instances along and clears outside references before the memory
 * goes. TearDown skips that bookkeeping because the whole manager is going. Load and SaveGizmos
 * mirror each other field by field, so a change to one needs the same change in the other.
 */
#include "game/gizmos/GizmoManager.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/gizmos/GizmoPlatforms.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/sound/SpecialSfx.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cstring>

GizmoManager::GizmoManager() : IFrameworkEventListener(kGizmoManagerMask) {}

GizmoManager::~GizmoManager() { TearDown(); }

void GizmoManager::OnGraphEvent103(uint32_t graph) { GizmoPlatform_OnGraphEvent103(this, graph); }
void GizmoManager::OnGraphBuilt(uint32_t graph) { GizmoPlatform_OnGraphBuilt(this, graph); }

// Frees the lists directly instead of calling DeleteGizmo, so no manager gets OnGizmoRemoved and
// neither groups nor instanceCount are updated. The active nodes go first because they point at
// gizmos.
void GizmoManager::TearDown()
{
    while (GizmoActiveNode* node = active.First()) {
        active.Unlink(node);
        node->gizmo->SetFlag(kGizmoListed, 0);
        delete node;
    }
    // Shutdown runs over the whole list before the first delete, so a gizmo whose Shutdown looks
    // at another one of this list still finds it alive.
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->Shutdown();
    while (GizmoBase* g = gizmos.First()) {
        gizmos.Unlink(g);
        delete g;
    }
}

// Returns 1 for handled and unhandled event types alike. The word passed to the graph hooks stays
// 0 when the event is neither level data nor an AI event.
int32_t GizmoManager::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    // The AI data word rides in a level-data record; other records carry none.
    const auto* levelData = dynamic_cast<ThingLevelData*>(event);
    uint32_t word = levelData ? levelData->words[0] : 0;
    // The AI's own events name their manager; the passes take its graph word.
    if (const auto* ai = dynamic_cast<AIEventData*>(event))
        word = GizmoAIGraph_Begin(reinterpret_cast<AIManager*>(ai->value));
    switch (type) {
    case 0x101:
        OnGraphBuilt(word);
        break;
    case 0x102:
        OnGraphBuildDone(word);
        break;
    case 0x103:
        OnGraphEvent103(word);
        break;
    case 0x104:
    case 0x4006:
        OnGraphCleared(word);
        break;
    case 0x4004: {
        WorldInfo* level = context;
        LevelContainer* own = GizmoWorld_Container(level);
        const auto* thingData = dynamic_cast<ThingEventData*>(event);
        LevelContainer* target = thingData ? thingData->levelContainer : nullptr;
        // The event must name the container of this manager's own level. An event without a
        // container leaves target null, which cannot equal the non-null own, so it is ignored too.
        if (!level || !own || own != target)
            break;
        for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
            GizmoObjectLink* link = g->objectLink;
            if (!link || !(link->linkFlags & kObjectLinkInUse) || !link->pendingName)
                continue;
            // The name is taken out of the link before attaching, which makes this local its one
            // owner. ObjectLink_AttachLocator may store a pending name in the link again, and that
            // must not collide with the string it is reading. The string is freed below whatever
            // the link's kind.
            char* pending = link->pendingName;
            link->pendingName = nullptr;
            if (link->kind == 3)
                ObjectLink_AttachLocator(g, level, pending, link->extra);
            RyMemFree(0, pending);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

void GizmoManager::Draw(WorldInfo* level, float frameTime)
{
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->Draw(level, frameTime);
}

void GizmoManager::LevelStarted(int32_t arg)
{
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->OnLevelStarted(arg);
}

void GizmoManager::LevelEnded(int32_t arg)
{
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        g->OnLevelEnded(arg);
}

// Deletes just the gizmos flagged kGizmoTemporary, with their instances; the others stay. Example:
// in the list A (temporary), iA (instance of A), B (temporary), deleting A also frees iA, which
// the saved next pointed at. The search therefore restarts at the head and finds B. Each round
// removes at least one gizmo, so the loop ends.
void GizmoManager::DeleteAll()
{
    for (GizmoBase* g = gizmos.First(); g;) {
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        if (g->flags & kGizmoTemporary) {
            DeleteGizmo(this, g, 0);
            // Deleting may take later gizmos (instances) with it.
            next = gizmos.First();
            while (next && !(next->flags & kGizmoTemporary))
                next = CSListHeader<GizmoBase>::Next(next);
        }
        g = next;
    }
}

namespace {
// Takes the gizmo's node off the active list.
void Unlist(GizmoManager* manager, GizmoBase* gizmo)
{
    // A gizmo has at most one node, since UpdateActiveList appends one just when kGizmoListed is
    // clear. The loop breaks right after the delete because its step would read the freed node's
    // link.
    for (GizmoActiveNode* node = manager->active.First(); node; node = CSListHeader<GizmoActiveNode>::Next(node)) {
        if (node->gizmo == gizmo) {
            manager->active.Unlink(node);
            delete node;
            break;
        }
    }
    gizmo->SetFlag(kGizmoListed, 0);
}

void Link(GizmoManager* manager, GizmoBase* gizmo, int32_t runtime)
{
    manager->gizmos.Append(gizmo);
    gizmo->manager = manager;
    // Indices count up and are not handed back on deletion, so gaps are normal and an index is not
    // a position in the list. The 16-bit counter starts over after 65535.
    gizmo->index = manager->nextIndex++;
    gizmo->managed = 1;
    // The address serves as the id, so it is unique among living gizmos but means nothing in a
    // later run.
    gizmo->id = reinterpret_cast<uintptr_t>(gizmo);
    // The type index is narrowed to 8 bits here, so it has to stay within 0 to 255 for
    // Gizmo_InstanceFromTemplate to find the right manager again.
    gizmo->typeIndex = static_cast<uint8_t>(manager->typeIndex);
    gizmo->editorTag = 0;
    gizmo->flags |= kGizmoVisible | kGizmoActive;
    gizmo->SetFlag(kGizmoRuntime, runtime);
}
} // namespace

// The base NewGizmo returns null, so a type that does not override it creates nothing. Linking
// comes before SetPosition, so the gizmo already knows its manager when it is moved. A null
// position keeps whatever NewGizmo set.
GizmoBase* GizmoManager::CreateGizmo(GizmoManager* manager, WorldInfo* level, const float* position,
                                     uint16_t angleY, int32_t runtime)
{
    if (!manager)
        return nullptr;
    GizmoBase* gizmo = manager->NewGizmo(level, position, angleY);
    if (!gizmo)
        return nullptr;
    Link(manager, gizmo, runtime);
    gizmo->angleY = angleY;
    if (position)
        gizmo->SetPosition(position);
    return gizmo;
}

// Unlike CreateGizmo this does not call Link: putting the copy in the list and setting its
// manager, index and typeIndex is left to the type's CloneGizmo. What follows here is what makes
// it an instance: template pointer, placement, inherited values, name, group and object link.
GizmoBase* GizmoManager::InstanceGizmo(GizmoManager* manager, WorldInfo* level, GizmoBase* templateGizmo,
                                       const float* position, uint16_t angleX, uint16_t angleY, uint16_t angleZ,
                                       int16_t groupId, int32_t groupFlag, int32_t cloneArg, int32_t runtime)
{
    if (!manager || !templateGizmo)
        return nullptr;
    GizmoBase* gizmo = manager->CloneGizmo(level, templateGizmo, position, angleX, angleY, angleZ, cloneArg);
    if (!gizmo)
        return nullptr;
    gizmo->id = reinterpret_cast<uintptr_t>(gizmo);
    // A non-null template is what marks an instance from here on: DeleteGizmo chooses its branch
    // by it and SaveGizmos leaves such gizmos out.
    gizmo->templateGizmo = templateGizmo;
    // Written straight into the field rather than through SetPosition; the PlacementChanged call
    // near the end reports the finished placement once, after group and object link are in place.
    if (position)
        std::memcpy(gizmo->position, position, sizeof gizmo->position);
    gizmo->angleX = angleX;
    gizmo->angleY = angleY;
    gizmo->StoreAngleZ(angleZ);
    gizmo->userValue = templateGizmo->userValue;
    gizmo->instanceByte = templateGizmo->instanceByte;
    gizmo->flags |= kGizmoVisible | kGizmoActive;
    gizmo->SetFlag(kGizmoRuntime, runtime);
    // The name is an "i" before the template's name, made unique by a number: "door" gives
    // "idoor", then "idoor1". At most 31 characters are appended, so the text and its terminator
    // take 33 of the 40 bytes. If no name is granted, the instance stays nameless.
    char base[40] = "i";
    RyStrNCat(base, templateGizmo->name, 31);
    if (!GizmoSys_MakeUniqueName(manager->gizmoSys, "", base, gizmo->name, sizeof gizmo->name))
        gizmo->name[0] = 0;
    if (level && level->level && !(level->level->flags & 1))
        GizmoGroup_AddInstance(level, gizmo, groupId, groupFlag);
    // A template on a scene object puts its instance on this level's object of that name.
    ObjectLink_CopyFromTemplate(gizmo, level, cloneArg);
    gizmo->PlacementChanged(1);
    ++manager->instanceCount;
    return gizmo;
}

GizmoBase* Gizmo_InstanceFromTemplate(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                      uint16_t angleX, uint16_t angleY, uint16_t angleZ, int16_t groupId,
                                      int32_t groupFlag, int32_t cloneArg)
{
    if (!gGizmoTypes || !templateGizmo)
        return nullptr;
    // The manager is looked up in the target level by the template's type index, not taken from
    // the template, so a template of another world still puts its instance in this level's list.
    GizmoManager* manager = GizmoSys_GetManager(GizmoWorld_GizmoSys(level), templateGizmo->typeIndex);
    if (!manager)
        return nullptr;
    return GizmoManager::InstanceGizmo(manager, level, templateGizmo, position, angleX, angleY, angleZ, groupId,
                                       groupFlag, cloneArg, 0);
}

// The order matters: other managers hear of the gizmo while it is still whole, then it leaves its
// group, its active node and the builder, then it shuts down, and last it is unlinked and freed.
void GizmoManager::DeleteGizmo(GizmoManager* manager, GizmoBase* gizmo, int32_t flag)
{
    if (!manager || !gizmo)
        return;
    // Managers of other types are told as well, since they may hold a pointer to this gizmo. Slots
    // without a manager are skipped.
    if (GizmoSys* gizmoSys = manager->gizmoSys; gizmoSys && gizmoSys->slots)
        for (int32_t i = 0; i < GizmoTypes_Count(); ++i)
            if (GizmoManager* other = gizmoSys->slots[i].manager)
                other->OnGizmoRemoved(gizmo);
    if (!gizmo->templateGizmo) {
        if (gizmo->groupLink)
            GizmoGroupTemplate_RemoveMember(gizmo->groupLink, gizmo);
        // Instances of this gizmo go first; each deletion may change the list.
        for (GizmoBase* g = manager->gizmos.First(); g;) {
            if (g != gizmo && g->templateGizmo == gizmo) {
                DeleteGizmo(manager, g, 0);
                g = manager->gizmos.First();
                continue;
            }
            g = CSListHeader<GizmoBase>::Next(g);
        }
    } else {
        if (gizmo->groupRecord)
            GizmoGroup_RemoveInstance(gizmo->groupRecord, gizmo, flag);
        // The guard keeps the unsigned count from wrapping below 0.
        if (manager->instanceCount)
            --manager->instanceCount;
    }
    if (gizmo->flags & kGizmoListed)
        Unlist(manager, gizmo);
    if (GizmoWorld_BuilderPresent())
        Builder_UnlinkGizmo(gizmo);
    gizmo->Shutdown();
    manager->OnGizmoDeleted(gizmo);
    manager->gizmos.Unlink(gizmo);
    delete gizmo;
    // The gizmo may have taken its specials with it: no sound trigger may keep
    // one. A set's gizmos work in a world of their own; the bindings are the
    // current level's.
    WorldInfo* current = GizmoWorld_CurrentLevel();
    SpecialSfx_DropDeadBindings(manager->context);
    if (current != manager->context)
        SpecialSfx_DropDeadBindings(current);
}

// Deletes the gizmo or, for a grouped instance, each instance in its group. Before a gizmo is
// deleted it is taken out of the level's flow and lets go of what is attached to it.
void GizmoManager::DeleteGizmoTree(GizmoManager* manager, GizmoBase* gizmo)
{
    if (!gizmo)
        return;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    auto release = [&](GizmoBase* g) {
        GIZFLOW_RemoveGizmo(GizmoWorld_LevelFlow(level), nullptr, g);
        g->ReleaseAttached();
    };
    release(gizmo);
    if (gizmo->templateGizmo && gizmo->groupRecord) {
        GizmoGroup* group = gizmo->groupRecord;
        // Counted up front so the loop can end without touching the group again. With two members,
        // the second deletion frees the group, n is 0, and the condition does not read the freed
        // record.
        int32_t n = 0;
        for (GizmoListItem* item = group->members.items.First(); item;
             item = CSListHeader<GizmoListItem>::Next(item))
            n += item->instance ? 1 : 0;
        // The group deletes itself with its last instance: stop counting down before that.
        while (n >= 1) {
            GizmoBase* member = nullptr;
            for (GizmoListItem* item = group->members.items.First(); item && !member;
                 item = CSListHeader<GizmoListItem>::Next(item))
                member = item->instance;
            if (!member)
                break;
            if (member != gizmo)
                release(member);
            --n;
            // Members can be of different types, so each is deleted through its own manager and
            // not the one passed in.
            DeleteGizmo(member->manager, member, 1);
        }
    } else {
        DeleteGizmo(manager, gizmo, 1);
    }
    // No builder refresh is built: the builder's data stay marked as they were.
}

// Brings the active list in line with the flags. A gizmo with just kGizmoWake is listed in this
// pass, loses the wake flag at the end of it and is unlisted in the next; kGizmoKeepListed keeps
// it on.
void GizmoManager::UpdateActiveList(GizmoManager* manager)
{
    if (!manager)
        return;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        if (g->flags & (kGizmoKeepListed | kGizmoWake)) {
            if (!(g->flags & kGizmoListed)) {
                // When no node can be allocated the gizmo stays unlisted, flag and list still
                // agreeing. A keep-listed gizmo is tried again on the next pass.
                auto* node = new (std::nothrow) GizmoActiveNode();
                if (node) {
                    node->gizmo = g;
                    manager->active.Append(node);
                    g->flags |= kGizmoListed;
                }
            }
        } else if (g->flags & kGizmoListed) {
            Unlist(manager, g);
        }
        g->flags &= ~kGizmoWake;
    }
}

GizmoBase* GizmoManager::FindGizmo(GizmoManager* manager, const char* name)
{
    if (!manager || !name)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (Gizmo_NameEquals(g->name, name))
            return g;
    return nullptr;
}

GizmoBase* GizmoManager::FindGizmoByIndex(GizmoManager* manager, uint16_t index)
{
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (g->index == index)
            return g;
    return nullptr;
}

WorldInfo* GizmoManager_GetLevel(GizmoManager* manager) { return manager ? manager->context : nullptr; }

// Shrinks the manager's list to this one link so that the type's own Draw override does the work.
// Draw must not add or remove gizmos meanwhile, as the saved header is written back over the list.
// The neighbours' links are not touched, so restoring the header and this link's two pointers is
// enough.
void GizmoBase_DrawAlone(GizmoBase* gizmo, WorldInfo* level, float frameTime)
{
    GizmoManager* manager = gizmo ? gizmo->manager : nullptr;
    if (!manager)
        return;
    CSListLinkBase* link = CSListLink<GizmoBase>::LinkOf(gizmo);
    CSListHeader<GizmoBase> saved = manager->gizmos;
    CSListLinkBase* next = link->next;
    CSListLinkBase* prev = link->prev;
    link->next = link->prev = nullptr;
    manager->gizmos.first = manager->gizmos.last = link;
    manager->gizmos.count = 1;
    manager->Draw(level, frameTime);
    manager->gizmos = saved;
    link->next = next;
    link->prev = prev;
}

// The type's section: header, then one record per gizmo, each inside the section's bytes.
bool GizmoManager::Load(WorldInfo* level, int32_t fileVersion)
{
    const GizmoTypeRecord* record = GizmoTypes_Record(typeIndex);
    const bool compact = record && (record->hooks.flags & kGizmoTypeCompactHeader);
    int32_t sectionVersion = 0;
    int32_t count = 0;
    // The compact header takes 3 bytes (1 for the version, 2 for the count), the full one 8.
    // SaveGizmos picks the width by the same type flag.
    if (compact) {
        sectionVersion = GizmoFile_ReadS8();
        count = GizmoFile_ReadS16();
    } else {
        sectionVersion = GizmoFile_ReadS32();
        count = GizmoFile_ReadS32();
    }
    LoadSectionHeader(level);
    LoadRecords(this, level, fileVersion, sectionVersion, count);
    return true;
}

void GizmoManager::LoadRecords(GizmoManager* manager, WorldInfo* level, int32_t fileVersion, int32_t sectionVersion,
                               int32_t count)
{
    // Every record takes at least a byte, so no section holds more records
    // than bytes; a count past them, or a record that reads nothing (a
    // version its type does not read), refuses the file.
    if (count < 0 || count > GizmoFile_ReadLeft()) {
        GizmoFile_Refuse("Gizmo section counts more records than it has bytes");
        return;
    }
    // A section that runs out before the count is reached ends the loop without a refusal here;
    // the gizmos already read stay.
    for (int32_t i = 0; i < count && !GizmoFile_Overrun() && GizmoFile_ReadLeft() > 0; ++i) {
        GizmoBase* gizmo = CreateGizmo(manager, level, nullptr, 0, 0);
        if (!gizmo)
            break; // the rest of the section is skipped by the reader
        const int64_t before = GizmoFile_ReadLeft();
        gizmo->Load(level, fileVersion, sectionVersion);
        if (GizmoFile_ReadLeft() >= before) {
            DeleteGizmo(manager, gizmo, 0);
            GizmoFile_Refuse("Gizmo record of an unknown version or empty");
            return;
        }
    }
}

// Instances, temporary and runtime gizmos are left out. The count written ahead of the records
// must match the number of Save calls, so both loops test the same condition: three placed gizmos,
// two instances and a runtime one write a count of 3. With nothing to save, not even a header is
// written.
void GizmoManager::SaveGizmos(WorldInfo* level, int32_t fileVersion)
{
    int32_t placed = 0;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        placed += g->templateGizmo || (g->flags & (kGizmoTemporary | kGizmoRuntime)) ? 0 : 1;
    if (!placed)
        return;
    const GizmoTypeRecord* record = GizmoTypes_Record(typeIndex);
    const int32_t version = static_cast<int32_t>(GetSectionVersion());
    if (record && (record->hooks.flags & kGizmoTypeCompactHeader)) {
        GizmoFile_WriteS8(static_cast<int8_t>(version));
        GizmoFile_WriteS16(static_cast<int16_t>(placed));
    } else {
        GizmoFile_WriteS32(version);
        GizmoFile_WriteS32(placed);
    }
    SaveSectionHeader(level, fileVersion);
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (!g->templateGizmo && !(g->flags & (kGizmoTemporary | kGizmoRuntime)))
            g->Save(level);
}

void KuboGizmoManager_EnterClassTable(KuboGizmoManager* manager, WorldInfo* level, int32_t classId)
{
    LevelContainer* container = GizmoWorld_Container(level);
    // The last term does the work: SetManager runs only if the class id is still free. A manager
    // that comes second for an id, or is refused, keeps inClassTable at 0.
    if (manager && container && !LevelContainer_GetManager(container, classId) &&
        LevelContainer_SetManager(container, classId, manager)) {
        LevelContainer::AddThing(container, manager);
        manager->inClassTable = 1;
        manager->classTableIndex = static_cast<uint32_t>(classId);
    }
}

void* GizmoManager_NextInList(GizmoManager* manager, void* current)
{
    if (!current)
        return manager->gizmos.First();
    // The given pointer is compared with the list and not followed, so one that is no longer in
    // the list yields null instead of a read through it. The manager itself must not be null.
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == current)
            return CSListHeader<GizmoBase>::Next(g);
    return nullptr;
}

// The container holds the hint manager as one of its things; if none could be made, hintManager
// stays null and nothing is added.
void KuboLevelContainer::Setup()
{
    hintManager = GizmoHintManager_Create(this);
    if (hintManager)
        LevelContainer::AddThing(this, GizmoHintManager_AsThing(hintManager));
}
