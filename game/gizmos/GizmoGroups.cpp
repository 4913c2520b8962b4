#include "game/gizmos/GizmoGroups.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

int32_t gGizmoGroupType = -1;

namespace {
GizmoManager* CreateGroupManager(WorldInfo*) { return new (std::nothrow) GizmoGroupManager(); }

void Wire(WorldInfo* level, GizmoBase* from, GizmoBase* to) { GIZFLOW_WireGizmos(level, from, to); }
void Unwire(WorldInfo* level, GizmoBase* from, GizmoBase* to)
{
    GIZFLOW_UnwireGizmos(GizmoWorld_LevelFlow(level), from, to);
}

GizmoListItem* NextItem(GizmoListItem* item) { return item ? CSListHeader<GizmoListItem>::Next(item) : nullptr; }

// The first member flagged default (else the first) becomes the only default.
void SettleDefault(GizmoGroupTemplate* t)
{
    t->defaultMember = nullptr;
    for (GizmoListItem* item = t->members.items.First(); item && !t->defaultMember; item = NextItem(item))
        if (item->value & kGroupMemberDefault)
            t->defaultMember = item;
    if (!t->defaultMember)
        t->defaultMember = t->members.items.First();
    for (GizmoListItem* item = t->members.items.First(); item; item = NextItem(item))
        item->value = item == t->defaultMember ? (item->value | kGroupMemberDefault) : (item->value & ~kGroupMemberDefault);
}

bool HasOtherInstance(GizmoGroup* group)
{
    for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item))
        if (item->instance)
            return true;
    return false;
}

// At teardown the instances may be gone already (managers go in type order):
// they are then not touched.
void DeleteGroup(GizmoGroup* group, bool instancesAlive = true)
{
    if (group->manager)
        group->manager->groups.Unlink(group);
    for (GizmoListItem* item = group->members.items.First(); instancesAlive && item; item = NextItem(item))
        if (item->instance && item->instance->groupRecord == group)
            item->instance->groupRecord = nullptr;
    delete group;
}

void RenumberGroups(GizmoGroupManager* manager)
{
    uint16_t id = 0;
    for (GizmoGroup* g = manager->groups.First(); g; g = CSListHeader<GizmoGroup>::Next(g)) {
        g->id = ++id;
        g->changed = 0;
    }
}
} // namespace

void GizmoGroup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizmoGroup", "", CreateGroupManager);
    descriptor->hooks.flags = 0x80 | 0x200 | 0x400;
    gGizmoGroupType = static_cast<int32_t>(typeIndex);
}

namespace {
GizmoGroupManager* ManagerOf(GizmoSys* gizmoSys)
{
    return static_cast<GizmoGroupManager*>(GizmoSys_GetManager(gizmoSys, gGizmoGroupType));
}

void BindMembers(GizmoGroupManager* manager)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* t = static_cast<GizmoGroupTemplate*>(g);
        GizmoList_Resolve(&t->members, manager->gizmoSys);
        for (GizmoListItem* item = t->members.items.First(); item; item = NextItem(item))
            if (item->gizmo)
                item->gizmo->groupLink = t;
    }
}

void Rebuild(GizmoSys* gizmoSys);
} // namespace

GizmoGroupManager* GizmoGroups_Manager(WorldInfo* level) { return ManagerOf(GizmoWorld_GizmoSys(level)); }

void GizmoGroups_BindTemplates(GizmoSys* gizmoSys)
{
    if (GizmoGroupManager* manager = ManagerOf(gizmoSys))
        BindMembers(manager);
}

void GizmoGroups_FinishLoad(GizmoSys* gizmoSys, WorldInfo*) { Rebuild(gizmoSys); }

GizmoGroupManager::~GizmoGroupManager()
{
    while (GizmoGroup* group = groups.First())
        DeleteGroup(group, false);
    TearDown();
}

GizmoBase* GizmoGroupManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoGroupTemplate();
}

void GizmoGroupManager::EndLoad(WorldInfo*)
{
    RenumberGroups(this);
    BindMembers(this);
}

bool GizmoGroupTemplate::LoadData(WorldInfo*, int32_t sectionVersion)
{
    if (sectionVersion < 2) {
        char ignored[32];
        GizmoFile_ReadString(ignored);
        float at[3];
        GizmoFile_ReadVec3(at);
    }
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    GizmoList_Load(&members);
    SettleDefault(this);
    return !GizmoFile_Overrun();
}

bool GizmoGroupTemplate::SaveData(WorldInfo*)
{
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    GizmoList_Save(&members);
    return true;
}

