#pragma once

// A thing's effect instance list (a level's placed effects): "Begin_inst"
// ... "End_inst" blocks, each placing one effect script ("VFX" name) with a
// "Matrix".

#include "ry2api/rycore/ryparse.h"

#include <cstdint>

struct EffectInstance {
    EffectInstance* next;
    EffectInstance* previous;
    alignas(16) float matrix[16];
    int16_t script;     // -1 none
    int32_t instanceId; // its running placed effect, -1 none
};
using VfxPlacedNode = EffectInstance;

// The instance list of the thing being loaded.
struct EffectInstanceList {
    EffectInstance* first = nullptr;
    EffectInstance* last = nullptr;
};

// The keywords, in table order, ending in a null entry.
extern const RyParCommand kEffectInstanceCommands[];
void Vfx_CmdBeginInst(RyParser* parser);
void Vfx_CmdVfx(RyParser* parser);
void Vfx_CmdMatrix(RyParser* parser);
void Vfx_CmdEndInst(RyParser* parser);
// Reads the list from its first "Begin_inst" line onward, appending to the
// list; the parser stays open.
void EffectInstances_Read(RyParser* parser, EffectInstanceList* list);
// Frees every record of the list.
void EffectInstances_Free(EffectInstanceList* list);
