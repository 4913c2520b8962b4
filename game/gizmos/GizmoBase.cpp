#include "game/gizmos/GizmoBase.h"

#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGroups.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/ry3d/ryskeleton.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {
struct FoldTable {
    uint8_t upper[256];
    FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            upper[c] = RyCharToUpper(static_cast<uint8_t>(c));
    }
};
} // namespace

bool Gizmo_NameEquals(const char* a, const char* b)
{
    static const FoldTable kFold; // made on first use, whatever the start-up order
    if (!a || !b)
        return false;
    for (;; ++a, ++b) {
        const uint8_t x = kFold.upper[static_cast<uint8_t>(*a)];
        if (x != kFold.upper[static_cast<uint8_t>(*b)])
            return false;
        if (!x)
            return true;
    }
}

GizmoBase::GizmoBase()
{
    managed = 1;
    flags = (flags | kGizmoVisible | kGizmoActive) & ~(kGizmoTemporary | kGizmoKeepListed);
}

GizmoBase::~GizmoBase()
{
    ObjectLink_Free(this);
    if (builderRecord) {
        Builder_ReleasePlacement(this);
        builderRecord = nullptr;
    }
}

GizmoBase* GizmoBase::GetRootTemplate(GizmoBase* gizmo)
{
    if (!gizmo || !gizmo->templateGizmo)
        return nullptr;
    GizmoBase* root = gizmo->templateGizmo;
    while (root->templateGizmo)
        root = root->templateGizmo;
    return root;
}

void Gizmo_MatrixFromAngles(float* matrix, uint16_t angleX, uint16_t angleY, uint16_t angleZ)
{
    if (!matrix)
        return;
    RyMtxSetRotateZ(matrix, angleZ);
    RyMtxRotateX(matrix, angleX);
    RyMtxRotateY(matrix, angleY);
}

namespace {
const float kZero[3] = {0.0f, 0.0f, 0.0f};

void SetTranslation(float* m, const float* p)
{
    m[12] = p[0];
    m[13] = p[1];
    m[14] = p[2];
}

// The link offset placed through the special's current matrix.
bool SpecialOffsetPoint(GizmoObjectLink* link, float* out)
{
    const float* world = GizmoWorld_SpecialMatrix(static_cast<KuboSpecial*>(link->target));
    if (!world)
        return false;
    RyVecMtxMul(out, link->offset, world);
    return true;
}

void* LocatorCharacter(GizmoObjectLink* link, WorldInfo* level)
{
    if (link->target)
        return link->target;
    if (link->objectIndex >= GizmoWorld_CharacterListCount(level))
        return nullptr;
    uint8_t kind = 0;
    const char* entry = GizmoWorld_CharacterEntryName(level, link->objectIndex, &kind);
    return entry ? GizmoWorld_FindCharacter(level, entry) : nullptr;
}

GizmoObjectLink* NewLink(GizmoBase* gizmo)
{
    ObjectLink_Free(gizmo);
    gizmo->objectLink = RyMemAllocFor<GizmoObjectLink>(0, "GizmoObjectLink");
    if (gizmo->objectLink) {
        new (gizmo->objectLink) GizmoObjectLink();
        gizmo->objectLink->linkFlags = kObjectLinkInUse;
    }
    return gizmo->objectLink;
}
} // namespace

void GizmoBase::GetObjectMatrix(GizmoBase* gizmo, float* matrix, float* position, bool clearTranslation)
{
    if (!gizmo || !gizmo->objectLink || !matrix)
        return;
    GizmoObjectLink* link = gizmo->objectLink;
    if (link->kind == 1) {
        const float* world = GizmoWorld_SpecialMatrix(static_cast<KuboSpecial*>(link->target));
        if (!world)
            return;
        RyMtxMul(matrix, matrix, world);
        if (!position && clearTranslation) {
            SetTranslation(matrix, kZero);
            return;
        }
        float point[3];
        RyVecMtxMul(point, link->offset, matrix);
        SetTranslation(matrix, point);
    } else if (link->kind == 3) {
        void* character = LocatorCharacter(link, gizmo->manager ? gizmo->manager->context : nullptr);
        const float* locator =
            character ? GizmoWorld_CharacterLocator(character, link->extra) : nullptr;
        if (!locator)
            return;
        RyMtxMul(matrix, matrix, locator);
    } else {
        return;
    }
    if (position) {
        position[0] = matrix[12];
        position[1] = matrix[13];
        position[2] = matrix[14];
    }
    if (clearTranslation)
        SetTranslation(matrix, kZero);
}

