/*
 * Plays a gizmo's list of camera shots through optional hooks and follows the sequence from update
 * to update. LoadData fills the shots; SetActive resolves their targets and then starts them.
 * Start either queues the shots at once or waits for a sequence that is already running, and
 * PostUpdate moves each gizmo's state on as it sees that sequence begin and end. ChooseView stands
 * apart from this and picks the split-screen half for a shot.
 */
#include "game/gizmos/GizmoMiniCut.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryangle.h"

#include <cstring>
#include <new>

// The hooks all start null, so each call through them is checked first.
GizmoMiniCutHooks gGizmoMiniCut{};

namespace {
bool WorldPaused() { return GizmoMiniCut_WorldPaused(); }
// With no hook installed this reads as not running, so a start never has to wait.
bool SequenceRunning() { return gGizmoMiniCut.sequenceRunning && gGizmoMiniCut.sequenceRunning(); }



// Gizmos of another type in the list are skipped. The next link is read after visit returns, so
// visit must not remove or free the gizmo it is given.
template <typename Visit>
void ForEachMiniCut(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* c = dynamic_cast<GizmoMiniCut*>(g))
            visit(c);
}
} // namespace

// Output 1 stays on after the cut ends: running gives 0 and 1, played gives 1 and 1, and the
// earlier states give 0 for both.
uint32_t GizmoMiniCut::GetOutput(int32_t index, int32_t)
{
    if (index == 0)
        return state == kMiniCutPlayed;
    if (index == 1)
        return state == kMiniCutRunning || state == kMiniCutPlayed;
    return 0;
}

const char* GizmoMiniCut::GetOutputName(int32_t index)
{
    return index == 0 ? "Played" : index == 1 ? "Playing" : "Unknown!";
}

void GizmoMiniCut::SetActive(int32_t on)
{
    if (!on)
        return;
    // Resolving sets the state to idle, so it has to come before the start, which sets the new
    // state.
    GizmoMiniCut_ResolveTargets(this, GizmoWorld_CurrentLevel());
    GizmoMiniCut_Start(this);
}

// Fields must be read in file order even when unused, or what follows is read from the wrong
// place. Version 3 has a leading integer that is dropped; the stored name is used only below
// version 3.
bool GizmoMiniCut::LoadData(WorldInfo*, int32_t version)
{
    if (version == 3)
        GizmoFile_ReadS32();
    char own[32];
    GizmoFile_ReadShortName(own);
    if (version < 3)
        std::memcpy(name, own, sizeof own);
    options = 0;
    // The version test comes first, so older data, which has no options byte, does not lose a byte
    // here.
    if (version >= 2 && (GizmoFile_ReadS8() & 1))
        options |= 1;
    for (float& p : cameraParameters)
        p = GizmoFile_ReadFloat();
    // The count is a signed byte, so zero or a negative one reads no shots.
    const int32_t count = GizmoFile_ReadS8();
    shotCount = 0;
    for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
        // Shots beyond the 32 the gizmo holds are read and dropped.
        MiniCutShot read;
        GizmoFile_ReadShortName(read.targetName);
        GizmoFile_ReadVec3(read.fallback);
        read.distance = GizmoFile_ReadFloat();
        read.pitch = GizmoFile_ReadS16();
        read.yaw = GizmoFile_ReadS16();
        read.shotValue = static_cast<uint16_t>(GizmoFile_ReadS16());
        read.shotValue2 = GizmoFile_ReadFloat();
        read.shotValue3 = GizmoFile_ReadFloat();
        if (shotCount < kMiniCutShots)
            shots[shotCount++] = read;
    }
    return version == 3;
}

// Tries a character, then a level special, then a locator, and otherwise keeps the shot's fallback
// point. A character without a centre falls through to the later lookups. The stored target is a
// pointer, so it stays valid only as long as what it points to; the fallback lies inside the gizmo
// itself.
void GizmoMiniCut_ResolveTargets(GizmoMiniCut* g, WorldInfo* level)
{
    g->state = kMiniCutIdle;
    for (int32_t i = 0; i < g->shotCount; ++i) {
        MiniCutShot& s = g->shots[i];
        s.target = s.fallback;
        void* character = GizmoWorld_FindCharacter(level, s.targetName);
        if (character) {
            if (const float* centre = GizmoMiniCut_CharacterCentre(character)) {
                s.target = centre;
                continue;
            }
        }
        if (!s.targetName[0])
            continue;
        if (KuboSpecial* special = GizmoWorld_FindLevelSpecial(level, s.targetName)) {
            // Elements 12 to 14 are the matrix's translation. They replace the loaded fallback, so
            // a special without a live position is still aimed at where it stands now.
            if (const float* m = GizmoWorld_SpecialMatrix(special))
                s.fallback[0] = m[12], s.fallback[1] = m[13], s.fallback[2] = m[14];
            const float* live = GizmoMiniCut_SpecialPosition(special);
            s.target = live ? live : s.fallback;
            continue;
        }
        if (const float* locator = GizmoMiniCut_FindLocator(level, s.targetName))
            s.target = locator;
    }
}

