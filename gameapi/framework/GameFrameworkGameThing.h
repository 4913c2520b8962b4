#pragma once

class BaseThing;
class GameFramework;

// The game's own thing: replaces the one set before, joins the global
// container and the schedule.
void GameFramework_SetGameThing(GameFramework* framework, BaseThing* thing);
