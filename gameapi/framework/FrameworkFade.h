#pragma once

// The framework's screen fade: one gradient or black clip at a time, shown
// on the play engine's fade page, which can fade to black after it ends.

#include <cstdint>

class GUIClip;
class GUIObject;

struct FrameworkFadeRecord {
    float countdown = 0.0f; // -1: the black fade is on its way out
    float duration = 0.0f;
    GUIClip* object = nullptr;
    uint8_t armed = 0;
    uint8_t hold = 0; // the shown fade stays on its last frame
    // Where the clip lives in the GUI's pages, to go back to when it leaves the
    // fade page (so it is found again and freed with its page).
    class GUIDrawObject* home = nullptr;
};

extern FrameworkFadeRecord gFrameworkFade;

enum FrameworkFadeKind : int32_t { kFadeGradientUp = 1, kFadeGradientDown = 2, kFadeToBlack = 3 };

// Puts the clip of that kind on the fade page (black keeps the one shown) and
// plays it in `duration` seconds (0: at once), held at its end or run back.
void FrameworkFade_Show(FrameworkFadeRecord* record, int32_t kind, float duration, bool hold);
// Takes the shown fade off the fade page, back to its page, and forgets it.
void FrameworkFade_TakeOff(FrameworkFadeRecord* record);
// The fade page's event function; always 1.
int32_t OnGUIEventFrameworkFade(GUIObject* object, uint32_t code, void* data);
// On "accept", resumes the page that holds the object; always 1.
int32_t PageResumeOnAccept(GUIObject* object, uint32_t code, void* data);
