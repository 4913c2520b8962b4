/*
 * Defines the single shared table that action-id checks read from.
 */
#include "game/actions/FixedActionIds.h"

FixedActionIds gFixedActions;
