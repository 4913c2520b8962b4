/*
 * Builds effect files in memory and sets up effect state by hand, so that tests can choose each
 * value they check. ParFile writes the version and the counts and calls WriteDef for each
 * definition, where the version decides which fields are present and how wide they are. ParDef and
 * ParInst carry the values a test may vary; the remaining fields are fixed in the writers.
 * DefineFountain skips the file route and writes straight into the shared timedFx state, which the
 * test has to reset.
 */
#pragma once

// ".par" timed-effect files written from the format's layout, version by
// version, and a level ground for the parts' sweep.

#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace partest {

using ParBytes = ptltest::PtlBytes;

struct ParDef {
    const char* name = "Sparks";
    // This object name resolves without a scene, so a default definition loads on its own.
    const char* object = "NULL instance";
    const char* object2 = "";
    float life = 2.0f;
    float speedY = 5.0f, gravity = -10.0f, rate = 10.0f;
    float bounce = 0.5f;
    float onTime = 1.0f, onRandom = 0.0f, offTime = 0.0f, offRandom = 0.0f;
    uint32_t flags = 0;
    const char* hitPart = "";
    float auxDistance = 0.0f;
    uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float radius = 0.3f;
};

// Definition 0, the only one: a short burst of bouncing parts thrown
// upwards, with the slot active and the effects clock at 1.0.
inline void DefineFountain()
{
    TimedFxDef& d = timedFx.defs[0];
    std::strcpy(d.name, "Fountain");
    d.objectHandles[0] = TIMED_FX_NULL_OBJECT;
    d.objectCount = 1;
    d.onTime = 0.2f;
    // At 20 parts a second a 0.2 second burst makes about four, and the long pause keeps a second
    // burst out of a short test.
    d.offTime = 100.0f;
    d.rate = 20.0f;
    d.speedY = 3.0f;
    d.gravity = -9.8f;
    d.bounce = 0.3f;
    d.life = 0.0f;
    d.radius = 0.1f;
    d.flags = 0;
    timedFx.defCount = 1;
    TimedFx_SetSlotActive(0, true);
    timedFx.clock = 1.0f;
}

struct ParInst {
    float position[3] = {1.0f, 2.0f, 3.0f};
    const char* def = "Sparks";
    int16_t angles[3] = {0, 0, 0};
};

inline void WriteDef(ParBytes& w, uint32_t v, const ParDef& d)
{
    w.Name(d.name);
    // From version 6 there are eight object names, with eight bytes before them; older files have
    // a single name.
    if (v >= 6) {
        for (int i = 0; i < 8; ++i) w.U8(0);
        w.Name(d.object);
        w.Name(d.object2);
        for (int i = 2; i < 8; ++i) w.Name("");
        w.U8(0);
    } else {
        if (v >= 2) w.U8(0);
        w.Name(d.object);
    }
    if (v >= 16) { w.F32(1.0f); w.F32(1.0f); }
    w.F32(d.life);
    if (v >= 14) w.F32(0.0f);
    if (v >= 18) for (int i = 0; i < 4; ++i) w.F32(0.0f);
    w.F32(d.speedY); w.F32(d.gravity); w.F32(d.rate);
    if (v >= 8) w.F32(d.bounce);
    for (int i = 0; i < 6; ++i) w.F32(0.0f); // position and speed jitter
    w.F32(d.onTime); w.F32(d.onRandom); w.F32(d.offTime); w.F32(d.offRandom);
    // The sign changes with the width, so a reader that took the wrong form would show it: the
    // second value is 100 from version 13 and -100 before.
    for (int i = 0; i < 6; ++i) { if (v >= 13) w.U32(uint32_t(i * 100)); else w.I16(-i * 100); }
    w.U32(d.flags);
    // The rates 30 and 40 differ from the reader's default of 60, so a test can tell a value read
    // from one filled in.
    if (v >= 9) { w.Name(""); w.Name(""); w.Name(""); w.F32(30.0f); w.F32(40.0f); }
    else if (v >= 5) { w.Name(""); w.Name(""); w.F32(30.0f); }
    else if (v >= 3) { w.U8(0); w.Name(""); w.F32(30.0f); }
    if (v >= 4) { w.Name(""); w.Name(""); }
    if (v >= 12) w.Name(d.hitPart);
    if (v >= 7) { for (int i = 0; i < 4; ++i) w.Name(""); for (int i = 0; i < 4; ++i) w.U8(0); }
    if (v >= 10) w.F32(d.auxDistance);
    if (v >= 15) { w.F32(0.2f); w.F32(0.3f); w.F32(0.4f); }
    if (v >= 17) { w.F32(0.0f); w.U32(0); w.Name(""); w.Name(""); }
    if (v >= 19) { for (uint8_t x : d.bytes) w.U8(x); w.U32(0); }
    if (v >= 20) w.F32(d.radius);
}

inline ParBytes ParFile(uint32_t v, const std::vector<ParDef>& defs, const std::vector<ParInst>& insts = {})
{
    ParBytes w;
    w.U32(v);
    w.U32(uint32_t(defs.size()));
    for (const ParDef& d : defs) WriteDef(w, v, d);
    w.U32(uint32_t(insts.size()));
    for (const ParInst& i : insts) {
        for (float p : i.position) w.F32(p);
        w.Name(i.def);
        for (int16_t a : i.angles) w.I16(a);
        if (v >= 11) { w.I16(7); w.I16(8); }
    }
    return w;
}

// Level ground at y = 0, as the parts' sweep sees it.
inline bool GroundCast(const float* start, const float* d, float, uint32_t, PartSweepHit* hit)
{
    if (d[1] >= 0.0f || start[1] + d[1] > 0.0f)
        return false;
    // The share of the move made before touching the ground: from height 2 with a fall of 4 it is
    // 0.5. A start below ground is held at 0.
    hit->fraction = std::fmin(1.0f, std::fmax(0.0f, start[1] / -d[1]));
    hit->surface = 1;
    hit->object = -1;
    hit->normal[0] = hit->normal[2] = 0.0f;
    hit->normal[1] = 1.0f;
    return true;
}

} // namespace partest
