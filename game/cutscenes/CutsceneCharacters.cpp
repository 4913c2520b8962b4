#include "game/cutscenes/CutsceneCharacters.h"

namespace {

constexpr float kUpdatesPerSecond = 60.0f;
constexpr uint8_t kBlending = 1u << 0;
constexpr uint8_t kNoRequest = 255;

float StartFrame(float f) { return f > 1.0f ? f : 1.0f; }

} // namespace

void CutsceneActor_UpdateAction(CutsceneObjectState* s, uint8_t requested, float startFrame, float blendTime,
                                float cutsceneTime, float frameTime)
{
    if (!s)
        return;
    if (requested != s->requested) {
        if (blendTime <= 0.0f || s->requested == kNoRequest) {
            s->current = requested;
            s->currentFrame = StartFrame(startFrame);
            s->flags &= ~kBlending;
        } else {
            // Settle what plays now before blending towards the request.
            if (s->flags & kBlending) {
                s->current = s->target;
                s->currentFrame = s->targetFrame;
            } else if (s->requested == 0) {
                s->currentFrame = cutsceneTime;
            }
            s->target = requested;
            s->targetFrame = StartFrame(startFrame);
            if (s->target != s->current) {
                s->blend = 0.0f;
                s->flags |= kBlending;
            }
        }
        s->requested = requested;
    }
    if (!(s->flags & kBlending))
        return;
    // A tiny tolerance keeps a whole number of updates from missing 1.0 by rounding.
    if (blendTime > 0.0f)
        s->blend += (1.0f / blendTime) * kUpdatesPerSecond * frameTime;
    if (blendTime <= 0.0f || s->blend >= 1.0f - 1e-5f) {
        s->blend = 0.0f;
        s->current = s->target;
        s->currentFrame = s->targetFrame;
        s->flags &= ~kBlending;
    }
}

float CutsceneActor_StepActionFrame(float frame, float frameTime, float speed, float exitFrame, bool loops)
{
    frame += kUpdatesPerSecond * frameTime * speed;
    if (frame > exitFrame)
        frame = loops ? frame - exitFrame + 1.0f : exitFrame;
    return frame;
}
