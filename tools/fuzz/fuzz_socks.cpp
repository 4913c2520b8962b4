// "socks" blocks: keywords parsed into the table, then geometry over fixed tracks.
#include "gameapi/scene/Socks.h"

#include "ry2api/ry3d/ryscenefile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Loads the input against a scene whose one special is named "Lamp", then points the first three
// records at known splines, so that the geometry and distance calls have tracks to work on
// whatever the text held. The table and the arena are new for each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 70000)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    static RySpecial specials[1]{};
    specials[0].namePtr = "Lamp";
    static RySceneDisplay display{};
    display.specials = specials;
    display.specialCount = 1;
    static RyGScene scene;
    scene.displayRecord = &display;
    std::vector<SockRecord> table(SOCK_COUNT);
    std::memset(table.data(), 0, table.size() * sizeof(SockRecord));
    std::vector<uint8_t> arena(1 << 16);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    Socks_Load(table.data(), text.c_str(), 0, &cursor, end, &scene);

    // Each track has three x, y, z points running from z 0 to z 2: a at x -1, b at x 1, and c
    // midway between them.
    float a[] = {-1, 0, 0, -1, 0, 1, -1, 0, 2}, b[] = {1, 0, 0, 1, 0, 1, 1, 0, 2}, c[] = {0, 0, 0, 0, 0, 1, 0, 0, 2};
    RySpline ta{"a", a, 3}, tb{"b", b, 3}, tc{"c", c, 3};
    for (int i = 0; i < 3; ++i) {
        SockRecord& s = table[size_t(i)];
        s.primary = &tc;
        s.sides[0] = &ta;
        s.sides[1] = &tb;
        // Adds the ribbon bit and leaves the flags set by the load in place.
        s.flags |= SOCK_RIBBON;
        s.active = 1;
    }
    // Continues with the cursor given to Socks_Load, so both steps share one arena and one end.
    Socks_BuildGeometry(table.data(), &cursor, end);
    for (int i = 0; i < SOCK_COUNT; ++i) {
        SockTrackPosition at{uint8_t(i), 1, 0.5f};
        Socks_GetTrackDistance(table.data(), &at);
    }
    Socks_FindByName(table.data(), "Tunnel");
    return 0;
}
