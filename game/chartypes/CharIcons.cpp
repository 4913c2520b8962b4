/*
 * Loads, shares, finds, draws and releases icon scenes and character scenes, kept in global tables
 * indexed by character id and in level tables that the caller holds. The two init calls size the
 * global tables from the character list, so they must follow the setting of that list and precede
 * the global loads, which skip ids outside the tables. Several ids may point at one icon scene, so
 * icon scenes are owned by lists keyed by path and released through those. Drawing uses up its
 * one-shot options first, then tries the possible sources of an icon in a fixed order until one
 * gives a valid object.
 */
#include "game/chartypes/CharIcons.h"

#include "game/chartypes/CharMovingIcons.h"

#include "game/levels/SpecialNames.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharSlots.h"
#include "game/chartypes/CharTable.h"
#include "game/app/GameDrawing.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

const CharIconName* gCharIconNames = nullptr;
int32_t gCharIconNameCount = 0;
char gCharIconFolder[64] = "stuff\\icons\\";
CharIconDrawOptions gCharIconDrawOptions;
const CharLevelIcons* gCharLoadedIcons = nullptr;
// Stands in for the icon index when a draw is given id -1; while it is itself -1, such a draw
// finds no icon.
int32_t gCharIconDefault = -1;
RyGScene* gCharIconDefaultScene = nullptr;
RyHSpecial gCharIconFrames[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
// At -1 it exempts no icon, because the step to the next index is considered only for indexes from
// 0.
int32_t gCharIconSpecial = -1;

namespace {

// Indexed by character id. The pointers are borrowed from gGlobalIconScenes and several ids may
// share one, so nothing is released through this table.
std::vector<RyGScene*> gGlobalIcons;
// Owns the global icon scenes, one node per path. A node with a null scene records a failed load.
std::vector<CharSceneNode> gGlobalIconScenes;
// Indexed by character id; here each entry owns its own scene.
std::vector<CharSceneEntry> gGlobalCharScenes;

// A null folder, or one of 64 characters or more, leaves the current folder in place; 63
// characters still fit with the terminator.
void SetFolder(const char* folder)
{
    if (folder && std::strlen(folder) < sizeof gCharIconFolder)
        std::snprintf(gCharIconFolder, sizeof gCharIconFolder, "%s", folder);
}

// No separator is inserted, so the folder must end in one: "stuff\icons\" and "plain" give
// "stuff\icons\plain.gsc".
std::string IconPath(const char* name)
{
    return std::string(gCharIconFolder) + name + ".gsc";
}

const char* IconNameOf(int32_t id)
{
    const CharListEntry* e = CharList_Entry(id);
    return e && e->icon != 0xFFFF ? CharIcon_Name(e->icon) : nullptr;
}

RyGScene* Load(const std::string& path, uint8_t** arena, uint8_t* arenaEnd)
{
    return RySceneLoad(arena, arenaEnd, path.c_str());
}

void Release(RyGScene* scene)
{
    if (scene)
        RySceneRelease(scene);
}

// The handle is cleared before the tests, so a null scene or name cannot leave an earlier result
// in it. Callers can therefore chain searches on one handle.
bool Find(RyGScene* scene, RyHSpecial* out, const char* name)
{
    *out = RyHSpecial{nullptr, nullptr};
    return scene && name && RySpecialFind(scene, out, name) && out->special;
}

// The returned pointer goes into the vector and holds only until the list next grows or is
// cleared.
CharSceneNode* Held(std::vector<CharSceneNode>& list, const std::string& path)
{
    for (CharSceneNode& n : list)
        if (RyStrICmp(n.path.c_str(), path.c_str()) == 0)
            return &n;
    return nullptr;
}

bool Valid(const RyHSpecial& h)
{
    return h.scene && h.special;
}

// The character scene of a type with a scene element: "chars\<dir>\<name>.gsc".
void LoadCharScene(int32_t id, CharSceneEntry* entry, uint8_t** arena, uint8_t* arenaEnd)
{
    const CharListEntry* e = CharList_Entry(id);
    if (!e || !e->params || !(e->params->flagWords[kFlagWordB] & (1u << 10)))
        return;
    char path[96];
    std::snprintf(path, sizeof path, "chars\\%s\\%s.gsc", e->folder, e->name);
    // When the load fails, the scene stays null and the object is cleared, so the id still counts
    // as not loaded and a later pass tries it again.
    entry->scene = Load(path, arena, arenaEnd);
    Find(entry->scene, &entry->object, e->name);
}

} // namespace

const char* const* gCharIconCategories = nullptr;
int32_t gCharIconCategoryCount = 0;
const char* gGameIconCategories[kCharIconCategoryCount] = {};

void CharIcons_SetCategories(const char* const* names, int32_t count)
{
    // Pointer and count change together: a null table or a count of 0 or less clears both.
    gCharIconCategories = names && count > 0 ? names : nullptr;
    gCharIconCategoryCount = gCharIconCategories ? count : 0;
}

const char* CharIcon_CategoryName(int32_t index)
{
    return gCharIconCategories && index >= 0 && index < gCharIconCategoryCount ? gCharIconCategories[index] : nullptr;
}

const char* CharIcon_Name(int32_t index)
{
    // Without a table of its own the game's icon name table (the special object names) answers.
    if (!gCharIconNames)
        return index >= 0 && index < SpecialNames_Count() ? SpecialNames_GetName(index) : nullptr;
    return index >= 0 && index < gCharIconNameCount ? gCharIconNames[index].name : nullptr;
}

void IconScenes_Init(const char* folder, uint8_t**, uint8_t*)
{
    // Unbinds every id but leaves the scenes held by path, so a later load finds such a scene
    // again through Held and only binds it.
    gGlobalIcons.assign(size_t(gCharListCount > 0 ? gCharListCount : 0), nullptr);
    SetFolder(folder);
}

// Records the scene for the id even when the character has no params. A node without a scene sets
// the id's pointer to null and returns before the hat handle is touched.
void CharIcon_BindHat(const CharSceneNode* node, int32_t id, const char* iconName)
{
    if (id < 0 || size_t(id) >= gGlobalIcons.size())
        return;
    gGlobalIcons[size_t(id)] = node ? node->scene : nullptr;
    CharacterParams* params = CharList_Params(id);
    if (!params || !node || !node->scene || !iconName)
        return;
    params->hatHandle = RyHSpecial{nullptr, nullptr};
    // "icon_x" gives "hat_x", while a name without the prefix is used whole: "plain" gives
    // "hat_plain".
    const char* rest = RyStrNICmp(iconName, "icon_", 5) == 0 ? iconName + 5 : iconName;
    Find(node->scene, &params->hatHandle, (std::string("hat_") + rest).c_str());
}

void CharIcons_LoadForList(const CharIdItem* list, int32_t, uint8_t** arena, uint8_t* arenaEnd)
{
    for (const CharIdItem* item = list; item && item->id != kCharIdListEnd; ++item) {
        const int32_t id = item->id;
        const char* name = IconNameOf(id);
        // An id that already has a scene is passed over, so overlapping lists can be loaded one
        // after another.
        if (!item->loadFlag || !name || CharIcon_GetScene(id) || id < 0 || size_t(id) >= gGlobalIcons.size())
            continue;
        const std::string path = IconPath(name);
        CharSceneNode* node = Held(gGlobalIconScenes, path);
        if (!node) {
            // The node is stored even when the load returns null, so further characters of the
            // same path do not try the file again until the global release.
            gGlobalIconScenes.push_back(CharSceneNode{path, Load(path, arena, arenaEnd)});
            // Taken only after the push, since growing the vector may move its nodes.
            node = &gGlobalIconScenes.back();
        }
        CharIcon_BindHat(node, id, name);
    }
}

RyGScene* CharIcon_GetScene(int32_t id)
{
    return id >= 0 && size_t(id) < gGlobalIcons.size() ? gGlobalIcons[size_t(id)] : nullptr;
}

int32_t CharIcon_IsAvailable(int32_t id) { return CharIcon_GetScene(id) ? 1 : 0; }

// Nothing is entered in the shared tables, so two calls for one id load the file twice and give
// two scenes to release.
RyGScene* CharIcon_LoadScene(int32_t id, uint8_t** arena, uint8_t* arenaEnd)
{
    const char* name = id >= 0 ? IconNameOf(id) : nullptr;
    return name ? Load(IconPath(name), arena, arenaEnd) : nullptr;
}

void CharIcon_ReleaseScene(RyGScene* scene) { Release(scene); }

void IconScenes_ReleaseGlobal()
{
    // Hat handles point into the scenes, so they are cleared before the scenes go. The per-id
    // pointers serve here to tell which characters were bound.
    for (size_t id = 0; id < gGlobalIcons.size(); ++id)
        if (gGlobalIcons[id])
            if (CharacterParams* params = CharList_Params(int32_t(id)))
                params->hatHandle = RyHSpecial{nullptr, nullptr};
    // Keeps the table's size, so lists can be loaded again without another init.
    gGlobalIcons.assign(gGlobalIcons.size(), nullptr);
    for (CharSceneNode& n : gGlobalIconScenes)
        Release(n.scene);
    gGlobalIconScenes.clear();
}

void IconScenes_InitLevel(CharLevelIcons* level, const char* folder)
{
    if (!level)
        return;
    level->scenes.assign(level->ids.size(), nullptr);
    SetFolder(folder);
}

void IconScenes_LoadLevel(CharLevelIcons* level, uint8_t** arena, uint8_t* arenaEnd)
{
    if (!level)
        return;
    // Makes room for ids added since the init, or for a level that had none; entries already
    // filled are kept and skipped below.
    level->scenes.resize(level->ids.size(), nullptr);
    for (size_t k = 0; k < level->ids.size(); ++k) {
        if (level->scenes[k])
            continue;
        const char* name = level->ids[k] == kCharIconsAll ? "icons_all" : IconNameOf(level->ids[k]);
        if (!name)
            continue;
        const std::string path = IconPath(name);
        if (CharSceneNode* held = Held(level->loaded, path)) {
            level->scenes[k] = held->scene;
            continue;
        }
        RyGScene* scene = Load(path, arena, arenaEnd);
        // Unlike the global load, a failure is not recorded, so another entry with the same path
        // tries the file again.
        if (!scene)
            continue;
        level->loaded.push_back(CharSceneNode{path, scene});
        level->scenes[k] = scene;
    }
}

// Looks in the shared "icons_all" scene, then in the level's entry for the id, then in the
// character slots; the two ignore flags switch off the first and the last.
RyGScene* CharIcon_GetLevelScene(const CharLevelIcons* level, int32_t id, int32_t ignoreIconsAll, int32_t ignoreSlots)
{
    const CharListEntry* e = CharList_Entry(id);
    if (!e)
        return nullptr;
    if (level) {
        // The shared scene counts only as the first entry, and only when the level's special for
        // this icon index is valid. Otherwise the search goes on by id.
        if (!ignoreIconsAll && !level->ids.empty() && level->ids[0] == kCharIconsAll && !level->scenes.empty() &&
            e->icon < level->specials.size() && Valid(level->specials[e->icon]))
            return level->scenes[0];
        // The first entry with the id ends the search even if its scene is null, so the slots are
        // not asked about a listed character.
        for (size_t k = 0; k < level->ids.size() && k < level->scenes.size(); ++k)
            if (level->ids[k] == id)
                return level->scenes[k];
    }
    return ignoreSlots ? nullptr : static_cast<RyGScene*>(CharSlots_FindIconScene(&gCharSlotPool, id));
}

void IconScenes_ReleaseLevel(CharLevelIcons* level)
{
    if (!level)
        return;
    // Entries may share a scene, so they are only nulled; the release runs over the loaded list,
    // which has each scene once. The ids are dropped too, so a reload needs them filled in again.
    level->scenes.assign(level->scenes.size(), nullptr);
    for (CharSceneNode& n : level->loaded)
        Release(n.scene);
    level->loaded.clear();
    level->ids.clear();
    level->scenes.clear();
}

void CharScenes_Init()
{
    // Overwrites the entries without releasing their scenes, so scenes still held must go through
    // CharScenes_ReleaseGlobal first.
    gGlobalCharScenes.assign(size_t(gCharListCount > 0 ? gCharListCount : 0), CharSceneEntry{});
}

void CharScenes_LoadLevel(CharLevelScenes* level, uint8_t** arena, uint8_t* arenaEnd)
{
    if (!level)
        return;
    level->entries.resize(size_t(gCharListCount > 0 ? gCharListCount : 0));
    for (int32_t id = 0; id < gCharListCount; ++id) {
        // The global table may be shorter than the list, hence the size test before the index.
        const bool global = size_t(id) < gGlobalCharScenes.size() && gGlobalCharScenes[size_t(id)].scene;
        if (!global && !level->entries[size_t(id)].scene && level->usesCharacter && level->usesCharacter(id))
            LoadCharScene(id, &level->entries[size_t(id)], arena, arenaEnd);
    }
}

void CharScenes_LoadForList(const CharIdItem* list, ResContext* context, uint8_t** arena, uint8_t* arenaEnd)
{
    for (const CharIdItem* item = list; item && item->id != kCharIdListEnd; ++item) {
        const int32_t id = item->id;
        if (!item->loadFlag || id < 0 || size_t(id) >= gGlobalCharScenes.size() ||
            gGlobalCharScenes[size_t(id)].scene || !CharTable_FindRecord(nullptr, context, id))
            continue;
        LoadCharScene(id, &gGlobalCharScenes[size_t(id)], arena, arenaEnd);
    }
}

// The global object wins over the level's. The pointer goes into a table entry and lasts only
// until that table is released or resized.
const RyHSpecial* CharScene_GetSpecial(const CharLevelScenes* level, int32_t id)
{
    if (id >= 0 && size_t(id) < gGlobalCharScenes.size() && Valid(gGlobalCharScenes[size_t(id)].object))
        return &gGlobalCharScenes[size_t(id)].object;
    if (level && id >= 0 && size_t(id) < level->entries.size() && Valid(level->entries[size_t(id)].object))
        return &level->entries[size_t(id)].object;
    return nullptr;
}

// The result tells only whether the object exists: it is 1 even when both matrices are null and
// nothing is drawn.
int32_t CharScene_Draw(const CharLevelScenes* level, int32_t id, const float* matrix1, const float* matrix2)
{
    const RyHSpecial* object = CharScene_GetSpecial(level, id);
    if (!object)
        return 0;
    for (const float* m : {matrix1, matrix2})
        if (m)
            RySpecialDraw(object, m, nullptr);
    return 1;
}

void CharScenes_ReleaseGlobal()
{
    for (CharSceneEntry& e : gGlobalCharScenes) {
        Release(e.scene);
        // The reset makes a second release harmless and lets the next load fill the entry again.
        e = CharSceneEntry{};
    }
}

void CharScenes_ReleaseLevel(CharLevelScenes* level)
{
    if (!level)
        return;
    for (CharSceneEntry& e : level->entries) {
        Release(e.scene);
        e = CharSceneEntry{};
    }
}

int32_t CharIcon_Draw(const CharLevelIcons* level, int32_t id, const char* nameSuffix, float x, float y, float depth,
                      float scale, int32_t background, float alpha, float backgroundAlpha, int32_t drawIcon,
                      const RyHSpecial* explicitHandle, int32_t noMovingIcon)
{
    const CharIconDrawOptions options = gCharIconDrawOptions;
    // Cleared before the first return, so even a call that draws nothing uses the options up and
    // they cannot reach a later draw.
    gCharIconDrawOptions = CharIconDrawOptions{};
    if (!level)
        level = gCharLoadedIcons;
    if (!gCharIconNames && SpecialNames_Count() <= 0)
        return 0;
    auto draw = [&](const RyHSpecial& h, float a) {
        Game_DrawScreenObjectAlpha(x, y, depth + 1.0f, scale, scale, scale, 0, 0, 0, &h, 2, a);
    };
    // A negative index gives null, which is how a background of -1 comes to mean none.
    auto levelSpecial = [&](int32_t index) -> const RyHSpecial* {
        return level && index >= 0 && size_t(index) < level->specials.size() && Valid(level->specials[size_t(index)])
                   ? &level->specials[size_t(index)]
                   : nullptr;
    };
    // The background: the level's special, or with level icons the object of
    // that name in the game's default icon scene when the level has none.
    if (const RyHSpecial* bg = levelSpecial(background)) {
        draw(*bg, backgroundAlpha);
    } else if (background >= 0 && options.levelIcons) {
        RyHSpecial fromDefault{nullptr, nullptr};
        if (Find(gCharIconDefaultScene, &fromDefault, CharIcon_Name(background)))
            draw(fromDefault, backgroundAlpha);
    }
    if (options.frameMode) {
        const RyHSpecial& frame =
            options.frameMode > 1 && Valid(gCharIconFrames[1]) ? gCharIconFrames[1] : gCharIconFrames[0];
        if (Valid(frame))
            draw(frame, backgroundAlpha);
    }
    // A background or frame drawn above does not count as an icon, so the result is 0.
    if (!drawIcon)
        return 0;
    // A valid handle from the caller bypasses the name lookup, the moving icon and the
    // customiser's letter.
    if (explicitHandle && Valid(*explicitHandle)) {
        draw(*explicitHandle, alpha);
        return 1;
    }
    const CharListEntry* e = CharList_Entry(id);
    int32_t index = id == -1 ? gCharIconDefault : e && e->icon != 0xFFFF ? int32_t(e->icon) : -1;
    const CharacterParams* params = e ? e->params : nullptr;
    // The two reasons to step do not add up: icon 1 becomes 2 whether one or both hold. A
    // character without a list entry never steps.
    if (index >= 0 && e && (options.alternative || (params && params->variant == 0 && index != gCharIconSpecial)))
        ++index;
    // Tested before the moving icon, so a character without an icon index gets neither kind.
    if (index < 0)
        return 0;
    if (!noMovingIcon && MovingIcon_Draw(id, x, y, depth, scale, alpha))
        return 1;
    const char* name = CharIcon_Name(index);
    RyHSpecial found{nullptr, nullptr};
    // A suffixed name is looked up only in the character's global scene, with no retry under the
    // plain name. When that scene is not loaded, the suffix is ignored and the branches below
    // apply.
    if (nameSuffix && *nameSuffix && name && CharIcon_GetScene(id)) {
        Find(CharIcon_GetScene(id), &found, (std::string(name) + nameSuffix).c_str());
    } else if (!options.levelIcons) {
        if (const RyHSpecial* s = levelSpecial(index))
            found = *s;
    } else {
        // Level or slot scene first, then the global one, then the default scene, and the level's
        // special last. Each failed Find leaves the handle cleared for the next.
        if (!Find(CharIcon_GetLevelScene(level, id, 0, 0), &found, name) &&
            !Find(CharIcon_GetScene(id), &found, name) && !Find(gCharIconDefaultScene, &found, name))
            if (const RyHSpecial* s = levelSpecial(index))
                found = *s;
    }
    // The hat replaces a missing icon only when the caller asked for it.
    if (!Valid(found) && options.hat && params && Valid(params->hatHandle))
        found = params->hatHandle;
    if (!Valid(found))
        return 0;
    draw(found, alpha);
    if (params && params->customisable > 0) {
        // The customiser's letter over the icon, fully opaque.
        const char text[2] = {char('A' + params->customisable - 1), 0};
        const float size = 3.8f * scale;
        GUIText_PrintAlpha(text, x, y, depth + 1.0f, size, size, size, 0, 128, 128, 150, 255);
    }
    return 1;
}
