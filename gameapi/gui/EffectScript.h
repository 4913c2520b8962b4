#pragma once

// The framework's effect scripts: one store, made once, with the effect
// scene as its default scene and the framework's effect-script file read.

// Creates and loads the store when the framework's effect scripts are on,
// its level effects off and no store is loaded yet; true when it loaded.
bool EffectScript_LoadOnce();
