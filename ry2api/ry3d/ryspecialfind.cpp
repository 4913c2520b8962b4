/*
 * Finds specials by a piece of their name, walking the scene's table by index and trying the text
 * at each position of each name.
 */
#include "ry2api/ry3d/ryspecialfind.h"

namespace {

unsigned char Fold(unsigned char c)
{
    // Folds Latin-1 lower case too, so 0xE9 becomes 0xC9; the unsigned type keeps such bytes from
    // comparing as negative.
    return (c >= 'a' && c <= 'z') || c >= 0xE0 ? static_cast<unsigned char>(c - 0x20) : c;
}

bool Contains(const char* name, const char* text)
{
    if (!*text)
        return true;
    for (; *name; ++name) {
        const char* a = name;
        const char* b = text;
        while (*a && *b && Fold(static_cast<unsigned char>(*a)) == Fold(static_cast<unsigned char>(*b))) {
            ++a;
            ++b;
        }
        if (!*b)
            return true;
    }
    return false;
}

} // namespace

int32_t RySpecialFindByNamePart(RyGScene* scene, RyHSpecial* out, const char* text, int32_t maximum)
{
    if (!scene || !out || maximum <= 0)
        return 0;
    const int32_t count = RySceneGetSpecialCount(scene);
    int32_t found = 0;
    for (int32_t i = 0; i < count && found < maximum; ++i) {
        RyHSpecial handle{};
        RySpecialFromIndex(&handle, scene, i);
        const char* name = RySpecialGetName(&handle);
        // Unnamed specials are skipped first, so even a null text, treated as empty, never returns
        // them.
        if (!name || !*name || !Contains(name, text ? text : ""))
            continue;
        out[found++] = handle;
    }
    return found;
}
