// Texture animations of the level scene started, stopped, held and released
// by id, from flow boxes and from scripts.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/rystring.h"

namespace {

using TexAnimOp = void (*)(RyGScene*, int32_t, int32_t);

// The last operation word (whole) of the words; null without one.
TexAnimOp OperationOf(char** words, int32_t count)
{
    static const struct {
        const char* word;
        TexAnimOp op;
    } kOps[] = {{"Start", TexAnim_Start}, {"Stop", TexAnim_Stop}, {"Pause", TexAnim_Pause}, {"UnPause", TexAnim_Resume}};
    TexAnimOp op = nullptr;
    // Later matches overwrite earlier ones: "Start" followed by "Stop" gives TexAnim_Stop. Null
    // words are skipped, and "Starting" matches nothing.
    for (int32_t i = 0; i < count; ++i)
        for (const auto& o : kOps)
            if (words[i] && RyStrICmp(words[i], o.word) == 0)
                op = o.op;
    return op;
}

int32_t AnimIdOf(const AIScriptInstance* instance, char** words, int32_t count)
{
    const char* v = AIGame_FindKeyValue(words, count, "AnimId=");
    // A missing key gives -1, which both callers reject along with any other negative id. The flow
    // caller has no script instance and passes null.
    return v ? AIGame_ToInt(AIScript_WordValue(instance, v)) : -1;
}

} // namespace

void FlowAct_PlayUVTexAnimation(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const int32_t id = AnimIdOf(nullptr, words, count);
    TexAnimOp op = OperationOf(words, count);
    // The operation is called through a pointer, so a command without an operation word must stop
    // here.
    if (!gCurrentWorld || id < 0 || !op)
        return;
    op(AIGame_FlowHasWord(words, count, "common") ? gCurrentWorld->commonScene : gCurrentWorld->levelScene, id, -1);
}

int32_t AIAct_ControlTexAnim(RY_AIACT_ARGS)
{
    (void)system, (void)creature, (void)first;
    const int32_t id = AnimIdOf(instance, words, count);
    TexAnimOp op = OperationOf(words, count);
    if (gCurrentWorld && id >= 0 && op)
        op(gCurrentWorld->levelScene, id, -1);
    // The row reports itself done even when the id, the operation or the world was missing, so a
    // bad command does not hold up the script.
    return 1;
}
