#pragma once

// Writers of the effect files a level carries beside its scene, in the
// newest layouts their readers take, little-endian: particle types (".ptl",
// version 51), timed effects (".par", version 20) and the effect links that
// bind particle types to the level's specials (742-byte records).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ry::test {

struct EffectBytes {
    std::string s;
    EffectBytes& u8(uint32_t v)
    {
        s.push_back(static_cast<char>(v & 0xFF));
        return *this;
    }
    EffectBytes& i16(int32_t v) { return u8(uint32_t(v)).u8(uint32_t(v) >> 8); }
    EffectBytes& u32(uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16).u8(v >> 24); }
    EffectBytes& f32(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u32(u);
    }
    // A fixed 16-byte name, ended only when shorter.
    EffectBytes& name(const char* text)
    {
        char n[16] = {};
        std::memcpy(n, text, std::min(std::strlen(text), sizeof n));
        for (char c : n) u8(uint8_t(c));
        return *this;
    }
    // A curve of eight (time, value) keys from v0 at 0 to v1 at 1.
    EffectBytes& curve(float v0, float v1)
    {
        f32(0.0f).f32(v0).f32(1.0f).f32(v1);
        for (int i = 2; i < 8; ++i) f32(0.0f).f32(0.0f);
        return *this;
    }
};

// A particle type: quads of one colour that live `lifetime` seconds where
// they were emitted.
struct ParticleTypeDesc {
    const char* name = "Glow";
    int16_t rate = 60;       // particles a second of its own emitters
    float lifetime = 1.0f;   // seconds
    uint8_t colour[3] = {200, 100, 50};
    float size = 500.0f;     // width and height, thousandths of a unit
};

inline void WriteParticleType(EffectBytes& w, const ParticleTypeDesc& t)
{
    w.name(t.name).u8(0); // group
    w.i16(t.rate).i16(0);
    for (float f : {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}) w.f32(f); // phase, burst, burst range, gap, gap range
    w.u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);                  // spawn kind and shape, suppressible, kind, variant, facing
    w.f32(40000.0f);                                        // aux value
    w.f32(0.0f).f32(25.0f).f32(0.0f).f32(0.0f).f32(0.5f);  // near, far, two sound ranges, draw parameter
    w.f32(0.0f);                                            // upward speed
    for (int i = 0; i < 3 + 3 + 3 + 12; ++i) w.f32(0.0f);   // speed and position jitter, sweep, aux block
    w.f32(0.0f).f32(t.lifetime).i16(0);                     // gravity, lifetime, aux short
    w.u8(1).f32(0.0f).f32(1.0f).f32(0.1f);                  // preparation
    for (int i = 0; i < 4; ++i) w.f32(0.0f);                // wobble
    for (int i = 0; i < 8; ++i) {
        w.f32(i == 0 ? 0.0f : 1.0f);
        w.u8(t.colour[0]).u8(t.colour[1]).u8(t.colour[2]).u8(0);
    }
    w.curve(64.0f, 0.0f);                                   // alpha
    w.f32(0.125f).f32(0.125f);
    w.f32(0.0f).f32(t.size);                                // aux size, size margin
    w.curve(t.size, t.size).curve(t.size, t.size);          // width, height
    w.f32(-360.0f).f32(360.0f);
    for (int i = 0; i < 3; ++i) w.curve(0.0f, 0.0f);        // rotation, two aux curves
    w.f32(524288.0f).f32(524288.0f).f32(524288.0f + 256.0f).f32(524288.0f + 256.0f);
    w.curve(0.0f, 0.0f).u8(0);                              // children
    w.u8(0).u8(3);                                          // layer, activation
    w.u8(0).f32(1.0f).f32(1.0f).f32(1.0f);                  // screen flag and vector
    w.f32(1.0f);                                            // rate divisor
    w.u8(0);
    w.f32(1.0f).f32(0.1f).f32(0.0f);
    for (int i = 0; i < 3; ++i) w.curve(0.0f, 1.0f);
    w.u32(0);                                               // sounds
    w.u8(0).f32(0.0f).u8(5).f32(0.5f).f32(0.0f).u8(0).f32(0.0f); // trail, star, ring, aux byte, inheritance
}

// A level's ".ptl": its types and no placed emitters.
inline std::string ParticleTypeFile(const std::vector<ParticleTypeDesc>& types)
{
    EffectBytes w;
    w.u32(51).u32(0); // version, no group names
    w.u32(uint32_t(types.size()));
    for (const ParticleTypeDesc& t : types) WriteParticleType(w, t);
    w.u32(0); // placements
    return w.s;
}