bool GizmoBase::UpdateObjectPosition(GizmoBase* gizmo)
{
    GizmoObjectLink* link = gizmo ? gizmo->objectLink : nullptr;
    if (!link)
        return false;
    if (link->kind == 3) {
        link->linkFlags |= kObjectLinkMoved;
        return true;
    }
    if (link->kind != 1)
        return false;
    float point[3];
    if (!SpecialOffsetPoint(link, point))
        return false;
    if (!(link->linkFlags & kObjectLinkMoved) && std::memcmp(point, link->lastPosition, sizeof point) == 0)
        return false;
    link->linkFlags &= ~kObjectLinkMoved;
    std::memcpy(link->lastPosition, point, sizeof point);
    return true;
}

bool GizmoBase::QueryObjectState(GizmoBase* gizmo)
{
    GizmoObjectLink* link = gizmo ? gizmo->objectLink : nullptr;
    if (!link || !link->target)
        return false;
    if (link->kind == 1)
        return GizmoWorld_SpecialState(static_cast<KuboSpecial*>(link->target));
    if (link->kind == 3)
        return (GizmoWorld_CharacterFlags(link->target) & 0xFF000002u) == 2;
    return false;
}

void GizmoBase::MarkObjectMoved(GizmoBase* gizmo)
{
    if (gizmo && gizmo->objectLink)
        gizmo->objectLink->linkFlags |= kObjectLinkMoved;
}

void ObjectLink_Free(GizmoBase* gizmo)
{
    if (!gizmo || !gizmo->objectLink)
        return;
    RyMemFree(0, gizmo->objectLink->pendingName);
    gizmo->objectLink->~GizmoObjectLink();
    RyMemFree(0, gizmo->objectLink);
    gizmo->objectLink = nullptr;
}

void ObjectLink_Reset(GizmoBase* gizmo)
{
    if (gizmo)
        NewLink(gizmo);
}

void ObjectLink_AttachSpecial(GizmoBase* gizmo, KuboSpecial* special, bool keepOffset)
{
    if (!gizmo)
        return;
    if (!special) {
        ObjectLink_Free(gizmo);
        return;
    }
    GizmoObjectLink* link = NewLink(gizmo);
    if (!link)
        return;
    link->kind = 1;
    link->target = special;
    if (keepOffset) {
        const float* world = GizmoWorld_SpecialMatrix(special);
        if (world) {
            float inverse[16];
            RyMtxInvertAffine(inverse, world);
            RyVecMtxMul(link->offset, gizmo->position, inverse);
        }
    }
}

void ObjectLink_AttachLocator(GizmoBase* gizmo, WorldInfo* level, const char* name, uint8_t locator)
{
    if (!gizmo)
        return;
    if (!name || !name[0] || !level) {
        ObjectLink_Free(gizmo);
        return;
    }
    const int32_t count = GizmoWorld_CharacterListCount(level);
    if (count < 0) {
        // No character list yet: keep the name until the level starts.
        char* copy = static_cast<char*>(RyMemAlloc(0, RyStrLen(name) + 1, 1, "GizmoLinkName"));
        GizmoObjectLink* link = copy ? NewLink(gizmo) : nullptr;
        if (!link) {
            RyMemFree(0, copy);
            return;
        }
        std::memcpy(copy, name, RyStrLen(name) + 1);
        link->kind = 3;
        link->extra = locator;
        link->pendingName = copy;
        return;
    }
    void* character = GizmoWorld_FindCharacter(level, name);
    if (character) {
        GizmoObjectLink* link = NewLink(gizmo);
        if (!link)
            return;
        link->kind = 3;
        link->extra = locator;
        link->target = character;
        link->objectIndex = GizmoWorld_CharacterIndex(character);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t kind = 0;
        const char* entry = GizmoWorld_CharacterEntryName(level, i, &kind);
        if (kind == 1 && entry && RyStrICmp(entry, name) == 0 && i < 256) {
            GizmoObjectLink* link = NewLink(gizmo);
            if (!link)
                return;
            link->kind = 3;
            link->extra = locator;
            link->objectIndex = static_cast<uint8_t>(i);
            return;
        }
    }
    ObjectLink_Free(gizmo);
}

void ObjectLink_CopyFromTemplate(GizmoBase* gizmo, WorldInfo* level, int32_t arg)
{
    if (!gizmo)
        return;
    GizmoBase* source = gizmo->templateGizmo;
    GizmoObjectLink* from = source ? source->objectLink : nullptr;
    if (from && from->kind == 1 && from->target) {
        KuboSpecial* special =
            GizmoWorld_FindLevelSpecial(level, GizmoWorld_SpecialName(static_cast<KuboSpecial*>(from->target)));
        if (special) {
            ObjectLink_AttachSpecial(gizmo, special, false);
            if (gizmo->objectLink)
                std::memcpy(gizmo->objectLink->offset, from->offset, sizeof from->offset);
        }
    }
    gizmo->OnInstanced(level, arg);
}

