#pragma once

// Gizmo groups: a group template (a gizmo) lists member template gizmos, one
// of them the default member; instances of the members made at one place
// form a group.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoList.h"
#include "game/gizmos/GizmoManager.h"

#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class GizmoGroupManager;

class GizmoGroupTemplate : public GizmoBase {
public:
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    GizmoList members;
    GizmoListItem* defaultMember = nullptr;
};

class GizmoGroup : public CSListLink<GizmoGroup> {
public:
    GizmoGroup() = default;
    GizmoGroup(const GizmoGroup&) = delete;
    GizmoGroup& operator=(const GizmoGroup&) = delete;
    virtual ~GizmoGroup() = default;

    GizmoGroupTemplate* groupTemplate = nullptr;
    GizmoList members; // one item per template member: gizmo = member template, instance = its instance here
    uint16_t id = 0;
    uint8_t changed = 0;
    float position[3] = {};
    uint16_t angleY = 0;
    GizmoGroupManager* manager = nullptr;
};

class GizmoGroupManager : public GizmoManager {
public:
    ~GizmoGroupManager() override;
    uint32_t GetSectionVersion() override { return 2; }
    void EndLoad(WorldInfo* level) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;

    CSListHeader<GizmoGroup> groups;
};

// The type registered as "GizmoGroup" (its index is kept in gGizmoGroupType).
void GizmoGroup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
extern int32_t gGizmoGroupType;
GizmoGroupManager* GizmoGroups_Manager(WorldInfo* level);

GizmoGroupTemplate* GizmoGroupTemplate_Create(WorldInfo* level, const char* name);
bool GizmoGroupTemplate_AddMember(GizmoGroupTemplate* groupTemplate, GizmoBase* gizmo, bool unique, bool makeDefault);
void GizmoGroupTemplate_RemoveMember(GizmoGroupTemplate* groupTemplate, GizmoBase* gizmo);
GizmoGroup* GizmoGroup_Create(GizmoGroupManager* manager, GizmoGroupTemplate* groupTemplate, uint16_t id);
GizmoGroup* GizmoGroup_AddInstance(WorldInfo* level, GizmoBase* gizmo, int32_t groupId, int32_t wire);
void GizmoGroup_RemoveInstance(GizmoGroup* group, GizmoBase* gizmo, int32_t rewire);
void GizmoGroups_WireAll(WorldInfo* level);
void GizmoGroups_ShowDefaultMembers(WorldInfo* level);
void GizmoGroups_Rebuild(WorldInfo* level);
void GizmoGroups_Renumber(GizmoSys* gizmoSys);
// Loading: templates learn their members before the reference records make
// instances; afterwards the groups marked changed are rebuilt.
void GizmoGroups_BindTemplates(GizmoSys* gizmoSys);
void GizmoGroups_FinishLoad(GizmoSys* gizmoSys, WorldInfo* level);

// Bit 0 of a member item's value: the default member.
constexpr int32_t kGroupMemberDefault = 1;

// The instance held by a group for one member template; null when none.
GizmoBase* GizmoGroup_FindMemberInstance(GizmoGroup* group, GizmoBase* memberTemplate);
void GizmoGroup_ShowDefaultMember(GizmoGroup* group);
