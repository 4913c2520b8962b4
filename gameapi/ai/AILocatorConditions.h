#pragma once

// The locator distance conditions of AI scripts. Each measures from the
// given locator, or else the script's current locator, and answers FLT_MAX
// (0.0 for "LocatorRangeY") when a character, player or locator is missing.

#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

// prepared: the condition's locator (an AIConvexLocator), or 0.
float AICondition_PlayerToLocator(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                  const char* argument, uintptr_t prepared);
float AICondition_NearestPlayerToLocator(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                         const char* argument, uintptr_t prepared);
float AICondition_OpponentToLocatorXZ(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                      const char* argument, uintptr_t prepared);
float AICondition_OpponentToLocatorY(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                     const char* argument, uintptr_t prepared);
float AICondition_LocatorRangeXZ(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                 const char* argument, uintptr_t prepared);
float AICondition_LocatorRangeY(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                const char* argument, uintptr_t prepared);
