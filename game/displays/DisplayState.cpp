/*
 * Defines the one display state record that the users of the header share.
 */
#include "game/displays/DisplayState.h"

DisplayStateRecord gDisplayState;