void ObjectLink_Copy(GizmoObjectLink* destination, const GizmoObjectLink* source)
{
    if (!destination || !source || destination == source)
        return;
    // Each link owns its pending name; the copy gets a name of its own.
    char* name = nullptr;
    if (source->pendingName) {
        const size_t size = RyStrLen(source->pendingName) + 1;
        name = static_cast<char*>(RyMemAlloc(0, size, 1, "GizmoLinkName"));
        if (name)
            std::memcpy(name, source->pendingName, size);
    }
    RyMemFree(0, destination->pendingName);
    *destination = *source;
    destination->pendingName = name;
}

void GizmoBase::CopyPosition(float* out) const
{
    if (out)
        std::memcpy(out, position, sizeof position);
}

void GizmoBase::GetUseOffset(float* out)
{
    if (out)
        out[0] = out[1] = out[2] = 0.0f;
}

bool GizmoBase::GetPosition(float* out)
{
    CopyPosition(out);
    return true;
}

void GizmoBase::GetMatrix(float* matrix)
{
    if (!matrix)
        return;
    RyMtxSetIdentity(matrix);
    RyMtxRotateXYZ16(matrix, angleX, angleY, AngleZ());
    SetTranslation(matrix, position);
}

void GizmoBase::GetBounds(float* min, float* max)
{
    if (min)
        min[0] = min[1] = min[2] = 0.0f;
    if (max)
        max[0] = max[1] = max[2] = 0.0f;
}

void GizmoBase::PlacementChanged(int32_t propagate)
{
    if (!templateGizmo)
        return;
    OnPlacementChanged();
    if (!propagate || !groupRecord)
        return;
    GizmoGroup* group = groupRecord;
    std::memcpy(group->position, position, sizeof position);
    group->angleY = angleY;
    for (GizmoListItem* item = group->members.items.First(); item; item = CSListHeader<GizmoListItem>::Next(item)) {
        GizmoBase* member = item->instance;
        if (!member || member == this)
            continue;
        std::memcpy(member->position, position, sizeof position);
        member->angleY = angleY;
        member->PlacementChanged(0);
    }
}

void GizmoBase::SetAngleX(uint16_t angle)
{
    angleX = angle;
    if (templateGizmo)
        PlacementChanged(1);
}
void GizmoBase::SetAngleY(uint16_t angle)
{
    angleY = angle;
    if (templateGizmo)
        PlacementChanged(1);
}
void GizmoBase::SetAngleZ(uint16_t angle)
{
    StoreAngleZ(angle);
    if (templateGizmo)
        PlacementChanged(1);
}
void GizmoBase::SetPosition(const float* p)
{
    if (!p)
        return;
    std::memcpy(position, p, sizeof position);
    if (templateGizmo)
        PlacementChanged(1);
}

void GizmoBase::Shutdown()
{
    const int32_t count = GizmoWorld_CharacterCount();
    for (int32_t i = 0; i < count; ++i) {
        if (GizmoWorld_CharacterUsedGizmo(i) != this)
            continue;
        GizmoWorld_ClearCharacterUsedGizmo(i);
        GizmoWorld_SetCharacterAction(i, -1);
    }
}

// Animation forwarding: the animation object first, else the special.
void GizmoBase::SetInstanceByte(uint8_t value, int32_t raiseOnly)
{
    if (GameAnimSet* set = GetAnimObject()) {
        GameAnimSet_SetObjectsInstanceByte(set, value, raiseOnly);
    } else if (KuboSpecial* special = GetSpecial()) {
        if (raiseOnly) {
            const uint8_t current = GizmoWorld_SpecialGetInstanceByte(special);
            if (value <= current)
                value = current;
        }
        GizmoWorld_SpecialSetInstanceByte(special, value);
    }
}

void GizmoBase::SetObjectEnabled(int32_t on)
{
    if (GameAnimSet* set = GetAnimObject()) {
        GameAnimSet_SetObjectsFlagB(set, on);
    } else if (KuboSpecial* special = GetSpecial()) {
        GizmoWorld_SpecialEnable(special, on);
    }
}

