#pragma once

// The camera a character is seen through.

struct CharacterInstance;
struct GameCamera;

// While the screen is split, player 0's or player 1's split camera; while the
// network camera is active, the camera of the view slot of the character's
// player; otherwise the default camera (null before the cameras exist).
GameCamera* GameCam_ForCharacter(const CharacterInstance* character);
