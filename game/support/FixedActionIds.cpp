/*
 * Defines the one shared set of fixed action ids, such as jump and wheelie.
 */
#include "game/support/FixedActionIds.h"

FixedActionIds gFixedActions;
