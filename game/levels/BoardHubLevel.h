#pragma once

// Whether the world is in the board's hub level (a hub level whose
// level-select board is up).
bool World_InBoardHubLevel();