void GizmoBase::SetObjectsParam(uint32_t value)
{
    if (GameAnimSet* set = GetAnimObject()) {
        GizmoWorld_AnimObjectsParam(set, value);
    } else if (KuboSpecial* special = GetSpecial()) {
        GizmoWorld_SpecialObjectsParam(special, value);
    }
}

void GizmoBase::PlayAnimation(int32_t on)
{
    if (GameAnimSet* set = GetAnimObject()) {
        GizmoWorld_AnimPlay(set, on);
    } else if (KuboSpecial* special = GetSpecial()) {
        GizmoWorld_SpecialPlay(special, on);
    }
}

float GizmoBase::GetAnimFrameCount()
{
    if (GameAnimSet* set = GetAnimObject())
        return GameAnimSet_GetMaxFrames(set);
    if (KuboSpecial* special = GetSpecial())
        return GizmoWorld_SpecialFrameCount(special);
    return 0.0f;
}

float GizmoBase::GetAnimTime()
{
    if (GameAnimSet* set = GetAnimObject())
        return GameAnimSet_GetPlayedFrames(set);
    if (KuboSpecial* special = GetSpecial())
        return GizmoWorld_SpecialAnimTime(special);
    return 0.0f;
}

void GizmoBase::FlagAnimObjects()
{
    if (GameAnimSet* set = GetAnimObject()) {
        GameAnimSet_SetSpecialFlag1(set);
    } else if (KuboSpecial* special = GetSpecial()) {
        GizmoWorld_SpecialFlag(special);
    }
}

uint32_t GizmoBase::QueryAnim(uint32_t query)
{
    if (GameAnimSet* set = GetAnimObject())
        return GameAnimSet_CountQuery(set, query);
    if (KuboSpecial* special = GetSpecial())
        GizmoWorld_SpecialQueryState(special, query); // asked, and 0 answered
    return 0;
}

// Group queries: kinds 0 to 3 select a member type (gGizmoGroupMemberTypes).
int32_t gGizmoGroupMemberTypes[4] = {-1, -1, -1, -1};

namespace {
template <typename Visit>
GizmoBase* WalkGroupMembers(GizmoBase* gizmo, int32_t kind, Visit visit)
{
    GizmoGroup* group = gizmo->groupRecord;
    if (!group || !group->groupTemplate || kind < 0 || kind > 3)
        return nullptr;
    const int32_t type = gGizmoGroupMemberTypes[kind];
    GizmoListItem* member = group->groupTemplate->members.items.First();
    GizmoListItem* held = group->members.items.First();
    for (; member; member = CSListHeader<GizmoListItem>::Next(member)) {
        if (member->gizmo && member->gizmo->typeIndex == type)
            if (GizmoBase* answer = visit(member, held))
                return answer;
        held = held ? CSListHeader<GizmoListItem>::Next(held) : nullptr;
    }
    return nullptr;
}
GizmoBase* const kYes = reinterpret_cast<GizmoBase*>(1);
} // namespace

bool GizmoBase::HasGroupMember(int32_t kind)
{
    return WalkGroupMembers(this, kind, [](GizmoListItem*, GizmoListItem*) { return kYes; }) != nullptr;
}

bool GizmoBase::IsGroupMemberPresent(int32_t kind)
{
    return WalkGroupMembers(this, kind, [](GizmoListItem*, GizmoListItem* held) {
               return held && held->instance ? kYes : nullptr;
           }) != nullptr;
}

GizmoBase* GizmoBase::GetGroupMember(int32_t kind)
{
    return WalkGroupMembers(this, kind,
                            [](GizmoListItem*, GizmoListItem* held) { return held ? held->instance : nullptr; });
}

GizmoBase* GizmoBase::GetGroupLeader()
{
    GizmoGroup* group = groupRecord;
    if (!group || !group->groupTemplate)
        return nullptr;
    GizmoListItem* held = group->members.items.First();
    for (GizmoListItem* member = group->groupTemplate->members.items.First(); member;
         member = CSListHeader<GizmoListItem>::Next(member)) {
        if (member->value & kGroupMemberDefault)
            return held ? held->instance : nullptr;
        held = held ? CSListHeader<GizmoListItem>::Next(held) : nullptr;
    }
    return nullptr;
}

