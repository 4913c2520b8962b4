/*
 * Reads door networks from a text file into a DoorSystem, finds the network a door belongs to, and
 * computes where a character stands to use a network door. The reader turns level names into
 * indices at once, so the level table has to be filled before it runs. The system owns its
 * networks from the end line of their block until DoorSystem_FreeNetworks deletes them.
 */
#include "game/gizmos/GizmoDoorNetworks.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/characters/GroundProbe.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

DoorSystem theDoorSystem;

void DoorSystem_InitializePerm(DoorSystem* system, const char* path)
{
    if (!system || !path)
        return;
    RyParser* parser = RyParOpenFile(path);
    if (!parser)
        return;
    DoorNetwork* open = nullptr;
    char word[64];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        if (RyStrICmp(word, "door_network_start") == 0) {
            delete open; // a block still open is abandoned
            open = new (std::nothrow) DoorNetwork();
            continue;
        }
        if (!open)
            continue;
        if (RyStrICmp(word, "door_network_end") == 0) {
            system->networks.push_back(open);
            open = nullptr;
        } else if (RyStrICmp(word, "name") == 0) {
            // The word goes through a local buffer, so a name line without a word keeps the name
            // read before.
            char name[sizeof open->name];
            if (RyParReadWord(parser, name, sizeof name))
                std::memcpy(open->name, name, sizeof name);
        } else if (RyStrICmp(word, "mode") == 0) {
            if (RyParReadWord(parser, word, sizeof word))
                open->mode = RyStrICmp(word, "dovan_hub") == 0 ? 1 : 0;
        } else if (RyStrICmp(word, "door") == 0) {
            DoorNetworkEntry entry;
            char levelWord[16];
            char levelName[64];
            // A door line has the form "door west level hub"; if a part is missing or the third
            // word differs, the line is dropped and the block goes on.
            if (!RyParReadWord(parser, entry.doorName, sizeof entry.doorName) ||
                !RyParReadWord(parser, levelWord, sizeof levelWord) || RyStrICmp(levelWord, "level") != 0 ||
                !RyParReadWord(parser, levelName, sizeof levelName))
                continue;
            // A level missing from the table gives -1, and its door is left out of the network.
            entry.levelIndex = GizmoDoor_FindLevel(levelName);
            if (entry.levelIndex >= 0)
                open->doors.push_back(entry);
        }
    }
    delete open; // a network without its end line is never listed
    RyParCloseFile(parser);
}

// Network pointers handed out earlier dangle after this. The cleared list makes a second call
// harmless.
void DoorSystem_FreeNetworks(DoorSystem* system)
{
    if (!system)
        return;
    for (DoorNetwork* n : system->networks)
        delete n;
    system->networks.clear();
}

DoorNetwork* DoorSystem_FindNetwork(const DoorSystem* system, int32_t levelIndex, const char* doorName)
{
    if (!system || !doorName)
        return nullptr;
    for (DoorNetwork* n : system->networks)
        for (const DoorNetworkEntry& e : n->doors)
            if (e.levelIndex == levelIndex && RyStrICmp(e.doorName, doorName) == 0)
                return n;
    return nullptr;
}

bool GizmoDoor_GetApproach(float* point, const GizmoDoor* door, float (*corners)[3], float* side, float* forward)
{
    if (!point || !door || !door->network)
        return false;
    // The point stands 0.3 units from a hub door and 0.6 from others, against the normal: a door
    // at z 0 facing +z gives z -0.6.
    const float d = door->network->mode == 1 ? 0.3f : 0.6f;
    for (int32_t k = 0; k < 3; ++k)
        point[k] = door->position[k] - d * door->normal[k];
    // Raised first so that the ground probe starts above the floor; a floor at 0.3 then sets the
    // height to 0.302.
    point[1] += door->shape == 1 ? door->height * 0.5f : door->size;
    point[1] = Character_GetGroundHeight(nullptr, point, kDoorProbeReach, gGroundProbeSettings.levelSurfaceMask) + 0.002f;
    // side = (-normal) x up; forward = -normal.
    const float f[3] = {-door->normal[0], -door->normal[1], -door->normal[2]};
    const float s[3] = {-f[2], 0.0f, f[0]};
    // The corners lie 0.375 to each side and 0.2 ahead and behind, in an order that walks round
    // the area.
    if (corners) {
        const float S[3] = {s[0] * 0.375f, s[1] * 0.375f, s[2] * 0.375f};
        const float F[3] = {f[0] * 0.2f, f[1] * 0.2f, f[2] * 0.2f};
        for (int32_t k = 0; k < 3; ++k) {
            corners[0][k] = point[k] - F[k] - S[k];
            corners[1][k] = point[k] - F[k] + S[k];
            corners[2][k] = point[k] + F[k] + S[k];
            corners[3][k] = point[k] + F[k] - S[k];
        }
    }
    // These two carry the full extents of the area, 0.75 and 0.4, and are not unit vectors.
    if (side)
        for (int32_t k = 0; k < 3; ++k)
            side[k] = s[k] * 0.75f;
    if (forward)
        for (int32_t k = 0; k < 3; ++k)
            forward[k] = f[k] * 0.4f;
    return true;
}