GizmoGroupTemplate* GizmoGroupTemplate_Create(WorldInfo* level, const char* name)
{
    GizmoGroupManager* manager = GizmoGroups_Manager(level);
    if (!manager)
        return nullptr;
    auto* t = static_cast<GizmoGroupTemplate*>(GizmoManager::CreateGizmo(manager, level, nullptr, 0, 0));
    if (t && !GizmoSys_MakeUniqueName(manager->gizmoSys, "", name ? name : "group", t->name, sizeof t->name))
        t->name[0] = 0;
    return t;
}

bool GizmoGroupTemplate_AddMember(GizmoGroupTemplate* t, GizmoBase* gizmo, bool unique, bool makeDefault)
{
    if (!t)
        return false;
    GizmoListItem* item = GizmoList_Add(&t->members, gizmo, unique);
    if (!item)
        return false;
    if (gizmo)
        gizmo->groupLink = t;
    if (!t->defaultMember || makeDefault) {
        for (GizmoListItem* i = t->members.items.First(); i; i = NextItem(i))
            i->value &= ~kGroupMemberDefault;
        item->value |= kGroupMemberDefault;
        t->defaultMember = item;
    }
    return true;
}

void GizmoGroupTemplate_RemoveMember(GizmoGroupTemplate* t, GizmoBase* gizmo)
{
    if (!t)
        return;
    if (t->defaultMember && t->defaultMember->gizmo == gizmo)
        t->defaultMember = nullptr;
    GizmoList_Remove(&t->members, gizmo);
}

GizmoGroup* GizmoGroup_Create(GizmoGroupManager* manager, GizmoGroupTemplate* t, uint16_t id)
{
    if (!manager || !t)
        return nullptr;
    if (id == 0) {
        int32_t largest = 0;
        for (GizmoGroup* g = manager->groups.First(); g; g = CSListHeader<GizmoGroup>::Next(g))
            largest = g->id > largest ? g->id : largest;
        if (largest + 1 > 0x7FFF) {
            RenumberGroups(manager);
            largest = static_cast<int32_t>(manager->groups.count);
        }
        id = static_cast<uint16_t>(largest + 1);
    }
    auto* group = new (std::nothrow) GizmoGroup();
    if (!group)
        return nullptr;
    group->groupTemplate = t;
    group->id = id;
    group->manager = manager;
    for (GizmoListItem* member = t->members.items.First(); member; member = NextItem(member))
        GizmoList_Add(&group->members, member->gizmo, false);
    manager->groups.Append(group);
    return group;
}

GizmoGroup* GizmoGroup_AddInstance(WorldInfo* level, GizmoBase* gizmo, int32_t groupId, int32_t wire)
{
    GizmoBase* root = GizmoBase::GetRootTemplate(gizmo);
    GizmoGroupManager* manager =
        gizmo && gizmo->manager ? ManagerOf(gizmo->manager->gizmoSys) : GizmoGroups_Manager(level);
    if (!root || !root->groupLink || !manager)
        return nullptr;
    GizmoGroupTemplate* t = root->groupLink;
    GizmoGroup* group = nullptr;
    if (groupId > 0) {
        for (GizmoGroup* g = manager->groups.First(); g && !group; g = CSListHeader<GizmoGroup>::Next(g))
            if (g->id == groupId)
                group = g;
        if (group && group->groupTemplate != t)
            group = GizmoGroup_Create(manager, t, 0);
        else if (!group)
            group = GizmoGroup_Create(manager, t, static_cast<uint16_t>(groupId));
        else
            t = nullptr; // joined an existing group
    } else {
        group = GizmoGroup_Create(manager, t, 0);
    }
    if (!group)
        return nullptr;
    if (t) {
        std::memcpy(group->position, gizmo->position, sizeof group->position);
        group->angleY = gizmo->angleY;
    }
    gizmo->groupRecord = group;
    GizmoBase* prev = nullptr;
    GizmoBase* next = nullptr;
    bool passed = false;
    for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item)) {
        if (!passed && item->gizmo == root) {
            if (item->instance && item->instance != gizmo)
                group->changed = 1;
            item->instance = gizmo;
            passed = true;
        } else if (item->instance && item->instance != gizmo) {
            if (!passed)
                prev = item->instance;
            else if (!next)
                next = item->instance;
        }
    }
    if (wire) {
        if (prev && next)
            Unwire(level, prev, next);
        if (prev)
            Wire(level, prev, gizmo);
        if (next)
            Wire(level, gizmo, next);
    }
    return group;
}

void GizmoGroup_RemoveInstance(GizmoGroup* group, GizmoBase* gizmo, int32_t rewire)
{
    if (!group || !gizmo)
        return;
    GizmoBase* prev = nullptr;
    GizmoBase* next = nullptr;
    bool passed = false;
    for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item)) {
        if (!passed && item->instance == gizmo) {
            item->instance = nullptr;
            passed = true;
        } else if (item->instance) {
            if (!passed)
                prev = item->instance;
            else if (!next)
                next = item->instance;
        }
    }
    gizmo->groupRecord = nullptr;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    if (rewire && level) {
        if (prev)
            Unwire(level, prev, gizmo);
        if (next) {
            Unwire(level, gizmo, next);
            if (prev)
                Wire(level, prev, next);
        }
    }
    if (!HasOtherInstance(group))
        DeleteGroup(group);
}

