#pragma once

// Sets the quit flag of the global game framework: its frame loop ends after
// the current frame, the framework shuts down and the game's entry returns.
void GameFrameworkSetQuitFlag();
