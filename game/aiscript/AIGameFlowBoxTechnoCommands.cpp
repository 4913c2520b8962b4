// The flow-box command that points a techno mechanism at another target, or
// at none, and sets how it moves.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/characters/ActionBlock.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

// Gives a techno gizmo a new target from a command's words. The words are checked by
// AIGame_TechnoRetargetWords before the gizmo is looked up, and AIGame_RetargetTechno then sets
// the move mode and either clears the target or resolves a new one by name. If nothing of that
// name is found, the old target comes back, but the new move mode and the camera blend stay.
constexpr int32_t kNoTarget = -1;
constexpr size_t kTargetNameMax = 16;

struct WordCode {
    const char* word;
    int32_t code;
};
// NO_TARGET has a code of its own because kTechnoTargetNone is what WordOf returns when no kind
// word is given.
constexpr WordCode kKinds[] = {{"GIZMO", kTechnoTargetGizmo},
                               {"HSPECIAL", kTechnoTargetObject},
                               {"CREATURE", kTechnoTargetCharacter},
                               {"NO_TARGET", kNoTarget}};
constexpr WordCode kMoves[] = {
    {"Move_Hold", 0}, {"Move_Waggle", 1}, {"Move_Spin", 2}, {"Move_Vertical", 3}, {"Move_Horizontal", 4}};

// The last whole word of the table given, else the fallback.
template <size_t N> int32_t WordOf(char** words, int32_t count, const WordCode (&table)[N], int32_t fallback)
{
    int32_t code = fallback;
    for (int32_t i = 0; i < count; ++i)
        for (const WordCode& e : table)
            if (words[i] && RyStrICmp(words[i], e.word) == 0)
                code = e.code;
    return code;
}

} // namespace

void FlowAct_ChangeTechnoTarget(RY_FLOWACT_ARGS)
{
    (void)box;
    const char* technoName = AIGame_FindKeyValue(words, count, "techno=");
    if (!AIGame_TechnoRetargetWords(words, count) || gGizmoTechnoType < 0)
        return;
    auto* t = dynamic_cast<GizmoTechno*>(AIGame_FlowNamedGizmo(flow, gGizmoTechnoType, technoName));
    if (t)
        AIGame_RetargetTechno(t, words, count);
}

// Accepts "techno=" together with "target=" or NO_TARGET; "techno=lock" alone is refused.
// AIGame_RetargetTechno relies on this check, since it copies the target name in every case but
// NO_TARGET.
bool AIGame_TechnoRetargetWords(char** words, int32_t count)
{
    const char* targetName = AIGame_FindKeyValue(words, count, "target=");
    const int32_t kind = WordOf(words, count, kKinds, kTechnoTargetNone);
    return AIGame_FindKeyValue(words, count, "techno=") && (targetName || kind == kNoTarget);
}

void AIGame_RetargetTechno(GizmoTechno* t, char** words, int32_t count)
{
    const char* targetName = AIGame_FindKeyValue(words, count, "target=");
    const int32_t kind = WordOf(words, count, kKinds, kTechnoTargetNone);
    // Without a Move_ word this is -1 and the mode is kept; Move_Spin gives 2. It applies even if
    // the target can't be found.
    const int32_t move = WordOf(words, count, kMoves, -1);
    if (move >= 0)
        t->controlMode = static_cast<uint8_t>(move);

    if (kind == kNoTarget) {
        auto* op = static_cast<CharacterInstance*>(t->operatorCharacter);
        t->target = nullptr;
        t->targetName[0] = '\0';
        t->targetKind = kTechnoTargetNone;
        t->stateWord &= ~kTechnoTargetFlag;
        if (op)
            Character_SetAction(&op->typeBlock.action, -1);
        return;
    }

    // Kept so that a failed look-up can put the old target back, including its flag bit.
    char keptName[sizeof t->targetName];
    std::memcpy(keptName, t->targetName, sizeof keptName);
    void* keptTarget = t->target;
    const uint8_t keptKind = t->targetKind;
    const uint32_t keptFlag = t->stateWord & kTechnoTargetFlag;

    t->target = nullptr;
    std::memset(t->targetName, 0, sizeof t->targetName);
    // Copies at most 16 characters: "lift_with_a_long_name_indeed" is looked up as
    // "lift_with_a_long".
    std::memcpy(t->targetName, targetName, strnlen(targetName, kTargetNameMax));
    t->targetKind = static_cast<uint8_t>(kind);
    t->stateWord &= ~kTechnoTargetFlag;
    GameCam_StartBlend(nullptr, 0.5f, 0.0f, 0);

    WorldInfo* level = GizmoWorld_CurrentLevel();
    GizmoTechno_ResolveTarget(level, t);
    if (!t->target) {
        t->targetKind = kTechnoTargetNone; // any kind the name can be
        GizmoTechno_ResolveTarget(level, t);
    }
    if (!t->target) {
        std::memcpy(t->targetName, keptName, sizeof keptName);
        t->targetKind = keptKind;
        t->target = keptTarget;
        // Puts back the target flag alone; the other state bits stay as they are now.
        t->stateWord = (t->stateWord & ~kTechnoTargetFlag) | keptFlag;
    }
}
