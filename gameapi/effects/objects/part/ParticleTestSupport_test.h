/*
 * Gives particle tests a clean system and makes type files for them in memory. A scope object
 * saves the globals it will disturb, restarts the system and undoes this at the end. The ptltest
 * helpers build a file from the bottom up: a byte writer, a record writer for types and one for
 * placements, and File, which puts the sections together for a chosen version. The load helpers
 * write such bytes below a data root and pass the game path to the real loader, so a scope must be
 * alive before they are called.
 */
#pragma once

// A fresh particle system for one test, and the process's particle globals
// given back afterwards (the library's tests share one process).

#include "gameapi/charsys/CharInstTracking.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Holds the particle globals for the length of one test. Two scopes must not overlap, since the
// inner one would tear down the system that the outer one still uses.
class ParticleSystemScope {
public:
    ParticleSystemScope()
    {
        // Everything is saved before Particles_Init, because the start-up replaces the effect
        // services and the frame hook.
        savedRate_ = particleFrame.rateCap;
        savedStep_ = RyGetParticleTimeStep();
        savedEffects_ = &CharSys_EffectServices();
        savedFrameHook_ = RySystem.frameHook; // the game's start-up installs the clock callback
        RySetParticleTimeStep(0.0f);
        Particles_Init(nullptr, false);
    }
    ~ParticleSystemScope()
    {
        // The emitters are flushed first, while the type table and the emitter array are still in
        // place; after that the pointers to them can be dropped.
        Particles_FlushAllEmitters();
        particleModule.types.clear();
        particleModule.emitters = nullptr;
        particleModule.emitterCount = 0;
        particleFrame.emitters = nullptr;
        particleFrame.rateCap = savedRate_;
        particleFrame.cameraCount = 0;
        particleSystem.drawBlocks = nullptr;
        // The materials belong to whichever test set up a pool, so the table must not carry
        // pointers to them into the next test.
        for (RYMTL*& entry : particleSystem.shaders)
            entry = nullptr;
        particleSystem.variantPresent[0] = 0;
        particleSystem.smallMaterialReady = 0;
        particleSystem.ready = 0;
        RySetParticleTimeStep(savedStep_);
        // The particle start-up installs the character system's particle
        // operations; the table is put back as it was.
        CharSys_SetEffectServices(savedEffects_);
        RySetFrameHook(savedFrameHook_);
    }
    ParticleSystemScope(const ParticleSystemScope&) = delete;
    ParticleSystemScope& operator=(const ParticleSystemScope&) = delete;

private:
    // This is the address of the installed table and not a copy of it, so restoring it puts the
    // same object back.
    const CharSysEffectServices* savedEffects_ = nullptr;
    void (*savedFrameHook_)() = nullptr;
    float savedRate_ = 0.0f;
    float savedStep_ = 0.0f;
};

// ".ptl" files written from the format's layout, version by version.
namespace ptltest {


// A growing buffer written in little-endian order, whatever the byte order of the host. The format
// has no padding and no field tags, so the order of the calls is the layout.
struct PtlBytes {
    std::vector<uint8_t> b;
    void U8(uint32_t v) { b.push_back(uint8_t(v)); }
    // Negative values go out in two's complement: -4 is written as FC FF.
    void I16(int32_t v) { U8(v & 0xFF); U8((v >> 8) & 0xFF); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF); }
    // The bits are copied unchanged, so 1.0 becomes 00 00 80 3F.
    void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
    void Name(const char* s)
    {
        char n[16] = {};
        std::memcpy(n, s, std::min(std::strlen(s), sizeof n)); // a fixed field, ended only when shorter
        for (char c : n) U8(uint8_t(c));
    }
    // A curve has eight pairs of time and value, 64 bytes in all. Two keys, at times 0 and 1,
    // carry the values and the other six are zero.
    void Curve(float v0, float v1)
    {
        F32(0.0f); F32(v0); F32(1.0f); F32(v1);
        for (int i = 2; i < 8; ++i) { F32(0.0f); F32(0.0f); }
    }
};

struct TypeFields {
    // Just the pointer is kept, so the string has to outlive the call that writes the record.
    const char* name = "Dust";
    int16_t rate = 20;
    float on = 0.5f, onRandom = 0.0f, off = 1.5f;
    float lifetime = 4.0f;
    uint8_t drawKind = 0;
    uint8_t spawnKind = 0;
    uint8_t spawnShape = 0; // the start motion
    uint8_t layer = 0;
    float rateDivisor = 4.0f;
    uint8_t trailCopies = 0;
    uint8_t group = 0;
    uint32_t sounds = 0; // entries naming no sample
};

