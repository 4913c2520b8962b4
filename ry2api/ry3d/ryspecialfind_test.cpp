/*
 * Checks the name search over a scene's specials: a stack-built display record holds five names,
 * and a table of cases runs each text and maximum against them. The expected lists fix the order
 * as well as the matches. The last checks cover a null scene and a scene without a display record,
 * both of which must give 0.
 */
#include "ry2api/ry3d/ryspecialfind.h"

#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SpecialFindByNamePart, MatchesWithoutCaseInTableOrder)
{
    RyGScene scene;
    RySceneDisplay display{};
    RySpecial specials[5] = {};
    // The third name is empty and must not turn up, even for the empty text that matches the other
    // four. The accented name pairs byte E9 with a search for C9, so case folding has to reach
    // beyond ASCII.
    const char* names[5] = {"Door_North", "window", "", "DOORWAY", "tr\xE9sor door"};
    for (int i = 0; i < 5; ++i)
        specials[i].namePtr = names[i];
    display.specialCount = 5;
    display.specials = specials;
    scene.displayRecord = &display;

    RyHSpecial found[5] = {};
    auto names_of = [&](int32_t n) {
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(RySpecialGetName(&found[i]));
        return out;
    };
    struct Case {
        const char* text;
        int32_t maximum;
        std::vector<std::string> names;
    } cases[] = {
        {"door", 5, {"Door_North", "DOORWAY", "tr\xE9sor door"}},
        {"door", 1, {"Door_North"}},
        {"", 5, {"Door_North", "window", "DOORWAY", "tr\xE9sor door"}},
        {"TR\xC9S", 5, {"tr\xE9sor door"}},
        {"nowhere", 5, {}},
        {"door", 0, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const int32_t n = RySpecialFindByNamePart(&scene, found, k.text, k.maximum);
        EXPECT_EQ(names_of(n), k.names);
        if (n) {
            EXPECT_EQ(found[0].scene, &scene);
        }
    }
    EXPECT_EQ(RySpecialFindByNamePart(nullptr, found, "door", 5), 0);
    scene.displayRecord = nullptr;
    EXPECT_EQ(RySpecialFindByNamePart(&scene, found, "door", 5), 0);
}

} // namespace
