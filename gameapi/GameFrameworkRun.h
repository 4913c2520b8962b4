#pragma once

class GameFramework;

// Runs the framework: stores the argument count and vector, parses the
// command line, starts up, runs frames until RunFrame returns 0, shuts down
// and returns 0. Called once by the game's entry with the global framework.
int GameFramework_Run(GameFramework* framework, int argc, char** argv);

// The framework's one-time start-up, before the first frame: the engine, the
// game arena, the cameras, the global things and every editor class.
void GameFramework_StartUp(GameFramework* framework);
