#include "game/hub/HubScripts.h"

#include "game/aiscript/AIGameServices.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubPanels.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "game/support/StoryYears.h"
#include "gameapi/ai/AILevelData.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdio>

const char* const kHubGhostType = "HubGhost";
const char* const kHubGhostName = "hub_ghost";
const char* const kHubGhostLocators[2] = {"ghost_locator_1", "ghost_locator_2"};

HubScriptState gHubScripts;
HubLabelSources gHubLabelSources;

namespace {

constexpr int32_t kHubInn = 1, kHubStreet = 2, kHubAlley = 3, kHubBank = 4;
constexpr uint32_t kLabelFlags = 4231;
constexpr float kLabelSize = 3.0f;
constexpr int32_t kRemoveMode = 6;
const char* const kSuperKitNames[4] = {"iSUPER_SPELL_Y1", "iSUPER_SPELL_Y2", "iSUPER_SPELL_Y3", "iSUPER_SPELL_Y4"};

void FindLabel(WorldInfo* world, int32_t slot, const char* name)
{
    gHubScripts.labels[slot] =
        world && world->gizmoSys ? GizmoSys_FindManagedGizmo(world->gizmoSys, gGizmoSpellItType, name) : nullptr;
}

float Clock()
{
    return gHubPanelDraw.clock ? gHubPanelDraw.clock() : 0.0f;
}

// Puts a ghost in the slot at the point, replacing the one left from before.
void PlaceGhost(int32_t slot, int32_t type, const float* at)
{
    CharacterInstance*& ghost = gHubScripts.ghosts[slot];
    if (ghost && (ghost->stateFlags & kCharGhost))
        Character_Killed(ghost, kRemoveMode, nullptr, 0, 1, 0.0f, 0);
    ghost = Character_Create(uint32_t(type), at, 0, kHubGhostName);
    if (ghost)
        ghost->stateFlags |= kCharGhost;
}

} // namespace

void HubYear_Start(WorldInfo* world)
{
    gHubScripts.yearUnlocked =
        KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "YearUnlocked", 0, nullptr);
    (void)world;
}

void HubYear_BeginPlay(WorldInfo* world)
{
    if (gHubScripts.yearUnlocked)
        gHubScripts.yearUnlocked->value = float(Story_GetCurrentYear(world, nullptr));
    const int32_t type = CharList_FindByName(kHubGhostType);
    AILevelData* data = world ? world->aiData : nullptr;
    AIConvexLocator* first = data ? AILevelData_FindLocator(data, kHubGhostLocators[0]) : nullptr;
    AIConvexLocator* second = data ? AILevelData_FindLocator(data, kHubGhostLocators[1]) : nullptr;
    const bool scripted = gGuideManager && gGuideManager->scriptedTarget;
    if (first && type >= 0) {
        float at[3];
        first->GetPosition(at);
        if (scripted && PlayerSlots[0])
            for (int32_t i = 0; i < 3; ++i)
                at[i] = PlayerSlots[0]->position[i];
        PlaceGhost(0, type, at);
    }
    if (second && type >= 0 && !scripted) {
        float at[3];
        second->GetPosition(at);
        PlaceGhost(1, type, at);
    }
}

void HubBuilder_SetMessages(WorldInfo* world)
{
    for (int32_t n = 1; n <= kHubBuilderLevels; ++n) {
        char level[32], message[24];
        std::snprintf(level, sizeof level, "BuilderMagic%02d", n);
        std::snprintf(message, sizeof message, "MsgGB%d", n);
        int32_t index = -1;
        const bool done = Level_FindByName(level, &index) && index >= 0 && ((Level_ProgressWord(index) >> 24) & 1u);
        KUBOMessage* m = KUBOMessageSys::SetMessageValue(KUBOMessageSys::Get(), world, message,
                                                         reinterpret_cast<uintptr_t>(world), done ? 1.0f : 0.0f,
                                                         nullptr);
        if (m)
            m->flags |= kMessageBuilderLevel;
    }
}

