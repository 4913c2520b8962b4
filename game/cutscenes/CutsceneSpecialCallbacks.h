#pragma once

// The game's named special callbacks of cutscenes: a cutscene special whose
// name has an entry is drawn by its callback, and the game's extra-attachment
// record, whose objects characters and specials wear while a cutscene plays.

#include <cstdint>

struct RyHSpecial;

// (special, frame, caller's matrix or null).
using CutsceneSpecialCallback = void (*)(const RyHSpecial* special, float frame, const float* matrix);
struct CutsceneSpecialCallbackEntry {
    const char* name; // null ends the table
    CutsceneSpecialCallback callback;
};

// The extras entry worn and three object ids of the special object name
// table (-1 none).
struct CutsceneExtraRecord {
    const void* extra = nullptr;
    int16_t objectIds[3] = {-1, -1, -1};
};
// The game's cutscene extra record, and the pointer cutscenes read (set at
// every cutscene start).
extern CutsceneExtraRecord gCutsceneExtraRecord;
extern CutsceneExtraRecord* gCutsceneExtraAttachment;

// The table the framework was handed (null: none).
extern const CutsceneSpecialCallbackEntry* gCutsceneSpecialCallbacks;
// Hands the framework the game's table: "blaster" to Cutscene_BlasterCallback.
void Cutscene_RegisterSpecialCallbacks();
// The callback of a special's name (case-insensitive); null when none.
CutsceneSpecialCallback Cutscene_FindSpecialCallback(const char* name);

// The draw of a world special at a matrix; tests record it.
extern void (*gCutsceneSpecialDraw)(const RyHSpecial* special, const float* matrix);
// Draws the current world's specials of the extra-attachment record's first
// two object ids with the special's matrix (times the caller's when given).
void Cutscene_BlasterCallback(const RyHSpecial* special, float frame, const float* matrix);