// A timed effect: bursts of parts thrown up from where its instance stands.
struct TimedEffectDesc {
    const char* name = "Sparks";
    float life = 1.0f;
    float speedY = 2.0f, gravity = -6.0f, rate = 8.0f;
    float onTime = 0.5f, offTime = 0.5f;
    float radius = 0.05f;
};

struct TimedEffectPlace {
    const char* effect = "Sparks";
    float position[3] = {};
};

// A level's ".par": the definitions (each throwing model-less parts) and their placed instances.
inline std::string TimedEffectFile(const std::vector<TimedEffectDesc>& defs, const std::vector<TimedEffectPlace>& places)
{
    EffectBytes w;
    w.u32(20).u32(uint32_t(defs.size()));
    for (const TimedEffectDesc& d : defs) {
        w.name(d.name);
        for (int i = 0; i < 8; ++i) w.u8(0);
        w.name("NULL instance");
        for (int i = 1; i < 8; ++i) w.name("");
        w.u8(0);
        w.f32(1.0f).f32(1.0f);                         // aux pair
        w.f32(d.life).f32(0.0f);                       // life and its random part
        for (int i = 0; i < 4; ++i) w.f32(0.0f);       // fades and aux times
        w.f32(d.speedY).f32(d.gravity).f32(d.rate).f32(0.3f);
        for (int i = 0; i < 6; ++i) w.f32(0.0f);       // position and speed jitter
        w.f32(d.onTime).f32(0.0f).f32(d.offTime).f32(0.0f);
        for (int i = 0; i < 6; ++i) w.u32(0);          // spin
        w.u32(0);                                      // flags
        w.name("").name("").name("").f32(0.0f).f32(0.0f); // trails and emitter
        w.name("").name("");                           // hit and end effects
        w.name("");                                    // hit part effect
        for (int i = 0; i < 4; ++i) w.name("");        // sounds
        for (int i = 0; i < 4; ++i) w.u8(0);
        w.f32(0.0f);                                   // aux distance
        w.f32(1.0f).f32(1.0f).f32(1.0f);               // ambient
        w.f32(0.0f).u32(0).name("").name("");          // aux float, word, linked name, aux name
        for (int i = 0; i < 8; ++i) w.u8(0);
        w.u32(0);
        w.f32(d.radius);
    }
    w.u32(uint32_t(places.size()));
    for (const TimedEffectPlace& p : places) {
        for (float f : p.position) w.f32(f);
        w.name(p.effect);
        w.i16(0).i16(0).i16(0).i16(0).i16(0); // angles, two extra values
    }
    return w.s;
}

// One particle entry of an effect link.
struct EffectLinkParticle {
    const char* type = "";
    int32_t rate = 0; // particles a second; 0 a running emitter
    float offset[3] = {};
};

// An effect link: the special (its index in the scene of the slot) and what it emits.
struct EffectLinkDesc {
    int32_t special = 0;
    int32_t action = 0; // how the special's animation is driven; 0 not at all
    std::vector<EffectLinkParticle> particles;
    int8_t sceneSlot = 0;
    uint8_t sceneKind = 1;
};

inline std::string EffectLinkFile(const std::vector<EffectLinkDesc>& links)
{
    EffectBytes w;
    for (const EffectLinkDesc& l : links) {
        const size_t n = std::min<size_t>(l.particles.size(), 8);
        w.u32(uint32_t(l.special)).u32(0).u32(uint32_t(n)).u32(0);
        w.u32(uint32_t(l.action)).u32(uint32_t(-1)).f32(0.0f).u32(0);
        for (size_t i = 0; i < 8; ++i) w.name(i < n ? l.particles[i].type : "");
        for (int i = 0; i < 8; ++i) w.u32(uint32_t(-1)); // types, resolved by name
        for (size_t i = 0; i < 8; ++i) w.u32(i < n ? uint32_t(l.particles[i].rate) : 0);
        for (int i = 0; i < 8; ++i) w.u32(0);            // while playing
        for (int i = 0; i < 8; ++i) w.u32(uint32_t(-1)); // emitters
        for (size_t i = 0; i < 8; ++i)
            for (int k = 0; k < 3; ++k) w.f32(i < n ? l.particles[i].offset[k] : 0.0f);
        for (int i = 0; i < 16; ++i) w.i16(0);           // angles about z and y
        w.f32(0.0f);                                     // last animation time
        for (int i = 0; i < 8; ++i) w.name("");          // sounds
        for (int i = 0; i < 8; ++i) w.u32(uint32_t(-1));
        for (int i = 0; i < 8; ++i) w.u32(0);
        for (int i = 0; i < 8; ++i) w.f32(0.0f);
        for (int i = 0; i < 24; ++i) w.f32(0.0f);
        w.u8(uint8_t(l.sceneSlot)).u8(l.sceneKind);
    }
    return w.s;
}

} // namespace ry::test
