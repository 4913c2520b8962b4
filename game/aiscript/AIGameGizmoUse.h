#pragma once

// What the rows that send a character to use a level gizmo share.

struct CharacterInstance;

// How near a character must stand to use a gizmo (game-wide, 0.1 at start).
extern float gAIGameInteractionRadius;

// A character that cannot use its gizmo itself asks the party for another:
// in free play the timer runs down, and below 0 it restarts at 0.5 s and the
// character-switch buttons are held. Nothing outside free play.
void AIGame_AbilityPresses(CharacterInstance* character, float* timer);
