#pragma once

// The builder's default set: one kept resource set, "BuilderDefault", whose
// walls, wall segments and surface layers every builder level takes in place
// of its own, and the level set-up hooks that copy them into the level.

#include "game/builder/BuilderWalls.h"

#include <cstdint>

struct AreaRecord;
struct LevelSet;
struct WorldInfo;
class BuilderEditor;
class KuboSpecial;

constexpr int32_t kBuilderWallSegments = 18;
constexpr int32_t kBuilderWallKinds = 4; // left, right, back, front
constexpr int32_t kBuilderLayerKinds = 5; // none, fall-kill, water, mud, lava

// What the set-up hooks found for the loaded builder level. The wall pieces
// are what the wall routines (gBuilderWalls) move: one per wall (left,
// right, back) and segment that has an object.
struct BuilderLevelObjects {
    KuboSpecial* layers[kBuilderLayerKinds] = {};
    KuboSpecial* walls[kBuilderWallKinds] = {};
    KuboSpecial* backLeft = nullptr;
    KuboSpecial* backRight = nullptr;
    KuboSpecial* segments[kBuilderWallKinds][kBuilderWallSegments] = {};
    BuilderWallPiece wallPieces[kBuilderWallKinds];
    BuilderWallPiece segmentPieces[kBuilderWallKinds][kBuilderWallSegments];
    // The level's character table as the character grid draws it (in the
    // level arena; null until the level is set up).
    struct CollectionView* characterTable = nullptr;
};
extern BuilderLevelObjects gBuilderLevelObjects;

constexpr char kBuilderDefaultSetName[] = "BuilderDefault";
// The default set in the builder's game-wide list; null when it did not load.
LevelSet* Builder_DefaultSet();
// The default set's object of that name (not an instance); null without one.
KuboSpecial* Builder_DefaultObject(const char* name);
// The permanent-data load: the game-wide list is made and the default set
// loaded into it (kept); its scene becomes the builder default scene and the
// list's gizmo managers are told. False (globals unchanged) when it fails.
bool Builder_LoadDefaultSet();

// The level's "leftwall", "rightwall", "backwall" and "frontwall" give way to
// instances of the default set's objects of those names, with the set's 18
// segments per wall; the wall routines then move these.
void Builder_SetUpWalls(BuilderEditor* builder, WorldInfo* world);
// An instance of each of the default set's five layer objects (null where the
// set has none).
void Builder_SetUpLayers(BuilderEditor* builder, WorldInfo* world);
// The level's objects are gone: nothing found for it is kept.
void Builder_ForgetLevelObjects();

// The ids of A's two character lists that are ordinary characters (builder
// class word 0) and appear in neither of B's lists, at most capacity of them;
// answers their number.
int32_t Builder_CharacterList(uint16_t* out, int32_t capacity, const AreaRecord* a, const AreaRecord* b);

// The per-level character table, built from "PerLevelBuilder": the
// collection's characters the level's players may choose, taken into the
// level arena (the world's builderCharacters, count and grid rows). A
// character is listed when its definition allows builder use, its record is
// no repeat, its name fits 31 characters and each of the level's two theme
// areas that exists lists it. The area's two default characters lead.
constexpr char kBuilderCharacterTableName[] = "PerLevelBuilder";
void Builder_LoadCharacterTable(BuilderEditor* builder, WorldInfo* world);
// The two areas whose character lists bound the table: for an area holding a
// stored builder level the record's set theme's builder area and area; else
// the area listing the level as a guest (when it has kAreaListedGroup) and
// the one listing it as its own. Null where there is none.
void Builder_CharacterTableAreas(const WorldInfo* world, AreaRecord** first, AreaRecord** second);
// Flag word C bit 4: the definition may be used in the builder (a tester or
// a character with builder abilities).
constexpr uint32_t kCharBuilderUse = 1u << 4;

// The builder's level start: every piece's navigation switch (0 for a piece
// with a navigation mesh of its own, else 1), and the player characters'
// walkable and wall slopes (45 and 80 degrees).
void Builder_RefreshNavigation(BuilderEditor* builder, WorldInfo* world);
constexpr float kBuilderWalkableSlope = 45.0f;
constexpr float kBuilderWallSlope = 80.0f;

// The level start's stud-pad totals: every complex piece flagged "BalloonBlue"
// or "BalloonGreen" is a pad of that kind; the on-counts start at 0.
void Builder_CountStudPads(BuilderEditor* builder, WorldInfo* world);
// One frame of the pads: the pads whose output is on are counted, and the
// first time each is on it shows the running count against its kind's total.
void Builder_StudPads(BuilderEditor* builder, WorldInfo* world);
constexpr uint8_t kStudPadBlue = 0x08, kStudPadGreen = 0x10, kStudPadShown = 0x20;