GizmoBase* GizmoBase::SpawnGroupMembers(int32_t kind)
{
    GizmoGroup* group = groupRecord;
    WorldInfo* level = manager ? manager->context : nullptr;
    GizmoBase* last = nullptr;
    bool spawnedDefault = false;
    WalkGroupMembers(this, kind, [&](GizmoListItem* member, GizmoListItem* held) -> GizmoBase* {
        if (!held || held->instance || !member->gizmo || !member->gizmo->manager)
            return nullptr;
        GizmoBase* spawned = GizmoManager::InstanceGizmo(member->gizmo->manager, level, member->gizmo,
                                                         group->position, 0, group->angleY, 0,
                                                         static_cast<int16_t>(group->id), 0, 0, 1);
        if (spawned) {
            spawned->Reset(level);
            last = spawned;
            spawnedDefault |= (member->value & kGroupMemberDefault) != 0;
        }
        return nullptr;
    });
    if (spawnedDefault && gBuilderMode == 1)
        GizmoGroup_ShowDefaultMember(group);
    return last;
}

// The common gizmo record of the .giz file.
void GizmoBase::Save(WorldInfo* level)
{
    if (!SaveData(level))
        return;
    GizmoFile_WriteString(name);
    GizmoFile_WriteVec3(position);
    GizmoFile_WriteU8((flags & kGizmoReferenceable) ? 1 : 0);
    GizmoFile_WriteU8(instanceByte);
    GizmoFile_WriteS32(userValue);
    ObjectLink_Save(this);
}

void GizmoBase::Load(WorldInfo* level, int32_t fileVersion, int32_t sectionVersion)
{
    if (!LoadData(level, sectionVersion))
        return;
    if (fileVersion > 3) {
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
        GizmoFile_ReadVec3(position);
    }
    const uint32_t referenceable = fileVersion > 7 ? GizmoFile_ReadU8() : static_cast<uint32_t>(GizmoFile_ReadS32());
    SetFlag(kGizmoReferenceable, referenceable & 1);
    if (fileVersion > 8)
        instanceByte = GizmoFile_ReadU8();
    userValue = GizmoFile_ReadS32();
    if (fileVersion > 6)
        ObjectLink_Load(this, level);
}

void GizmoBase::SaveExtra(WorldInfo* level)
{
    GizmoFile_WriteS32(static_cast<int32_t>(manager ? manager->GetSectionVersion() : 0));
    SaveExtraData(level);
    ObjectLink_Save(this);
}

void GizmoBase::LoadExtra(WorldInfo* level, int32_t fileVersion)
{
    const int32_t sectionVersion = GizmoFile_ReadS32();
    LoadExtraData(level, sectionVersion);
    const GizmoTypeRecord* record = GizmoTypes_Record(typeIndex);
    if (fileVersion > 6 || (fileVersion == 6 && record && (record->hooks.flags & kGizmoTypeEarlyObjectLink)))
        ObjectLink_Load(this, level);
}

void ObjectLink_Save(GizmoBase* gizmo)
{
    GizmoObjectLink* link = gizmo ? gizmo->objectLink : nullptr;
    if (link && link->kind == 1 && link->target) {
        const char* specialName =
            GizmoWorld_SpecialName(static_cast<KuboSpecial*>(link->target));
        GizmoFile_WriteU8(1);
        GizmoFile_WriteString(specialName);
        GizmoFile_WriteVec3(link->offset);
        return;
    }
    if (link && link->kind == 3) {
        WorldInfo* level = gizmo->manager ? gizmo->manager->context : nullptr;
        const int32_t index = link->target ? GizmoWorld_CharacterIndex(link->target)
                                                                          : link->objectIndex;
        const int32_t count = GizmoWorld_CharacterListCount(level);
        uint8_t kind = 0;
        const char* entry = index < count ? GizmoWorld_CharacterEntryName(level, index, &kind) : nullptr;
        if (entry && entry[0]) {
            GizmoFile_WriteU8(3);
            GizmoFile_WriteString(entry + 1);
            GizmoFile_WriteU8(link->extra);
            return;
        }
    }
    GizmoFile_WriteU8(0);
}

bool ObjectLink_Load(GizmoBase* gizmo, WorldInfo* level)
{
    const uint8_t kind = GizmoFile_ReadU8();
    char text[32];
    if (kind == 1) {
        GizmoFile_ReadString(text);
        float offset[3];
        GizmoFile_ReadVec3(offset);
        KuboSpecial* special =
            text[0] && level ? GizmoWorld_FindLevelSpecial(level, text) : nullptr;
        if (special) {
            ObjectLink_AttachSpecial(gizmo, special, false);
            if (gizmo->objectLink)
                std::memcpy(gizmo->objectLink->offset, offset, sizeof offset);
        } else {
            ObjectLink_Free(gizmo);
        }
    } else if (kind == 3) {
        GizmoFile_ReadString(text);
        const uint8_t locator = GizmoFile_ReadU8();
        ObjectLink_AttachLocator(gizmo, level, text, locator);
    }
    return !GizmoFile_Overrun();
}
