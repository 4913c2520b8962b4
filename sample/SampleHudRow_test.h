// A HUD player row as the play probe prints it from a frame read back (the
// colour at its icon, its hit points, the colour at each heart and one past
// the row, and how many pixels about the icon's middle show its blue), and
// the sample's colours there.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace sample_test {

struct HeartRow {
    uint32_t icon = 0;
    int of = -1, hitPoints = -1;
    std::vector<uint32_t> hearts;
    uint32_t past = 0;
    int iconBlue = -1;
};
inline HeartRow ReadHeartRow(const std::string& text)
{
    HeartRow row;
    std::istringstream in(text);
    std::string word;
    in >> word >> std::hex >> row.icon >> std::dec >> word >> row.of >> word >> word >> row.hitPoints >> word;
    for (int i = 0; i < row.of && in >> std::hex >> row.past; ++i)
        row.hearts.push_back(row.past);
    in >> word >> std::hex >> row.past;
    const size_t blue = text.find(" icon blue ");
    if (blue != std::string::npos)
        row.iconBlue = std::atoi(text.c_str() + blue + 11);
    return row;
}

// The walker's icon's blue, as lit on the HUD.
inline bool IconColour(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b > r + 15 && g > r + 8;
}

// The sample heart's red, as lit on the HUD.
inline bool HeartColour(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r > 30 && r > 2 * g + 10 && r > 2 * b + 10;
}

} // namespace sample_test
