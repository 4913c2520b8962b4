#pragma once

class cKuboApiConfig;

// Fills the shared code's hook records with this game's rule functions.
void Game_InstallRuleHooks(cKuboApiConfig* config);
// The game's rule set-up, run when the game object starts.
void Game_SetUpRules();
