/*
 * Reads the words of an IfPlatform line up to a ';' and stops at the first that equals kPlatform,
 * ignoring case; with no match it pushes a table holding just the section's end command.
 */
#include "gameapi/framework/ConfigPlatform.h"

#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

namespace {

// The platform this build answers to.
constexpr const char* kPlatform = "WINPC";

const RyParCommand kSkipToEndIf[] = {
    {"EndIfPlatform", Config_EndIfPlatformCommand},
    {nullptr, nullptr},
};

} // namespace

void Config_IfPlatformCommand(RyParser* p)
{
    if (!p)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParReadWord(p, word, sizeof word)) {
        if (word[0] == ';')
            break;
        if (RyStrICmp(word, kPlatform) == 0)
            return;
    }
    // Also reached when the words run out before a ';'.
    RyParPushCommands(p, kSkipToEndIf);
}

void Config_EndIfPlatformCommand(RyParser* p)
{
    if (p)
        RyParPopCommands(p);
}
