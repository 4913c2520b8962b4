#pragma once

// The builder tutorials: which commands a step offers, the goals counted in
// the level every frame, the step transitions made where the player stands
// and the hint line of the step.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

// The goals of the running tutorial, counted afresh every frame.
struct BuilderTutorialTallies {
    // Basics.
    int32_t balloonCount = 0;
    int32_t fruitCount = 0;
    int32_t fruitFlagCount = 0;
    // Base plates: the road slots (0 empty, 1 done, 2 or 3), set by placing roads.
    int32_t roadSlots[4] = {};
    int32_t roadDone = 0;
    int32_t roadKind3 = 0;
    int32_t roadKind2 = 0;
    // Vehicles.
    uint8_t quadrants[4] = {};
    int32_t quadrantCount = 0;
    int32_t funLightCount = 0;
    // Landscape.
    int32_t fishCount = 0;
    int32_t chipCount = 0;
};
extern BuilderTutorialTallies gBuilderTutorialTallies;

// The tutorial lets the command be offered (always without a tutorial).
bool Builder_TutorialAllowsCommand(const BuilderEditor* builder, int32_t command);
void Builder_TutorialAdvance(BuilderEditor* builder);
// 1 while the running tutorial step keeps pieces from being placed freely.
int32_t Builder_TutorialBlocksPlacement(const BuilderEditor* builder);
int32_t Builder_IsBasePlateTutorial(const BuilderEditor* builder);

// The checks of where the player stands, before the rest of its frame.
void Builder_TutorialPlayerChecks(BuilderEditor* builder, CharacterInstance* character);
// The goals of the level's gizmos and the transitions they make.
void Builder_TutorialCountGoals(BuilderEditor* builder, WorldInfo* world);
// The tutorial is done: screen 31, the level marked completed, its milestone.
void Builder_TutorialComplete(BuilderEditor* builder, WorldInfo* world);

// A vehicle placement's quadrant (0-3), -1 in none.
int32_t Builder_VehicleQuadrant(int32_t minX, int32_t maxX, int32_t minZ, int32_t maxZ);
