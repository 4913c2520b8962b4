#include "sample/SampleCourtyard.h"

#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"

#include <array>
#include <string>

namespace sample {
namespace {

constexpr uint32_t kPaletteFlagstone = 0xFF283038u;
constexpr const char* kNone = "; none in the courtyard\n";
// Special flags: shown (the scene's objects keep what the file says), its
// locator stepped even while it is not drawn.
constexpr uint32_t kShownAndUpdating = 0x2 | 0x4000;
constexpr uint32_t kNoLocator = 0xFFFFFFFFu;

// The torch's swing as a curve set of one joint whose x translation is keyed
// (raw floats, four keys a group) and whose other channels are constant: rest,
// out to one side, back, out to the other and back to rest.
std::string SwingCurveSet()
{
    const float keys[] = {0.0f, kCourtyardSwing, 0.0f, -kCourtyardSwing, 0.0f};
    constexpr uint32_t kKeys = sizeof keys / sizeof keys[0];
    // The scene's clock plays frames 1 to frameCount - 2 of a set that starts at 0.
    constexpr uint32_t kFrames = kCourtyardSwingFrames + 2;
    // A key's group is read with the next one's first key beside it.
    constexpr uint32_t kGroups = (kKeys + 3) / 4 + 1;
    ry::test::StreamBytes b;
    b.u32(0x414E4937).u16(1).u16(kKeys).u16(16).u16(kFrames).u16(9).u16(0);
    b.u8(0).u8(0).u8(1).u8(0).u16(0).f32(0.0f).f32(1.0f);
    b.count(kGroups);
    for (uint32_t g = 0; g < kGroups; ++g) b.u16(11);
    b.null(); // constants
    // Nine channel codes (x keyed, y z and the rotation 0, the scale 1), then
    // their nine step bytes (none steps), padded to whole halves.
    b.halfArray({11, 14, 14, 14, 14, 14, 15, 15, 15, 0, 0, 0, 0, 0});
    b.null().null();          // pairs, extra bytes
    b.count(1).u8(0x02);      // joint 0 moves only
    for (uint32_t k = 0; k < kGroups * 4; ++k) b.f32(k < kKeys ? keys[k] : keys[kKeys - 1]);
    return b.s;
}

// The locator set: the torch's locator, playing and looping from its first
// frame on curve set 0, and the curve set.
std::string Locators(uint16_t torchSpecial)
{
    ry::test::StreamBytes b;
    b.newObject().chunk("ALA3", 2).count(1);
    for (int i = 0; i < 16; ++i) b.f32(i % 5 == 0 ? 1.0f : 0.0f);
    b.f32(1.0f).f32(0.0f).f32(0.0f).f32(1.0f); // speed, start delay, hold, time
    b.u8(1).u8(0).u8(0).u8(1).u8(0);           // playing, reversed, delayed, looping, mirrored
    b.u32(0).f32(0.0f).u16(0).u32(0).u16(torchSpecial).u16(0);
    b.null(); // visibility tracks
    b.count(1).bytes(SwingCurveSet());
    return b.s;
}

std::string Scene()
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    std::vector<ry::test::SceneSpecial> specials(2);
    specials[0].name = names.Add(kCourtyardTorchName);
    std::copy(kCourtyardTorch, kCourtyardTorch + 3, specials[0].position);
    specials[0].halfExtent[0] = specials[0].halfExtent[2] = 0.1f;
    specials[0].halfExtent[1] = 0.3f;
    specials[0].flags = kShownAndUpdating;
    specials[0].link = 0;
    specials[1].name = names.Add("boo_start");
    std::copy(kCourtyardStart, kCourtyardStart + 3, specials[1].position);
    specials[1].link = kNoLocator;
    const std::vector<ry::test::ScenePath> paths = {
        {names.Add("start"),
         {{kCourtyardStart[0], kCourtyardStart[1], kCourtyardStart[2]},
          {kCourtyardStart[0], kCourtyardStart[1], kCourtyardStart[2] + 1.0f}}}};
    f.splines = ry::test::SplineList(paths);
    f.names = names.Chunk();
    ry::test::SceneGeometry g;
    g.meshes.push_back(ry::test::FloorMesh(-kCourtyardFloorHalf, -kCourtyardFloorHalf, kCourtyardFloorHalf,
                                           kCourtyardFloorHalf, 0.0f, kPaletteFlagstone));
    g.materials = {0};
    g.materialCount = 1;
    g.Apply(f, specials);
    f.locators = Locators(0);
    f.tanbWord = ry::test::StreamBytes().f32(kCourtyardSceneRate).s;
    return f.Bytes();
}

std::string Physics()
{
    return ry::test::KineBoxFile(
        {ry::test::KineBox{"floor", {0.0f, -0.5f, 0.0f}, {kCourtyardFloorHalf, 0.5f, kCourtyardFloorHalf}, 0}});
}

std::string ParticleTypes() { return ry::test::ParticleTypeFile({SampleCourtyard_FlameType()}); }

std::string TimedEffects()
{
    ry::test::TimedEffectDesc sparks;
    sparks.name = kCourtyardSparksName;
    ry::test::TimedEffectPlace post;
    post.effect = kCourtyardSparksName;
    std::copy(kCourtyardTorch, kCourtyardTorch + 3, post.position);
    post.position[1] = 0.0f;
    return ry::test::TimedEffectFile({sparks}, {post});
}

// The torch (special 0 of the level scene) emits its flame where it is.
std::string Links()
{
    ry::test::EffectLinkDesc torch;
    torch.special = 0;
    torch.particles.push_back({kCourtyardFlameType, kCourtyardFlameRate, {0.0f, 0.0f, 0.0f}});
    return ry::test::EffectLinkFile({torch});
}

} // namespace

void SampleCourtyard_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({"levels\\courtyard\\courtyard_area.txt", "character walker player\n"});
    files->push_back({"levels\\courtyard\\courtyard.txt", "character walker\n"});
    files->push_back({"levels\\courtyard\\KuboSets.txt", kNone});
    files->push_back({kCourtyardScenePath, Scene()});
    files->push_back({kCourtyardPhysicsPath, Physics()});
    files->push_back({kCourtyardParticlesPath, ParticleTypes()});
    files->push_back({kCourtyardTimedEffectsPath, TimedEffects()});
    files->push_back({kCourtyardLinksPath, Links()});
}

} // namespace sample
