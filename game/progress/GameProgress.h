#pragma once

// The level and area progress interface.
void GameProgress_CreateInterface();
