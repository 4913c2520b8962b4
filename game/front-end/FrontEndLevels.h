#pragma once

// The front end's hooks in the levels it shows rather than plays: the status
// level, the credits level and the title levels.

struct LevelRecord;

// The level named "status" (null when the table has none).
extern LevelRecord* gStatusLevel;

// At the permanent load, after the level table is read: the status level
// (flag bit 10 set, bits 1 and 3 cleared) and the levels with bit 10 show
// the status screen; the credits level gets its text, drawing and start;
// title levels (bit 30, or the titles level) draw the logo and lose bit 1.
// Hub levels (bit 24) are left to the hub's own hooks.
void FrontEnd_InstallLevelHooks();
