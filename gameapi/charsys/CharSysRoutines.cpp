/*
 * Builds the text of an editor file filter, steps through a linked list of items, and fills in the
 * end nodes a search query still lacks; the three share no state.
 */
#include "gameapi/charsys/CharSysRoutines.h"

#include "gameapi/ai/AIData.h"

#include <cstdio>
#include <string>

size_t EdFileFilter_Build(char* out, size_t capacity, const char* description, const char* const* names,
                          const char* const* extensions, int32_t count)
{
    const char* d = description ? description : "";
    auto ext = [&](int32_t i) { return extensions && extensions[i] ? extensions[i] : ""; };
    // With description "Model", name "Hero" and extension ".ghg" the result is "Model |*.ghg|Hero
    // Model (*.ghg)|*.ghg".
    std::string text = std::string(d) + " |";
    for (int32_t i = 0; i < count; ++i)
        text += std::string(i ? ";" : "") + "*" + ext(i);
    for (int32_t i = 0; i < count; ++i) {
        const char* name = names && names[i] ? names[i] : "";
        text += std::string("|") + name + " " + d + " (*" + ext(i) + ")|*" + ext(i);
    }
    if (out && capacity)
        std::snprintf(out, capacity, "%s", text.c_str());
    // The full length, even when the copy was cut: a result of capacity or more means truncation.
    return text.size();
}

void* SearchBlock_NextItem(void* current, const SearchBlockList* list, int32_t wrap)
{
    if (!list || !list->first)
        return nullptr;
    if (!current)
        return list->count >= 1 ? list->first->item : nullptr;
    for (const SearchBlockNode* n = list->first; n; n = n->next)
        if (n->item == current) {
            if (n->next)
                return n->next->item;
            return wrap ? list->first->item : nullptr;
        }
    // An item that is not in the list gives null, even with wrap set.
    return nullptr;
}

void SearchQuery::FindEndNodes()
{
    // The graphs' own node search: the query context set for the world's up
    // axis, every graph's areas probed, the nearest hit kept.
    static const float kDown[3] = {0.0f, -100.0f, 0.0f};
    // A node already set is kept, so its position is not searched again.
    if (!startNode)
        startNode = ConvexGraph_FindNodeAt(manager, startPosition, kDown, -1, 0);
    if (!goalNode)
        goalNode = ConvexGraph_FindNodeAt(manager, goalPosition, kDown, -1, 0);
}
