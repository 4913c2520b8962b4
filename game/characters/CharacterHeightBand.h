#pragma once

struct CharacterInstance;

// Where a point's height falls against the three heights of the character's loaded record (low,
// middle, high): 1/3 up to the mean of low and middle, 2/3 up to the mean of middle and high,
// else 1. Without a loaded record every point is in the top band.
float Character_HeightBand(const CharacterInstance* character, const float* point);