// Writes one type record as the given version lays it out. A field added, dropped or resized at
// some version has its own test here; one wrong byte would shift each field after it, so the order
// and the limits must match the loader.
inline void WriteType(PtlBytes& w, uint32_t v, const TypeFields& t)
{
    w.Name(t.name);
    if (v >= 43) w.U8(t.group);
    w.I16(t.rate);
    w.I16(0);
    const float times[5] = {0.0f, t.on, t.onRandom, t.off, 0.0f};
    for (float f : times) {
        // Before version 28 times are whole frames of 1/60 s, so 0.5 s is written as 30 and 1.5 s
        // as 90, and fractions of a frame are cut off.
        if (v >= 28) w.F32(f); else w.I16(int32_t(f * 60.0f));
    }
    w.U8(t.spawnKind); w.U8(t.spawnShape);
    if (v >= 35) w.U8(0);
    w.U8(t.drawKind);
    if (v >= 46) w.U8(0);
    if (v < 39) w.U8(0);
    if (v >= 40) w.U8(0);
    w.F32(40000.0f);
    if (v >= 6) { w.F32(0.0f); w.F32(25.0f); }
    if (v >= 10) w.F32(0.0f);
    if (v >= 23) w.F32(0.0f);
    if (v >= 24) w.F32(0.5f);
    if (v < 7) { w.U32(0); w.U32(0); }
    w.F32(1.0f); w.F32(0.0f); w.F32(0.0f); w.F32(0.0f);
    if (v < 18) for (int i = 0; i < 3; ++i) w.F32(0.0f);
    for (int i = 0; i < 3; ++i) w.F32(0.0f);
    if (v < 18) for (int i = 0; i < 3; ++i) w.F32(0.0f);
    if (v >= 29) for (int i = 0; i < 3; ++i) w.F32(0.0f);
    for (int i = 0; i < 12; ++i) w.F32(0.0f);
    w.F32(0.0f);       // gravity
    w.F32(t.lifetime); // lifetime
    w.I16(0);
    // This part has four sizes: 13 bytes from version 50, 10 in version 49, 1 in versions 47 and
    // 48, and 6 before that.
    if (v >= 50) { w.U8(1); w.F32(0.0f); w.F32(1.0f); w.F32(0.1f); }
    else if (v == 49) { w.U8(1); for (int i = 0; i < 5; ++i) w.U8(0); w.F32(0.0f); }
    else if (v >= 47) w.U8(1);
    else for (int i = 0; i < 6; ++i) w.U8(0);
    for (int i = 0; i < 4; ++i) w.F32(0.0f);
    for (int i = 0; i < 8; ++i) {
        w.F32(i == 0 ? 0.0f : 1.0f);
        if (v >= 33) { w.U8(200); w.U8(100); w.U8(50); w.U8(0); }
        else { w.F32(200.0f); w.F32(100.0f); w.F32(50.0f); }
    }
    w.Curve(64.0f, 0.0f);
    if (v >= 21) { w.F32(0.125f); w.F32(0.125f); }
    w.F32(0.0f); w.F32(500.0f);
    w.Curve(500.0f, 500.0f);
    w.Curve(500.0f, 500.0f);
    w.F32(-360.0f); w.F32(360.0f);
    for (int i = 0; i < 3; ++i) w.Curve(0.0f, 0.0f);
    w.F32(524288.0f); w.F32(524288.0f); w.F32(524288.0f + 256.0f); w.F32(524288.0f + 256.0f);
    w.Curve(0.0f, 0.0f); w.U8(0);
    if (v >= 17) w.U8(t.layer);
    if (v >= 31) w.U8(3);
    if (v >= 32) { w.U8(0); w.F32(1.0f); w.F32(1.0f); w.F32(1.0f); }
    if (v >= 36) w.F32(t.rateDivisor);
    if (v >= 51) w.U8(0);
    if (v >= 30) { w.F32(1.0f); w.F32(0.1f); w.F32(0.0f); for (int i = 0; i < 3; ++i) w.Curve(0.0f, 1.0f); }
    // From version 23 a count comes first, followed by 24 bytes per entry. Versions 11 to 22 have
    // exactly four entries of 12 bytes, so the requested number of sounds is ignored there.
    if (v >= 23) {
        w.U32(t.sounds);
        for (uint32_t i = 0; i < t.sounds; ++i) { w.Name("NoSuchSample"); w.U32(i + 1); w.U32(7); }
    } else if (v >= 11) for (int i = 0; i < 4; ++i) { w.U32(uint32_t(-1)); w.U32(0); w.U32(0); }
    // The trail count shrinks from four bytes to one at version 41 and does not exist before 16,
    // where the requested value is lost.
    if (v >= 41) w.U8(t.trailCopies); else if (v >= 16) w.U32(t.trailCopies);
    if (v >= 16) w.F32(0.0f);
    if (v >= 41) w.U8(5); else if (v >= 25) w.U32(5);
    if (v >= 25) w.F32(0.5f);
    if (v >= 26) w.F32(0.0f);
    if (v >= 42) w.U8(0);
    if (v >= 44) w.F32(0.0f);
}

