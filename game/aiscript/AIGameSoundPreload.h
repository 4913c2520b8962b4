#pragma once

// The sounds a level's scripts will play, preloaded when the scripts load:
// the script loader hands over each state's instruction list.

struct AIScriptLine;

// Preloads the named sound; the sound system installs it (null: nothing is preloaded).
extern void (*gAIGameSfxPreload)(const char* name);

// Every "name=" word of the list's "PlaySfx" and "PlayLoopingSfx" lines goes to the preload.
void AIGame_PreloadScriptSounds(const AIScriptLine* first);