void GizmoMiniCut_Start(GizmoMiniCut* g)
{
    if (!WorldPaused() && SequenceRunning()) {
        g->state = kMiniCutWaiting;
        return;
    }
    for (int32_t k = 0; k < g->shotCount; ++k) {
        const MiniCutShot& s = g->shots[k];
        // Target is null until ResolveTargets has run, hence the second check.
        const float* target = s.target ? s.target : s.fallback;
        MiniCutCameraShot shot{};
        const float back[3] = {0.0f, 0.0f, s.distance};
        float pitched[3];
        // Pitch is applied before yaw; swapping the two gives another position. With both angles
        // 0, distance 10 and a target at (1, 2, 3), the camera stands at (1, 2, 13). That position
        // is fixed here, while the target handed on remains a pointer.
        RyVecRotateX(pitched, back, s.pitch);
        RyVecRotateY(shot.cameraPosition, pitched, s.yaw);
        for (int i = 0; i < 3; ++i)
            shot.cameraPosition[i] += target[i];
        // 0x200 marks the first shot and 0x400 the last, so a single shot has both. A shotValue2
        // of 0 counts as set, a shotValue3 of 0 does not: one shot with both at 0 gives 0xE8F.
        shot.flags = 0x8F | (k == 0 ? 0x200u : 0u) | (k == g->shotCount - 1 ? 0x400u : 0u) |
                     (s.shotValue2 >= 0.0f ? 0x800u : 0u) | (s.shotValue3 > 0.0f ? 0x1000u : 0u);
        shot.distance = s.distance;
        shot.pitch = s.pitch;
        shot.yaw = s.yaw;
        shot.shotValue = s.shotValue;
        shot.target = target;
        const float* p = g->cameraParameters;
        // The second and third parameters change places: the defaults 0, 10, 1, 1, 10 go out as 0,
        // 1, 10, 1, 10.
        const float order[5] = {p[0], p[2], p[1], p[3], p[4]};
        std::memcpy(shot.parameters, order, sizeof order);
        shot.shotValue2 = s.shotValue2;
        shot.shotValue3 = s.shotValue3;
        if (gGizmoMiniCut.queueShot)
            gGizmoMiniCut.queueShot(shot);
        if ((g->options & 1) && gGizmoMiniCut.setSequenceOption)
            gGizmoMiniCut.setSequenceOption();
        if (!WorldPaused())
            g->state = kMiniCutHanded;
    }
}

void GizmoMiniCutManager::PostUpdate(WorldInfo*, float)
{
    // Read once, so each gizmo in this pass is judged by the same value, and each takes at most
    // one step per update.
    const bool running = SequenceRunning();
    ForEachMiniCut(this, [&](GizmoMiniCut* g) {
        if (g->state == kMiniCutWaiting && !running)
            GizmoMiniCut_Start(g);
        else if (g->state == kMiniCutHanded && running)
            g->state = kMiniCutRunning;
        else if (g->state == kMiniCutRunning && !running)
            g->state = kMiniCutPlayed;
    });
}

// Nothing is restored from the progress: targets are looked up again and each mini-cut returns to
// idle.
void GizmoMiniCutManager::LoadProgress(WorldInfo* level, GizmoProgress*)
{
    ForEachMiniCut(this, [&](GizmoMiniCut* g) { GizmoMiniCut_ResolveTargets(g, level); });
}

GizmoBase* GizmoMiniCutManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoMiniCut(); }

int32_t GizmoMiniCut_ChooseView(const float* target, float parameter3, float parameter4)
{
    const float* players[2] = {};
    // Without a split screen or a target, both player pointers stay null and the slot stays -1.
    const bool split = target && GizmoMiniCut_SplitScreen();
    for (int32_t i = 0; split && i < 2; ++i)
        players[i] = GizmoMiniCut_PlayerPosition(i);
    int32_t slot = -1;
    if (players[0] && players[1]) {
        float d[2] = {};
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t k = 0; k < 3; ++k)
                d[i] += (target[k] - players[i][k]) * (target[k] - players[i][k]);
        // Squared distances are enough to compare: 4 against 9 picks slot 0.
        slot = d[0] < d[1] ? 0 : 1;
    }
    // Called for -1 as well, which selects the default camera; the view set-up below needs a real
    // slot.
    if (gGizmoMiniCut.setCurrentCamera)
        gGizmoMiniCut.setCurrentCamera(slot);
    if (slot >= 0 && gGizmoMiniCut.setupView)
        gGizmoMiniCut.setupView(slot, parameter3, parameter4);
    return slot;
}
