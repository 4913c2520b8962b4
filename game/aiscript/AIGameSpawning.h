#pragma once

// What the creature-spawning script rows need of the effect parts; the game
// fills it at registration. A null entry is skipped.

struct CharacterInstance;

struct AIGameSpawnServices {
    // Drops a new creature in a crate from a height, after a delay.
    void (*crateDrop)(CharacterInstance* character, float height, float delay) = nullptr;
};
extern AIGameSpawnServices gAIGameSpawning;
