/*
 * Loads resources that stay for the whole game and keeps them in globals: materials, the things
 * scene, animated textures and two spinning markers. The loaders move a caller's cursor through a
 * memory region, aligning it where needed, and a failed load leaves null or a lower count instead
 * of stopping the rest. Things_LoadScene has to run before TexAnims_LoadPerm, because the marker
 * setup looks up its specials in gThingsScene. After that, TargetMarkers_Update advances the
 * markers by the frame time.
 */
#include "game/app/PermResources.h"

#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rytexread.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/ryats.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <initializer_list>

TargetMarkers gTargetMarkers;
RyGScene* gThingsScene = nullptr;
uint32_t gGameLayerMask = 0;

namespace {
// a + b + c into out when it fits whole.
bool JoinFits(char* out, int32_t size, const char* a, const char* b, const char* c)
{
    // snprintf returns the full length it wanted, without the terminator, so n equal to size
    // already means a cut string. On false, out may hold that cut text and must not be used.
    const int n = std::snprintf(out, static_cast<size_t>(size), "%s%s%s", a, b, c);
    return n >= 0 && n < size;
}
} // namespace

RYMTL* gRopeMaterial = nullptr;
RYMTL* gPlainMaterialA = nullptr;
RYMTL* gPlainMaterialB = nullptr;
RYMTL* gSkyAdditiveMaterial = nullptr;

namespace {
// The fields of a material's state word this code sets, as {shift, bits}.
struct StateField {
    int shift, bits;
};
uint32_t ClearFields(uint32_t word, std::initializer_list<StateField> fields)
{
    // Each field becomes a mask of its width moved to its shift: {16, 2} gives 3 << 16 = 0x30000,
    // and those bits are dropped.
    for (const StateField& f : fields)
        word &= ~(((1u << f.bits) - 1u) << f.shift);
    return word;
}
RYMTL* LockedCreate(RYMTL* (*create)(int32_t))
{
    RyMtlLockEnter();
    RYMTL* m = create(1);
    RyMtlLockLeave();
    return m;
}
} // namespace

namespace {
// A material over the texture "stuff\" + name: the cursor is aligned to 16
// first; the state word's fields are cleared and then given their values;
// null without a name, the texture or a free record.
struct StateValue {
    int shift;
    uint32_t value;
};
RYMTL* TexturedMaterial(const char* name, uint8_t** cursor, uint8_t* const* end, RYMTL* (*create)(),
                        std::initializer_list<StateField> cleared, std::initializer_list<StateValue> values)
{
    char path[kTexAnimPathBytes];
    if (!Rope_TexturePath(name, path, sizeof path))
        return nullptr;
    // The cursor is aligned before the texture loads, so it stays moved even when the load or the
    // material creation then fails.
    if (end)
        Game_AlignCursor(cursor, end, 16);
    else if (cursor && *cursor)
        // A caller without an end only asks for the alignment.
        *cursor = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t{15});
    const int texture = RyTexLoadFile(path);
    if (texture <= 0)
        return nullptr;
    // The lock covers only the creation; the record is filled in and updated after it is released.
    RyMtlLockEnter();
    RYMTL* m = create();
    RyMtlLockLeave();
    if (!m)
        return nullptr;
    // Clearing comes first because OR can only add bits: a field holding 2 that should become 1
    // would otherwise end as 3.
    m->stateA = ClearFields(m->stateA, cleared);
    for (const StateValue& v : values)
        m->stateA |= v.value << v.shift;
    m->desc.floatA = 1.0f;
    m->desc.diffuseMapTID[0] = texture;
    RyMtlUpdate(m);
    return m;
}
} // namespace

void Rope_InitMaterial(const char* name, uint8_t** cursor, uint8_t* const* end)
{
    // The result is stored even when null, so a failed call drops the previous rope material
    // pointer. Of the cleared fields only the one at shift 12 gets a value, 1.
    gRopeMaterial = TexturedMaterial(
        name, cursor, end, [] { return RyMtlCreateDefault(1); },
        {{16, 2}, {18, 2}, {22, 2}, {8, 4}, {24, 2}, {12, 2}}, {{12, 1}});
}

void EffectTexture_LoadMaterial(const char* name, RYMTL** out, uint8_t** cursor, int32_t)
{
    // Without a place for the result nothing is loaded and the cursor does not move.
    if (!out)
        return;
    *out = TexturedMaterial(
        name, cursor, nullptr, [] { return RyMtlCreateBlend(1, 1); },
        {{16, 2}, {18, 2}, {22, 2}, {8, 4}, {12, 2}, {24, 2}}, {{22, 1}, {8, 2}, {12, 1}, {24, 2}});
}

void Game_InitPlainMaterials()
{
    RYMTL* (*const makers[2])(int32_t) = {RyMtlCreatePlainDefault, RyMtlCreateDefault};
    RYMTL** const out[2] = {&gPlainMaterialA, &gPlainMaterialB};
    for (int i = 0; i < 2; ++i) {
        RYMTL* m = LockedCreate(makers[i]);
        *out[i] = m;
        // A failed creation leaves its global null and the loop still makes the other material.
        if (!m)
            continue;
        m->stateA = ClearFields(m->stateA, {{22, 2}, {8, 4}}) | (1u << 26);
        RyMtlUpdate(m);
    }
}