GizmoBase* GizmoGroup_FindMemberInstance(GizmoGroup* group, GizmoBase* memberTemplate)
{
    if (!group || !memberTemplate)
        return nullptr;
    for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item))
        if (item->gizmo == memberTemplate)
            return item->instance;
    return nullptr;
}

void GizmoGroup_ShowDefaultMember(GizmoGroup* group)
{
    if (!group || !group->groupTemplate)
        return;
    GizmoListItem* held = group->members.items.First();
    for (GizmoListItem* member = group->groupTemplate->members.items.First(); member; member = NextItem(member)) {
        if (held && held->instance) {
            const int32_t on = (member->value & kGroupMemberDefault) ? 1 : 0;
            held->instance->SetVisible(on);
            held->instance->SetActive(on);
        }
        held = NextItem(held);
    }
}

void GizmoGroups_WireAll(WorldInfo* level)
{
    GizmoGroupManager* manager = GizmoGroups_Manager(level);
    for (GizmoGroup* g = manager ? manager->groups.First() : nullptr; g; g = CSListHeader<GizmoGroup>::Next(g)) {
        GizmoBase* last = nullptr;
        for (GizmoListItem* item = g->members.items.First(); item; item = NextItem(item)) {
            if (!item->instance)
                continue;
            if (last)
                Wire(level, last, item->instance);
            last = item->instance;
        }
    }
}

void GizmoGroups_ShowDefaultMembers(WorldInfo* level)
{
    GizmoGroupManager* manager = GizmoGroups_Manager(level);
    for (GizmoGroup* g = manager ? manager->groups.First() : nullptr; g; g = CSListHeader<GizmoGroup>::Next(g))
        GizmoGroup_ShowDefaultMember(g);
}

void GizmoGroups_Rebuild(WorldInfo* level) { Rebuild(GizmoWorld_GizmoSys(level)); }

namespace {
void Rebuild(GizmoSys* gizmoSys)
{
    GizmoGroupManager* manager = ManagerOf(gizmoSys);
    if (!manager || !gizmoSys || !gizmoSys->slots)
        return;
    std::vector<GizmoBase*> collected;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        GizmoManager* m = gizmoSys->slots[i].manager;
        for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g)) {
            if (!g->groupRecord || !g->groupRecord->changed)
                continue;
            for (GizmoListItem* item = g->groupRecord->members.items.First(); item; item = NextItem(item))
                if (item->instance == g)
                    item->instance = nullptr;
            g->groupRecord = nullptr;
            collected.push_back(g);
        }
    }
    for (GizmoGroup* g = manager->groups.First(); g;) {
        GizmoGroup* next = CSListHeader<GizmoGroup>::Next(g);
        if (g->changed)
            DeleteGroup(g);
        g = next;
    }
    for (GizmoBase* g : collected) {
        GizmoBase* root = GizmoBase::GetRootTemplate(g);
        if (!root || !root->groupLink)
            continue;
        GizmoListItem* slot = nullptr;
        for (GizmoBase* h : collected) {
            if (h == g || !h->groupRecord || GizmoBase::GetRootTemplate(h) == root)
                continue;
            GizmoGroup* group = h->groupRecord;
            if (group->groupTemplate != root->groupLink)
                continue;
            if (std::fabs(group->position[0] - g->position[0]) > 0.001f ||
                std::fabs(group->position[1] - g->position[1]) > 0.001f ||
                std::fabs(group->position[2] - g->position[2]) > 0.001f)
                continue;
            for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item))
                if (item->gizmo == root && !item->instance)
                    slot = item;
            if (slot) {
                slot->instance = g;
                g->groupRecord = group;
                break;
            }
        }
        if (slot)
            continue;
        GizmoGroup* group = GizmoGroup_Create(manager, root->groupLink, 65535);
        if (!group)
            continue;
        std::memcpy(group->position, g->position, sizeof group->position);
        group->angleY = g->angleY;
        for (GizmoListItem* item = group->members.items.First(); item; item = NextItem(item))
            if (item->gizmo == root) {
                item->instance = g;
                break;
            }
        g->groupRecord = group;
    }
}
} // namespace

void GizmoGroups_Renumber(GizmoSys* gizmoSys)
{
    auto* manager = static_cast<GizmoGroupManager*>(GizmoSys_GetManager(gizmoSys, gGizmoGroupType));
    if (manager)
        RenumberGroups(manager);
}
