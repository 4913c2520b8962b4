/*
 * Defines the one shared settings object, zeroed by its member initialisers.
 */
#include "gameapi/lights/PostProcessSettings.h"

PostProcessSettings gPostProcessSettings;