void SkyEffects_InitAdditiveMaterial()
{
    RyMtlLockEnter();
    RYMTL* m = RyMtlCreatePlain(1, 10);
    RyMtlLockLeave();
    gSkyAdditiveMaterial = m;
    if (!m)
        return;
    // The colour channels are full, while alpha is truncated: 0.999 * 255 = 254.745 becomes 254,
    // so the packed colour is 0xFEFFFFFF.
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    // Alpha 0.999 in the packed colour's top byte.
    m->desc.diffuseColour = 0x00FFFFFFu | (static_cast<uint32_t>(RyTruncToInt64(0.999f * 255.0f)) << 24);
    RyMtlUpdate(m);
    RySetSkyMaterial(m, 0.0f, 0.50390625f, 0.25f, 0.5625f);
}

int32_t TexAnims_CollectPaths(RyParser* parser, const char* folder, char (*paths)[kTexAnimPathBytes])
{
    int32_t count = 0;
    char word[RY_PAR_BUFFER_BYTES];
    while (count < kTexAnimsMax && RyParNextLine(parser) > 0) {
        // The limit is tested per word as well as per line, since one long line could otherwise
        // run past the last entry.
        while (count < kTexAnimsMax && RyParReadWord(parser, word, sizeof word)) {
            // A path that does not fit may leave cut text in the entry, but count stays put, so
            // the next word overwrites it or it lies beyond the returned count.
            if (word[0] && JoinFits(paths[count], kTexAnimPathBytes, folder, "\\", word))
                ++count;
        }
    }
    return count;
}

int32_t TexAnims_LoadList(const char* folder, const char* list, uint8_t** cursor, uint8_t* end)
{
    char listPath[256];
    if (!folder || !list || !JoinFits(listPath, sizeof listPath, folder, "\\", list))
        return 0;
    RyParser* p = RyParOpenFile(listPath);
    if (!p)
        return 0;
    // The table takes 65 * 64 = 4160 bytes, is static rather than on the stack, and is overwritten
    // by each call.
    static char paths[kTexAnimsMax][kTexAnimPathBytes];
    const int32_t count = TexAnims_CollectPaths(p, folder, paths);
    RyParCloseFile(p);
    const int rate = static_cast<int>(RyTruncToInt64(Game_FrameRate));
    int32_t loaded = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Loading ends once the region is used up; a script that fails to load is just not
        // counted.
        if (cursor && *cursor && end && *cursor >= end)
            break;
        loaded += RyFileLoadAts(paths[i], cursor, rate) ? 1 : 0;
    }
    return loaded;
}

bool Rope_TexturePath(const char* name, char* out, int32_t size)
{
    if (!name || !name[0] || !out || size <= 0)
        return false;
    return JoinFits(out, size, "stuff\\", name, "");
}

void TargetMarkers_Update()
{
    for (TargetMarker& m : gTargetMarkers.markers) {
        if (m.secondsPerTurn == 0.0f)
            continue;
        // A full turn is 65536 steps: a period of 1 second and a frame of 0.25 give 16384. The
        // mask below wraps the sum, so 65000 + 1000 becomes 464.
        const int64_t step = RyTruncToInt64(1.0f / m.secondsPerTurn * 65536.0f * Game_FrameTime);
        m.spin = static_cast<uint16_t>((m.spin + step) & 0xFFFF);
    }
    TargetMarkers& t = gTargetMarkers;
    t.pulseTimer += Game_FrameTime;
    // Subtracting a period of zero or less would never bring the timer down, so the loop needs a
    // positive one. A timer exactly equal to the period is kept.
    if (Game_FrameTime > 0.0f && t.pulsePeriod > 0.0f)
        while (t.pulseTimer > t.pulsePeriod)
            t.pulseTimer -= t.pulsePeriod;
}

void TargetMarkers_Setup(const char* first, float firstPeriod, const char* second, float secondPeriod,
                         float pulsePeriod)
{
    const char* names[2] = {first, second};
    const float periods[2] = {firstPeriod, secondPeriod};
    for (int i = 0; i < 2; ++i) {
        TargetMarker& m = gTargetMarkers.markers[i];
        // The reset drops the old special and sets the period to 0, so a marker without a name is
        // skipped by the update.
        m = TargetMarker{};
        if (!names[i])
            continue;
        // Without the scene the special stays empty, but the marker still gets its period and
        // spin.
        if (gThingsScene)
            RySpecialFind(gThingsScene, &m.special, names[i]);
        m.secondsPerTurn = periods[i];
        m.spin = static_cast<uint16_t>(Game_Random());
    }
    if (pulsePeriod > 0.0f)
        gTargetMarkers.pulsePeriod = pulsePeriod;
    gTargetMarkers.pulseTimer = 0.0f;
}

void Things_LoadScene()
{
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t** end = PermBuffer_End();
    Game_AlignCursor(cursor, end, 4);
    // The load mode is engine-wide state, so the old value is put back right after the load.
    const uint32_t oldMode = RySetLoadMode(0);
    gThingsScene = *cursor && *end ? RySceneLoad(cursor, *end, "stuff\\things.gsc") : nullptr;
    RySetLoadMode(oldMode);
    Framework_SetThingsScene(gThingsScene);
    Framework_SetThingsSceneRef(gThingsScene, "stuff\\things");
    Game_AlignCursor(cursor, end, 4);
}

void TexAnims_LoadPerm()
{
    RyResetPoolA();
    RyResetPoolB();
    // A missing or empty list skips only the animated textures; the markers are set up either way.
    if (RyFilePathSize("stuff\\ats\\ats.txt") > 0)
        TexAnims_LoadList("stuff\\ats", "ats.txt", PermBuffer_Cursor(), *PermBuffer_End());
    TargetMarkers_Setup("target", 9.973f, "targetb", 24.11f, 0.75f);
}

void Game_ApplyLayerMask()
{
    RySetLayerMask(gGameLayerMask);
}
