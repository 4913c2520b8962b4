#include "game/actions/ActionSteps.h"

#include "platform/foundation/system/Pending.h"

void Bolts_Step() { PENDING("Bolts_Step"); }
void TakeOver_Step() { PENDING("TakeOver_Step"); }
void TakeOver_Reset() { PENDING("TakeOver_Reset"); }
void CharActions_Step() { PENDING("CharActions_Step"); }
void BoltSys_Init() { PENDING("BoltSys_Init"); }
void SpecialMoves_Configure() { PENDING("SpecialMoves_Configure"); }
