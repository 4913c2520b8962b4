#pragma once

// While the framework streams a scene animation (stream mode 11 or 13) and
// the game's music player has a track, the music stream it is not playing
// on is paused (stream command 4), leaving the stream thread to the scene.
void Framework_PauseOtherStream();