void HubLabels_FindLocks(WorldInfo* world)
{
    gHubScripts.labelCount = kHubLabelSlots;
    for (int32_t i = 0; i < kHubLabelSlots; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "V%d_LOCKSP", i + 1);
        FindLabel(world, i, name);
    }
}

void HubLabels_FindSuperKits(WorldInfo* world)
{
    gHubScripts.labelCount = 4;
    for (int32_t i = 0; i < 4; ++i)
        FindLabel(world, i, kSuperKitNames[i]);
}

void HubLabels_FindSingle(WorldInfo* world, const char* name)
{
    gHubScripts.labelCount = 1;
    FindLabel(world, 0, name);
}

int32_t HubLabel_Alpha(float d2, float reach)
{
    if (!(d2 < reach * reach))
        return -1;
    const float full = reach - 0.5f;
    if (d2 <= full * full)
        return 128;
    const float a = 128.0f * (1.0f - 2.0f * (std::sqrt(d2) - full));
    return a > 0.0f ? int32_t(a) : -1;
}

int32_t LockLabel_Need(int32_t hubLevel, int32_t lock)
{
    switch (hubLevel) {
    case kHubBank:
        return 5 * (lock + 1);
    case kHubStreet:
        return 5;
    case kHubAlley:
        return gHubLabelSources.requirement ? gHubLabelSources.requirement() : 0;
    default:
        return 0;
    }
}

bool LockLabel_Text(int32_t have, int32_t need, char* out, int32_t size)
{
    if (need < 1 || have <= 0 || have >= need)
        return false;
    std::snprintf(out, size_t(size), "%i/%i", have, need);
    return true;
}

void HubLabels_UpdateLocks()
{
    for (int32_t i = 0; i < gHubScripts.labelCount && i < kHubLabelSlots; ++i) {
        GizmoBase* g = gHubScripts.labels[i];
        if (!g)
            continue;
        float best = -1.0f;
        for (int32_t p = 0; p < 2; ++p) {
            const CharacterInstance* c = PlayerSlots[p];
            if (!c)
                continue;
            const float dx = c->position[0] - g->position[0], dz = c->position[2] - g->position[2];
            const float d2 = dx * dx + dz * dz;
            if (best < 0.0f || d2 < best)
                best = d2;
        }
        const int32_t alpha = best < 0.0f ? -1 : HubLabel_Alpha(best, kLockLabelReach);
        if (alpha <= 0)
            continue;
        WorldTextRequest r;
        r.text = "";
        r.position = g->position;
        r.size = r.endSize = kLabelSize;
        r.colour[3] = uint8_t(alpha);
        r.flags = kLabelFlags;
        r.draw = LockLabel_Draw;
        r.user1 = uint32_t(i);
        WorldText_Add(&r);
    }
}

void LockLabel_Draw(void*, WorldTextEntry* entry, const float* position, float scale)
{
    if (!entry || !position)
        return;
    const int32_t hub = Hub_LevelNumber(gCurrentWorld ? gCurrentWorld->level : nullptr);
    const int32_t have = gHubLabelSources.have ? gHubLabelSources.have() : 0;
    char text[32];
    if (!LockLabel_Text(have, LockLabel_Need(hub, int32_t(entry->user1)), text, sizeof text))
        return;
    const float t2 = Clock();
    const float pulse = 0.9f + 0.1f * std::sin(4.0f * 3.14159265f * std::fmod(t2, 0.5f));
    const float alpha = float(entry->alpha) * pulse;
    if (gHubPanelDraw.print)
        gHubPanelDraw.print(text, position[0], position[1] - 0.1f * scale, 0.75f * scale, 0.75f * scale, 255, 31, 15,
                            uint8_t(alpha), kHubLineFactor);
    if (gHubPanelDraw.drawIcon) {
        const int32_t yaw = int32_t(std::fmod(t2, 4.0f) * 0.25f * 65536.0f);
        gHubPanelDraw.drawIcon(kHubIconGoldBrick, position[0], position[1], 0.5f * scale, yaw, 0, alpha / 128.0f);
    }
}
