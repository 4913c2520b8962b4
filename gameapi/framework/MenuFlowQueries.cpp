/*
 * Answers the per-frame questions about the menu flow and records page requests in it. The free
 * functions accept a null pointer and then answer 0 or null, or do nothing.
 */
#include "gameapi/framework/MenuFlowQueries.h"

MenuBlockingPages gMenuBlockingPages = {};

namespace FrameworkAPIMenu {

int32_t APIMenuFlow::IsMenuActive() const
{
    return currentPage > 14 ? 1 : 0;
}

void APIMenuFlow::SetSelection(int32_t page)
{
    // The first request wins until requestedPage is -1 again; only page 1 may replace a waiting
    // one.
    if (requestedPage != -1 && page != 1) return;
    requestedPage = page;
    // A page outside the table is still recorded as requested, but with a null handler.
    requestedPagePointer = page >= 0 && page < kPageArraySize ? pages[page] : nullptr;
}

int32_t APIMenuFlow::IsBlockingPageShowing() const
{
    if (currentPage < 0 || currentPage >= kPageArraySize) return 0;
    const GUIPageHandler* page = pages[currentPage];
    if (!page) return 0;
    const MenuBlockingPages& b = gMenuBlockingPages;
    const bool counts = (page == b.first && b.firstMode == 1) || page == b.second;
    if (!counts || !b.secondBlocker) return 0;
    // Only the low byte counts: an answer of 0x100 reads as 0.
    return static_cast<int32_t>(b.secondBlocker->Blocks() & 0xFF);
}

} // namespace FrameworkAPIMenu

int32_t APIMenuFlow_IsMenuActiveCopy(const FrameworkAPIMenu::APIMenuFlow* flow)
{
    return flow ? flow->IsMenuActive() : 0;
}

int32_t* APIMenuFlow_GetStateWord(FrameworkAPIMenu::APIMenuFlow* flow)
{
    return flow ? &flow->saveOperation : nullptr;
}

int32_t APIMenuState_IsOne(const int32_t* state)
{
    return state && *state == 1;
}

int32_t APIMenuState_IsThree(const int32_t* state)
{
    return state && *state == 3;
}

int32_t APIMenuState_IsFour(const int32_t* state)
{
    return state && *state == 4;
}

void APIMenuFlow_SetHudByte(FrameworkAPIMenu::APIMenuFlow* flow, uint8_t value)
{
    if (flow) flow->byte1 = value;
}
