/*
 * Fades a price panel: Show and Hide set the target, 1 or 0, and Update steps the appearance
 * towards it.
 */
#include "game/hud/PricePanel.h"

PricePanel gPricePanel;

void PricePanel_Show(PricePanel* panel, int32_t characterId, int32_t price)
{
    if (!panel)
        return;
    // Tested before the id is overwritten, so showing the same character again keeps its purchased
    // mark.
    if (panel->characterId != characterId)
        panel->purchased = 0;
    panel->shown = 1.0f;
    panel->characterId = characterId;
    panel->price = price;
}

void PricePanel_Hide(PricePanel* panel)
{
    if (panel)
        panel->shown = 0.0f;
}

void PricePanel_NotifyPurchase(PricePanel* panel)
{
    if (panel)
        panel->purchased = 1;
}

float PricePanel_Update(PricePanel* panel, float dt)
{
    if (!panel)
        return 0.0f;
    const float step = dt > 0.0f ? dt : 0.0f;
    // Clamped at the target: from 0.9 a step of 0.25 ends at 1.0, not 1.15.
    if (panel->appearance < panel->shown)
        panel->appearance = panel->appearance + step < panel->shown ? panel->appearance + step : panel->shown;
    else if (panel->appearance > panel->shown)
        panel->appearance = panel->appearance - step > panel->shown ? panel->appearance - step : panel->shown;
    return panel->appearance;
}
