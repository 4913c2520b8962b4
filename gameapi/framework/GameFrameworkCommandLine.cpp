/*
 * Turns the program's argument list into framework options and engine flags. Parsing asks for one
 * known switch at a time in a fixed order, and nearly every match is cut out of the list, so what
 * remains is for the game. A lookup leaves the framework's argument cursor just after the match,
 * and a switch with a value reads it from there before another lookup can move the cursor. Where
 * two switches set the same field, the one looked for later wins, whatever their order on the
 * command line.
 */
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/rystring.h"

FrameworkEngineFlags gFrameworkEngineFlags;

// Stops at the first match. Without one the cursor keeps its old value, so it means something only
// after a return of 1.
int32_t GameFramework::FindArgument(const char* name, int32_t remove)
{
    char** argv = options.argv;
    const int32_t argc = options.argc;
    if (!argv)
        return 0;
    for (int32_t i = 0; i < argc; ++i) {
        if (!argv[i] || RyStrICmp(argv[i], name) != 0)
            continue;
        if (remove) {
            // Closing the gap keeps the other arguments in order and a null behind the last.
            // Removing -level from {a, -level, castle, b} moves castle to index 1, which is where
            // the cursor is then set.
            for (int32_t j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            argv[argc - 1] = nullptr;
            --options.argc;
            argumentCursor = i;
        } else {
            // The match stays in place, so its value is one further on; for a match in last place
            // this equals argc.
            argumentCursor = i + 1;
        }
        return 1;
    }
    return 0;
}

namespace {

// Takes the argument at the cursor out of the list; null when there is none.
const char* TakeArgument(GameFramework* framework)
{
    GameFrameworkOptions& options = framework->options;
    const int32_t at = framework->argumentCursor;
    if (!options.argv || at < 0 || at >= options.argc)
        return nullptr;
    // The caller gets the pointer from the list, not a copy of the text. The cursor stays put, and
    // the next argument slides under it.
    const char* argument = options.argv[at];
    for (int32_t j = at; j + 1 < options.argc; ++j)
        options.argv[j] = options.argv[j + 1];
    options.argv[options.argc - 1] = nullptr;
    --options.argc;
    return argument;
}

} // namespace

int32_t GameFramework::ParseCommandLine()
{
    GameFrameworkOptions& o = options;
    // The engine is handed the addresses of the count and the list, so the removals below need no
    // second call.
    RySetArguments(&o.argc, &o.argv);
    auto any = [&] { return o.argc > 0; };
    auto take = [&](const char* name) { return FindArgument(name, 1) != 0; };

    if (any() && take("PATCHDATFROMHOST"))
        o.patchDatFromHost = 1;
    if (any() && take("moviegrabber"))
        o.movieGrabber = 1;
    if (take("rockband")) {
        o.movieGrabber = 1;
        o.secondCaptureMode = 1;
    }
    if (take("motionblurLED"))
        o.motionBlurCapture = 1;
    // The result is dropped; the call just keeps the switch from reaching the game.
    take("lan");
    if (take("nethost")) {
        o.netHost = 1;
        o.netClient = 0;
        o.networkDisabled = 0;
    }
    if (take("netstart")) {
        o.netHost = 1;
        o.netClient = 0;
        o.networkDisabled = 0;
        if (const char* address = TakeArgument(this))
            o.hostAddress.Assign(address);
    }
    if (take("netclient")) {
        o.netHost = 0;
        o.netClient = 1;
        o.networkDisabled = 0;
    }

    // From here on a switch is looked for only while the list is not empty.
    bool live = any();
    // A caller that takes a value as well must refresh live itself, since the list may have become
    // empty.
    auto look = [&](const char* name) {
        if (!live)
            return false;
        const bool found = take(name);
        live = any();
        return found;
    };
    if (look("netjoin")) {
        o.netHost = 0;
        o.netClient = 1;
        o.networkDisabled = 0;
        o.skipFrontEnd = 1;
        if (const char* address = TakeArgument(this)) {
            o.hostAddress.Assign(address);
            o.hostAddressGiven = 1;
        }
        live = any();
    }
    if (look("neteditor")) {
        o.netEditor = 1;
        o.networkDisabled = 0;
        if (const char* address = TakeArgument(this))
            o.hostAddress.Assign(address);
        live = any();
    }
    if (look("netenable"))
        o.networkDisabled = 0;
    look("netstats");
    look("netstatsrep");
    if (look("netSinglePC"))
        o.netSinglePC = 1;
    if (live && FindArgument("path", 0)) {
        // "path" and its argument stay for the game's own parsing.
        const int32_t at = argumentCursor;
        // With "path" in last place the cursor equals argc, and the root is set from null.
        o.dataPath = at >= 0 && at < o.argc ? o.argv[at] : nullptr;
        RyFileSetRootDir(o.dataPath);
    }
    if (look("dat"))
        o.useDatArchives = 1;
    if (look("DFS"))
        o.useDatArchives = 1;
    if (look("audio"))
        gFrameworkEngineFlags.soundDebug = 1;
    if (look("nosound"))
        gFrameworkEngineFlags.noSound = 1;
    if (look("nomusic"))
        gFrameworkEngineFlags.noMusic = 1;
    if (look("DrawSoundMem"))
        gFrameworkEngineFlags.drawSoundMemory = 1;
    if (look("RenderStreams"))
        gFrameworkEngineFlags.renderStreams = 1;
    if (look("audiolog")) {
        gFrameworkEngineFlags.soundLogName = TakeArgument(this);
        live = any();
    }
    if (look("rendersfx")) {
        gFrameworkEngineFlags.renderSfx = 1;
    } else if (look("rendersfxNOFS")) {
        gFrameworkEngineFlags.renderSfx = 1;
        gFrameworkEngineFlags.renderSfxNoFullScreen = 1;
    }
    if (look("DOFSCALE")) {
        const char* number = TakeArgument(this);
        live = any();
        const float value = number ? RyStrToFloat(number) : 0.0f;
        // A missing, zero or negative number gives 1.0.
        o.dofScale = value > 0.0f ? value : 1.0f;
    }
    if (look("memtrack"))
        o.memTrack = 1;
    if (look("memverify"))
        o.memVerify = 1;
    if (look("memtest"))
        o.memTest = 1;
    if (look("skipfrontend"))
        o.skipFrontEnd = 1;
    if (look("quickmenus"))
        o.quickMenus = 1;

    struct LanguageSwitch {
        const char* name;
        int32_t language;
    };
    static const LanguageSwitch kLanguages[] = {
        {"ENGLISH", kLanguageEnglish}, {"AMERICAN", kLanguageAmerican}, {"FRENCH", kLanguageFrench},
        {"GERMAN", kLanguageGerman},   {"ITALIAN", kLanguageItalian},   {"SPANISH", kLanguageSpanish},
        {"DANISH", kLanguageDanish},   {"JAPANESE", kLanguageJapanese}, {"CZECH", kLanguageCzech},
        {"HUNGARIAN", kLanguageHungarian},
    };
    // Each match overwrites the one before: with JAPANESE and ENGLISH both given, JAPANESE wins
    // because it stands later in the table.
    for (const LanguageSwitch& language : kLanguages)
        if (look(language.name))
            o.language = language.language;

    // Looked for after the table, so these two override its languages. On an empty list the lookup
    // loop does not run and reports no match.
    if (take("POLISH"))
        o.language = kLanguagePolish;
    if (take("RUSSIAN"))
        o.language = kLanguageRussian;
    if (take("REPORTAUDIOALLOCFAILS"))
        o.reportAudioAllocFails = 1;
    return 0;
}
