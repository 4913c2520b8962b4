#pragma once

// The title logo: two scene objects of the title level that slide and fade in
// as screen overlays, and the first one's fade-out in the world at the end of
// the title time.

#include <cstdint>

struct TitleLogoState {
    void* logo = nullptr;   // scene object handles; null when not found
    void* second = nullptr;
    float titleTime = 0.0f;
    float introTime = 0.0f;
    float logoFade = 1.0f;
    float logoScale = 1.0f;
    int32_t skipping = 0;
};
extern TitleLogoState gTitleLogo;

// The logo's alpha factor at game time g.
float TitleLogo_LogoFactor(float g);
// The second object's x and alpha factor at game time g.
void TitleLogo_SecondPlacement(float g, float* x, float* factor);
// The world logo's opacity at title time t.
float TitleLogo_WorldOpacity(float t);

void TitleLogo_DrawOverlay();
void TitleLogo_DrawWorld(float frameTime);
