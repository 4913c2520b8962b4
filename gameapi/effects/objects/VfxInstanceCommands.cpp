/*
 * Defines the shared current-set pointer, null at start-up, and four keyword handlers that leave
 * their parser argument unused.
 */
#include "gameapi/effects/objects/VfxInstanceCommands.h"

#include "platform/foundation/system/Pending.h"

VfxSet* vfxCurrentSet = nullptr;

void Vfx_CmdBeginInst(RyParser*) { PENDING("Vfx_CmdBeginInst"); }
void Vfx_CmdVfx(RyParser*) { PENDING("Vfx_CmdVfx"); }
void Vfx_CmdMatrix(RyParser*) { PENDING("Vfx_CmdMatrix"); }
void Vfx_CmdEndInst(RyParser*) { PENDING("Vfx_CmdEndInst"); }