inline void WritePlacement(PtlBytes& w, uint32_t v, const char* type, float x)
{
    w.F32(x); w.F32(0.0f); w.F32(0.0f);
    // Both branches take eight bytes, as four short or two long integers, so the fields after them
    // start at the same place.
    if (v >= 7) for (int i = 0; i < 4; ++i) w.I16(0); else { w.U32(0); w.U32(0); }
    if (v >= 22) w.I16(0);
    if (v >= 34) w.F32(0.0f); else if (v >= 8) w.U32(0);
    // A placement refers to its type by name and not by index, so the loader has to find the type
    // itself.
    w.Name(type);
    if (v >= 9) { w.U32(0); w.U32(uint32_t(-1)); w.U32(0); }
    if (v >= 12) { w.I16(0); w.I16(0); w.F32(0.0f); }
    if (v >= 13) w.F32(0.9f);
    if (v >= 15) w.I16(0);
    if (v >= 27) { w.I16(20000); w.U8(0); }
    if (v >= 36) w.U8(7);
    if (v >= 38) { w.U8(0); w.I16(0); w.I16(0); }
    if (v >= 45) w.F32(1.0f);
}

// A negative placement count leaves the section out altogether, while 0 would write a count of
// zero.
inline PtlBytes File(uint32_t v, const std::vector<TypeFields>& types, int placements = -1, uint32_t groups = 1)
{
    PtlBytes w;
    w.U32(v);
    if (v >= 43) {
        w.U32(groups);
        for (uint32_t i = 0; i < groups; ++i) w.Name("Fire");
    }
    // A file of versions 43 to 47 without groups ends its type part before the type count. Other
    // versions write the types even when the group count is 0.
    if (!(v >= 43 && v <= 47 && groups == 0)) {
        w.U32(uint32_t(types.size()));
        for (const TypeFields& t : types) WriteType(w, v, t);
    }
    if (placements >= 0) {
        w.U32(uint32_t(placements));
        // Every placement uses the first type, and its x is its index, which keeps the positions
        // apart.
        for (int i = 0; i < placements; ++i) WritePlacement(w, v, types.empty() ? "" : types[0].name, float(i));
    }
    return w;
}

// Types of these names that emit from the start, one particle per unit of rate,
// written as the version-51 type file at the game path `gamePath` below `dataRoot`
// and loaded into `group`: the load's result.
inline int32_t LoadPlainTypes(const std::filesystem::path& dataRoot, const std::string& gamePath,
                              const std::vector<std::string>& names, int32_t group = 2)
{
    std::vector<TypeFields> types(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // The pointers refer to the caller's strings, which stay alive until File has copied the
        // characters.
        types[i].name = names[i].c_str();
        types[i].off = 0.0f;
        types[i].rateDivisor = 1.0f;
    }
    const PtlBytes file = File(51, types);
    std::string relative = gamePath;
    // The host path needs forward slashes; the loader below still gets the game path with its
    // backslashes.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = dataRoot / relative;
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f)
        return -1;
    std::fwrite(file.b.data(), 1, file.b.size(), f);
    // The file is closed before loading, so that buffered bytes have reached it when the loader
    // opens it.
    std::fclose(f);
    return Particles_LoadTypeFile(gamePath.c_str(), group, nullptr);
}

// One version-51 type "Glow": 60 a second, always on, 1 s lives; no group
// section. Written as stuff/glow.ptl under a data root, loaded into slot 0.
inline std::vector<uint8_t> GlowTypeFile()
{
    TypeFields glow;
    glow.name = "Glow";
    glow.rate = 60;
    glow.on = 1.0f;
    glow.off = 0.0f;
    glow.lifetime = 1.0f;
    glow.rateDivisor = 1.0f;
    // With no groups the file has a group count of 0 followed directly by the types, since version
    // 51 is past the versions that leave them out.
    return File(51, {glow}, -1, 0).b;
}

// Returns -1 when the file cannot be written, the same value that a failed load gives.
inline int32_t LoadGlowType(const std::filesystem::path& root)
{
    const std::vector<uint8_t> file = GlowTypeFile();
    std::filesystem::create_directories(root / "stuff");
    FILE* f = std::fopen((root / "stuff" / "glow.ptl").string().c_str(), "wb");
    if (!f)
        return -1;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    return Particles_LoadTypeFile("stuff\\glow.ptl", 0, nullptr);
}

} // namespace ptltest
