#pragma once

// Character icons and character scenes. An icon is an object of an icon
// scene ("stuff\icons\" + icon name + ".gsc") named like the icon; its scene
// may hold a "hat_" object too. Icon scenes are held globally (the
// permanent characters), per level (the level's icon list) and per character
// slot. Some types also have a character scene "chars\<dir>\<name>.gsc"
// with an object named like the character.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>
#include <string>
#include <vector>

struct CharIdItem;
struct ResContext;

// The game's icon name table: a character's icon field indexes it.
struct CharIconName {
    int32_t kind = 0;
    const char* name = nullptr;
};
extern const CharIconName* gCharIconNames;
extern int32_t gCharIconNameCount;
// The icon category name table (null until set; a null name is a category
// without a name).
constexpr int32_t kCharIconCategoryCount = 14;
extern const char* const* gCharIconCategories;
extern int32_t gCharIconCategoryCount;
void CharIcons_SetCategories(const char* const* names, int32_t count);
// Null for an index outside the table or a category without a name.
const char* CharIcon_CategoryName(int32_t index);
// The game's table: 14 categories whose names come with the game's data.
extern const char* gGameIconCategories[kCharIconCategoryCount];
// The icons folder, "stuff\icons\" unless replaced.
extern char gCharIconFolder[64];
// Null for an index outside the table.
const char* CharIcon_Name(int32_t index);

// A loaded scene and its path, shared by every character naming it.
struct CharSceneNode {
    std::string path;
    RyGScene* scene = nullptr;
};

void IconScenes_Init(const char* folder, uint8_t** arena, uint8_t* arenaEnd);
// Loads the global icon scene of every listed character with a load flag
// that has an icon and no scene yet; one load per path.
void CharIcons_LoadForList(const CharIdItem* list, int32_t ignored, uint8_t** arena, uint8_t* arenaEnd);
void CharIcon_BindHat(const CharSceneNode* node, int32_t id, const char* iconName);
RyGScene* CharIcon_GetScene(int32_t id);
void IconScenes_ReleaseGlobal();
// Whether the character's icon scene is held globally.
int32_t CharIcon_IsAvailable(int32_t id);
// The character's own icon scene loaded into the arena; null when it has no
// icon or the load fails. Its holder releases it with CharIcon_ReleaseScene.
RyGScene* CharIcon_LoadScene(int32_t id, uint8_t** arena, uint8_t* arenaEnd);
void CharIcon_ReleaseScene(RyGScene* scene);

// A level's icon tables (held by the loaded level).
constexpr int16_t kCharIconsAll = 999; // one "icons_all" scene
struct CharLevelIcons {
    std::vector<int16_t> ids;       // a character id per entry, or kCharIconsAll
    std::vector<RyGScene*> scenes;  // one per entry
    std::vector<CharSceneNode> loaded;
    std::vector<RyHSpecial> specials; // one per icon index
};
void IconScenes_InitLevel(CharLevelIcons* level, const char* folder);
void IconScenes_LoadLevel(CharLevelIcons* level, uint8_t** arena, uint8_t* arenaEnd);
RyGScene* CharIcon_GetLevelScene(const CharLevelIcons* level, int32_t id, int32_t ignoreIconsAll,
                                 int32_t ignoreSlots);
void IconScenes_ReleaseLevel(CharLevelIcons* level);
// The icon tables of what is loaded (the current area's), which icon draws
// given no tables of their own look in; null when none is.
extern const CharLevelIcons* gCharLoadedIcons;

// Character scenes: a scene and its object per character id.
struct CharSceneEntry {
    RyGScene* scene = nullptr;
    RyHSpecial object{nullptr, nullptr};
};
struct CharLevelScenes {
    std::vector<CharSceneEntry> entries;
    // Whether the level uses the character (the level's character set).
    int32_t (*usesCharacter)(int32_t id) = nullptr;
};
void CharScenes_Init();
// For every type with a scene element, none in the global table yet and
// used by the level: its scene into the level's table.
void CharScenes_LoadLevel(CharLevelScenes* level, uint8_t** arena, uint8_t* arenaEnd);
// The same into the global table, for the records of the context whose
// characters the list names with a load flag.
void CharScenes_LoadForList(const CharIdItem* list, ResContext* context, uint8_t** arena, uint8_t* arenaEnd);
const RyHSpecial* CharScene_GetSpecial(const CharLevelScenes* level, int32_t id);
// Draws the character's scene object at each given matrix (the second may
// be null); whether the object exists.
int32_t CharScene_Draw(const CharLevelScenes* level, int32_t id, const float* matrix1, const float* matrix2);
void CharScenes_ReleaseGlobal();
void CharScenes_ReleaseLevel(CharLevelScenes* level);

// The one-shot options of the next CharIcon_Draw (cleared by it).
struct CharIconDrawOptions {
    bool levelIcons = false;
    int32_t frameMode = 0;
    bool alternative = false;
    bool hat = false;
};
extern CharIconDrawOptions gCharIconDrawOptions;
// The game's default icon index and the one that never steps to its next.
extern int32_t gCharIconDefault;
// The game's default icon scene (null none) and its two frame icons, the
// second drawn in frame modes above 1 when it is valid.
extern RyGScene* gCharIconDefaultScene;
extern RyHSpecial gCharIconFrames[2];
extern int32_t gCharIconSpecial;
// Draws the character's icon (and its background); returns whether an icon
// object or its moving icon was drawn. The moving icon, when the character
// has one, stands in for the flat one unless noMovingIcon is set.
int32_t CharIcon_Draw(const CharLevelIcons* level, int32_t id, const char* nameSuffix, float x, float y, float depth,
                      float scale, int32_t background, float alpha, float backgroundAlpha, int32_t drawIcon,
                      const RyHSpecial* explicitHandle, int32_t noMovingIcon = 0);
