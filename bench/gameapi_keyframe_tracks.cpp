// Keyframe track evaluation beside a search over a flat key array, and the
// animation manager stepping many instances that drive matrix tracks.
#include "gameapi/charsys/Animation.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/cutscene/KeyframeTrack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

// The fixed seed gives both track benchmarks the same times for the same key count, so their
// figures can be compared.
std::vector<float> RandomFrames(float end)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> frame(0.0f, end);
    // The size is a power of two because the callers wrap their index with & 1023; change both
    // together.
    std::vector<float> frames(1024);
    for (float& f : frames)
        f = frame(random);
    return frames;
}

void BM_TrackApply(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    std::unique_ptr<KeyframeTrack> track(KeyframeTrack_Create(kTrackFloat, 0, nullptr, nullptr));
    // Keys sit at frames 0 to keys - 1 while the times run up to keys, so some fall past the last
    // key: with 10 keys, about one in ten. The values wrap at 17, so key 5 holds 15 and key 6
    // holds 1.
    for (int k = 0; k < keys; ++k)
        track->AppendKey(Keyframe_Create(kTrackFloat, track.get(), float(k), float(k * 3 % 17), 0));
    const std::vector<float> frames = RandomFrames(float(keys));
    size_t i = 0;
    float out = 0.0f;
    for (auto _ : state) {
        track->Apply(frames[i++ & 1023], &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_TrackApply)->Arg(10)->Arg(100)->Arg(1000);

void BM_FlatKeysUpperBound(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    std::vector<float> frame(keys);
    std::vector<float> value(keys);
    for (int k = 0; k < keys; ++k) {
        frame[k] = float(k);
        value[k] = float(k * 3 % 17);
    }
    const std::vector<float> frames = RandomFrames(float(keys));
    size_t i = 0;
    for (auto _ : state) {
        const float t = frames[i++ & 1023];
        // Finds the first key strictly later than t. A time exactly on a key therefore takes that
        // key as the left end, with u = 0.
        const auto next = std::upper_bound(frame.begin(), frame.end(), t);
        float out;
        if (next == frame.begin())
            out = value.front();
        else if (next == frame.end())
            out = value.back();
        else {
            // For t = 2.5 the next key is n = 3, so u = 0.5 and the result is (9 - 6) * 0.5 + 6 =
            // 7.5. Keys are one frame apart, so the divisor is not zero.
            const size_t n = size_t(next - frame.begin());
            const float u = (t - frame[n - 1]) / (frame[n] - frame[n - 1]);
            out = (value[n] - value[n - 1]) * u + value[n - 1];
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FlatKeysUpperBound)->Arg(10)->Arg(100)->Arg(1000);

struct Driven {
    float matrix[16] = {};
};

void BM_AnimationManagerUpdate(benchmark::State& state)
{
    // The registry is global and the library may call this function more than once, so it is set
    // up only when that has not been done.
    if (!gEdClassRegistry.initialised) {
        EdClassRegistry_Init(&gEdClassRegistry, 64, 32, 16, 0, 8);
        EdClassRegistry_AddBuiltinTypes(&gEdClassRegistry);
    }
    static EdClassRecord target{};
    EdRef mtx(&gEdClassRegistry, "Mtx", "Mtx", 0, 64, 0);
    AnimationManager manager(nullptr);
    const int count = static_cast<int>(state.range(0));
    // Sized in full before the loop, because each instance keeps working through a pointer to its
    // element; growing the vector later would move the objects.
    std::vector<Driven> objects(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        auto* animation = new Animation(&target);
        animation->EndFrame = 60.0f;
        auto* track = new KeyframeTrackMatrix(&mtx);
        // These four tracks run from 1 at frame 0 to 2 at frame 60. The Y and Z positions get no
        // keys here.
        for (KeyframeTrack* s : {static_cast<KeyframeTrack*>(&track->PositionX),
                                 static_cast<KeyframeTrack*>(&track->ScaleX), static_cast<KeyframeTrack*>(&track->ScaleY),
                                 static_cast<KeyframeTrack*>(&track->ScaleZ)}) {
            s->AppendKey(Keyframe_Create(s->type, s, 0.0f, 1.0f, 0));
            s->AppendKey(Keyframe_Create(s->type, s, 60.0f, 2.0f, 0));
        }
        track->Rotation.AppendKey(Keyframe_Create(kTrackRotation, &track->Rotation, 0.0f, 0.0f, 0));
        auto* turn = static_cast<KeyframeVector*>(Keyframe_Create(kTrackRotation, &track->Rotation, 60.0f, 0, 0));
        // The create call takes a single float, so the turn is written into the vector key
        // afterwards, before the key joins the track.
        turn->FrameValueVec[1] = 180.0f;
        track->Rotation.AppendKey(turn);
        animation->tracks.Append(track);
        manager.animations.Append(animation);
        AnimationInstance* instance = AnimationInstance_New();
        AnimationInstance_Init(instance, AnimationBinding{&target, &objects[size_t(n)], nullptr}, animation);
        // The animation ends at frame 60 but the benchmark runs for as many updates as the library
        // asks, so the instances loop to keep the tracks working.
        instance->PlayMode = kPlayLooping;
        AnimationInstance_SetPlaying(instance, 1);
        manager.instances.Append(instance);
    }
    ThingProcessData frame;
    frame.frameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        manager.Update(&frame, nullptr, 0);
        benchmark::DoNotOptimize(objects.front().matrix[0]);
    }
}
BENCHMARK(BM_AnimationManagerUpdate)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
