#pragma once

// The mixer's steps of the permanent load: its 3-D font and its potion table
// ("stuff\potions.txt", each record classified by the potion effects).
void Mixer_InitFont3D();
void Mixer_InitPotionTable();
