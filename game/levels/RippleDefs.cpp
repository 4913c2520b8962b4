/*
 * Parses ripple definition blocks straight into the level buffer, then loads a material for each
 * one kept. The parser's command handlers receive nothing but the parser, so the record and world
 * being filled are passed to them through two file-level pointers, and one load must finish before
 * another begins. A record counts once its block ends with a texture name. Release gives back
 * textures and materials and drops the list, while the records' memory stays with the level
 * buffer.
 */
#include "game/levels/RippleDefs.h"

#include "game/levels/GameWorld.h"
#include "game/app/PermResources.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"

#include <cstring>

void (*gRippleDefsLoadMaterial)(const char*, RYMTL**, uint8_t**, int32_t) = EffectTexture_LoadMaterial;

namespace {

// The definition being filled and the world it goes to.
RippleDef* gFilling = nullptr;
WorldInfo* gFillingWorld = nullptr;

uint8_t* Align(uint8_t* p, uintptr_t a)
{
    // Works for powers of two: 0x1001 aligned to 16 becomes 0x1010, and 0x1010 stays.
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + a - 1) & ~(a - 1));
}

void Colour(RyParser* p, uint8_t* out)
{
    // Each value is cut to its low 8 bits, so 260 is stored as 4.
    for (int32_t i = 0; i < 4; ++i)
        out[i] = uint8_t(RyParGetInt(p));
}

void TextureName(RyParser* p)
{
    char word[64];
    // A name of 16 or more characters is ignored, not shortened. If the block gives no other name,
    // it is dropped at its end.
    if (RyParReadWord(p, word, sizeof word) && std::strlen(word) < size_t(kRippleTextureName))
        std::strcpy(gFilling->textureName, word);
}

void EffectType(RyParser* p)
{
    char word[64];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    // The count is still the index of the slot being filled, because it grows at the block's end.
    if (RyStrICmp(word, "watereffect") == 0)
        gFillingWorld->rippleWaterIndex = gFillingWorld->rippleDefCount;
    else if (RyStrICmp(word, "forcefield") == 0)
        gFillingWorld->rippleForceFieldIndex = gFillingWorld->rippleDefCount;
}

const RyParCommand kRippleCommands[] = {
    {"texture_name", TextureName},
    {"effect_type", EffectType},
    {"start_colour", [](RyParser* p) { Colour(p, gFilling->startColour); }},
    {"end_colour", [](RyParser* p) { Colour(p, gFilling->endColour); }},
    {"life", [](RyParser* p) { gFilling->life = RyParGetFloat(p); }},
    {"start_radius", [](RyParser* p) { gFilling->startRadius = RyParGetFloat(p); }},
    {"end_radius", [](RyParser* p) { gFilling->endRadius = RyParGetFloat(p); }},
    {nullptr, nullptr},
};

} // namespace

void RippleDefs_Load(WorldInfo* world, const char* text)
{
    // Returning here leaves the world's existing list and cursor as they were.
    if (!world || !text || !*text || !world->bufferCursor || !world->bufferEnd)
        return;
    // Four bytes of alignment at the least; the records hold a pointer.
    uint8_t* start = Align(world->bufferCursor, alignof(RippleDef) > 4 ? alignof(RippleDef) : 4);
    world->rippleDefs = nullptr;
    world->rippleDefCount = 0;
    // Room for the full two records is required up front, even if the text holds one, so the loop
    // needs no space check. The order comparison comes first because a negative difference would
    // turn into a huge size_t.
    if (start > world->bufferEnd || size_t(world->bufferEnd - start) < sizeof(RippleDef) * kRippleDefsMax)
        return;
    world->bufferCursor = start;
    RyParser* p = RyParOpenMem("rippleeffects", const_cast<char*>(text), uint32_t(strnlen(text, 65535)));
    if (!p)
        return;
    RyParPushCommands(p, kRippleCommands);
    auto* defs = reinterpret_cast<RippleDef*>(start);
    gFillingWorld = world;
    gFilling = nullptr;
    char word[64];
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word))
            continue;
        // Outside a block everything but a start line is skipped. With two records kept, a further
        // start line is skipped too, so that block's commands never reach the handlers.
        if (!gFilling) {
            if (RyStrICmp(word, "rippleeffects_start") != 0 || world->rippleDefCount >= kRippleDefsMax)
                continue;
            gFilling = &defs[world->rippleDefCount];
            *gFilling = RippleDef{{64, 64, 64, 255}, {0, 0, 0, 0}, 2.0f, 0.0f, 1.0f, {}, nullptr};
        } else if (RyStrICmp(word, "rippleeffects_end") == 0) {
            // Without a name the count stays, and the next block overwrites the same slot from the
            // defaults.
            if (gFilling->textureName[0])
                ++world->rippleDefCount;
            gFilling = nullptr;
        } else {
            RyParDoCommand(p);
        }
    }
    // A block still open at the end of the text was never counted, so it is dropped here.
    gFilling = nullptr;
    gFillingWorld = nullptr;
    RyParClose(p);
    if (!world->rippleDefCount)
        return;
    world->rippleDefs = defs;
    // The cursor must pass the records before materials load, since the loader is handed that same
    // cursor. Rounding to 16 may overshoot the buffer, hence the clamp.
    world->bufferCursor = Align(start + sizeof(RippleDef) * world->rippleDefCount, 16);
    if (world->bufferCursor > world->bufferEnd)
        world->bufferCursor = world->bufferEnd;
    for (int32_t i = 0; i < world->rippleDefCount; ++i)
        if (gRippleDefsLoadMaterial)
            gRippleDefsLoadMaterial(defs[i].textureName, &defs[i].material, &world->bufferCursor, 0);
}

void RippleDefs_Release(WorldInfo* world)
{
    if (!world)
        return;
    for (int32_t i = 0; world->rippleDefs && i < world->rippleDefCount; ++i) {
        RYMTL*& m = world->rippleDefs[i].material;
        if (!m)
            continue;
        // The texture handle is read out of the material, so this has to happen before the
        // material is released.
        if (RyTexture* t = RyTexFromHandle(m->desc.diffuseMapTID[0]))
            RyTexDestroy(t);
        RyMtlRelease(m);
        m = nullptr;
    }
    world->rippleDefCount = 0;
    world->rippleDefs = nullptr;
}
