/*
 * Fills the framework's text slots from the string banks and formats bank texts against a stated
 * list of arguments. FixUpStringTableText drives a full refresh: it loads bank 0, then the labels
 * in bank 3, then fills the system slots, and last makes the text objects in the page collections
 * look their texts up again. The slots hold the pointers the lookups return; nothing here copies a
 * text. The formatting half stands alone and compares a text's conversions with the caller's list
 * before it reads any argument.
 */
#include "gameapi/gui/GUIStringTable.h"

#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* GAMENAME = "Game";
const char* GAMETITLE = "Game";
const char* GAMESUBTITLE = "";
const char* FrameworkLabelTable[kFrameworkLabelSlots];
const char* SystemTextTable[kSystemTextSlots];
const char* gGUIFrameworkStringTables[2] = {nullptr, nullptr};

namespace {

// The position in this list is the slot number in FrameworkLabelTable, so an id put in the middle
// shifts all slots after it. The loader skips a null entry and leaves that slot as it was.
const char* const kLabelIds[kFrameworkLabelSlots] = {
    "GEN_YES", "GEN_NO", "GEN_OK", "GEN_CANCEL", "GEN_RETRY", "GAME_SLOT", "SAVE_GAME_NUM", "SAVE_GAME_SLOT_NUM",
    "GEN_PRESENT", "GEN_EMPTY", "GEN_NOSPACE", "GEN_CONTINUE", "GEN_SAVEGAME", "GEN_LOADGAME", "GEN_DELETEGAME",
    "GEN_GAMESAVED", "GEN_GAMEOVERWRITTEN", "GEN_GAMELOADED", "GEN_DELETING", "GEN_FORMATTING",
    "GEN_GAMEOVERWRITING", "GEN_CORRUPTLOAD", "GEN_CORRUPTED", "GEN_CONFIRMLOAD", "GEN_CONFIRMSAVE",
    "GEN_CONFIRMOVERWRITE", "GEN_DOYOUWANTTOSTART", "GEN_DOYOUWANTTOABORT", "GEN_DOYOUWANTTOABORTLOAD",
    "GEN_DOYOUWANTTOABORTFORMAT", "GEN_CONTINUEWITHOUTSAVING", "GEN_NEWSAVE", "GEN_CONTINUEWITHOUTLOADING",
    "GEN_COMPLETED", "GEN_SELECT", "GEN_BACK", "GEN_VIBRATION", "GEN_CONFIRMDELETE", "GEN_PROGRESS",
    "GEN_TIMEPLAYED", "PC_CONTROLLERREMOVED", "GEN_PRESSSTART", "GEN_OVERWRITEWARNING", "GEN_CONFIRMDISABLESAVE",
    "PLAY_WITHOUT_SAVING", "FILENAME_BUILDER_LEVEL", "PC_GAMESAVING", "PC_GAMELOADING", "PC_FAILEDTOLOAD",
    "PC_FAILEDTOSAVE", "PC_FAILEDTOOVERWRITE", "PC_NODATAAVAILABLE", "PC_AUTOSAVE_ENABLED", "PC_FORMATTINGCOMPLETE",
    "PC_DELETECOMPLETE", "PC_NOTENOUGHSPACE", nullptr, nullptr, "PCSTRING_SUREEXITTOWINDOWS", "DEMO_EXITDEMO",
};

// Runs parallel to SystemTextTable by position. An id may stand in two slots, as
// NETWORKING_DISCONNECTED does, and both then show the same text.
const char* const kSystemIds[kSystemTextSlots] = {
    "NETWORKING_PLAYER_JOINED", "NETWORKING_PLAYER_LEFT", "NETWORKING_HOST_GONE", "NETWORKING_HOST_LEFT",
    "NETWORKING_LOGGED_OUT_PROFILE", "NETWORKING_LOGGED_OUT_PROFILE_LIVE", "NETWORKING_NO_GAMING_PRIVILAGE",
    "NETWORKING_XBOXLIVE_DISCONNECTED", "NETWORK_SETTINGS", "NETWORK_GAME", "360_SELECT_PROFILE",
    "360_PROFILECHANGE1", "360_PROFILECHANGE2", "360_PROFILECHANGE3", "360_CONTROLLERREMOVED",
    "NETWORK_NO_LEADERBOARD", "NETWORK_NO_MENU", "NETWORKING_GAME_CONNECTED_TO_NETWORK",
    "NETWORKING_CONNECTED_CAN_INVITE", "NETWORKING_CONNECTED_CAN_JOIN", "NETWORKING_GAMEFULL",
    "NETWORKING_GAMERCARD", "NETWORKING_INVITE_FRIEND", "NETWORKING_INVITE_PARTY", "NETWORKING_INVITE_ONLY",
    "NETWORKING_INVITED_TO_PLAY", "NETWORKING_KICK_PLAYER", "NETWORKING_NO_GAMES",
    "NETWORKING_NO_INTERNET_CONNECTION", "NETWORKING_PLAYER_KICK", "NETWORKING_CONTENT_BLOCKED",
    "NETWORKING_QUICKPLAY", "NETWORKING_REMOVE_2ND_PLAYER", "NETWORKING_SEARCH_FOR_GAMES",
    "NETWORKING_SEARCHING_FOR_GAMES", "NETWORKING_SEARCH_GAME", "NETWORKING_SEARCH_MODE",
    "NETWORKING_SEARCH_REFRESH", "NETWORKING_SYNCING", "NETWORKING_VIEW_INVITES", "NETWORKING_WAIT_TILL_READY",
    "SELECT_LEFT_RIGHT", "INVITATION", "INVITE_TO_PLAY", "NETWORK_ERROR", "NETWORKING_CONNECTED",
    "NETWORKING_CONNECTED_TO", "NETWORKING_ANY", "NETWORKING_ANYONE_JOIN", nullptr, "NETWORKING_AVAILABLE_GAMES",
    "NETWORKING_CONNECTING", "NETWORKING_CONNECTION_FAILED", "NETWORKING_DISCONNECTED",
    "NETWORKING_DISCONNECTED_AND_BLOCKED", "NETWORKING_GAME_QUITTING", "PAD_REMOVED", "NETWORKING_RESTRICTED",
    "SERVERLIST_GOOD", "SERVERLIST_OK", "SERVERLIST_POOR", "NETWORKING_DISCONNECTED", "LEADERBOARD",
    "LEADERBOARD_BEST_TIMES", "STUDS", "TIME", "NETWORKING_PLAYER_DISCONNECTED", "NETWORKING_INVITATION_IGNORED",
    "NETWORKING_CHAT_RESTRICTED", "GEN_CANCEL", "GEN_OK", "INVITE_DATA_LOSS_WARNING", "LEADERBOARD_FETCH_FAILED",
    "LEADERBOARDS_DISCONNECTED", nullptr, "PRESS_START_SHORT", "PRESS_START_TITLES", "RETURN_TO_TITLE_SCREEN",
    "START_DEMO", "PRESS_START_P1", "PRESS_START_P2", "PCSTRING_QUIT", "PCSTRING_QUITWINDOWS",
    "PCSTRING_QUITKIOSKDEMO", "PCSTRING_RETURNTOGAME", "PCSTRING_LOW", "PCSTRING_MEDIUM", "PCSTRING_HIGH",
    "PCSTRING_RESUME", "PCSTRING_ACCEPT", "PCSTRING_DECLINE", "PCSTRING_BACK", "PCSTRING_YES", "PCSTRING_NO",
    "PCSTRING_OK", "PCSTRING_CANCEL", "PCSTRING_ON", "PCSTRING_OFF", "PCSTRING_APPLYDEFAULTS",
    "PCSTRING_VIDEOSETTINGS", "PCSTRING_SCREEN_RES", "PCSTRING_REFRESHRATE", "PCSTRING_VERTICALSYNC",
    "PCSTRING_ASPECTRATIO", "PCSTRING_HIRESASSETS", "PCSTRING_FROMSCREENRES", "PCSTRING_USECURRENTSETTINGS",
    "PCSTRING_TEXTUREQUALITY", "PCSTRING_REVERT", "PCSTRING_MUSTRESTART", "PCSTRING_EFFECTSSETTINGS",
    "PCSTRING_FSAA", "PCSTRING_FSAA_EXTERNAL", "PCSTRING_SHADOWS", "PCSTRING_BLOOM", "PCSTRING_DOF",
    "PCSTRING_SPEEDBLUR", "PCSTRING_DYNAMICLIGHTQUALITY", "PCSTRING_EDGEAA", "PCSTRING_SSAO",
    "PCSTRING_KIOSKDEMOSHOWCONTROLS",
};

// The banks answer an unknown id with a marker text. The pointer test is the quick way out; the
// comparison also catches a bank entry whose content equals the marker.
bool Missing(const char* text)
{
    return !text || text == RyStringBankMissing || std::strcmp(text, RyStringBankMissing) == 0;
}

// The bank is selected first because the load call takes no slot. A null table still changes the
// current bank and text mode but loads nothing.
void LoadTable(int32_t slot, const char* table)
{
    RyStringBankSetCurrent(slot);
    RyStringBankSetTextMode(0);
    if (table)
        RyStringBankLoad(table, "LABEL", RyLangGetName());
}

// Every text object takes its text again from the loaded string banks.
class UpdateStringTableTextVisitor final : public IVisitor {
public:
    void Visit(GUIDrawObject* object) override
    {
        if (auto* text = dynamic_cast<GameGUI::GUIText*>(object))
            GUIText_Resolve(text);
    }
    bool Continue() override { return true; }
};

} // namespace

// For a missing id the result is the caller's own pointer, so it lives no longer than the id
// passed in.
const char* GUIText_LookupText(const char* id)
{
    const char* text = RyStringBankFind(id, nullptr);
    return Missing(text) ? id : text;
}

void GUIText_LoadFrameworkLabels(const char* table)
{
    LoadTable(3, table);
    RyStringBankSetPlatform("PC");
    // The titles and labels take the bank's answer as it comes, without the fallback to the id
    // that the system slots get. The starting value "Game" is therefore replaced in either case.
    GAMENAME = RyStringBankFind("GAMENAME", nullptr);
    GAMETITLE = RyStringBankFind("GAMETITLE", nullptr);
    GAMESUBTITLE = RyStringBankFind("GAMESUBTITLE", nullptr);
    for (int32_t i = 0; i < kFrameworkLabelSlots; ++i)
        if (kLabelIds[i])
            FrameworkLabelTable[i] = RyStringBankFind(kLabelIds[i], nullptr);
}

// Null means either a slot out of range or a slot without an id.
const char* SystemTextId(int32_t slot)
{
    return slot >= 0 && slot < kSystemTextSlots ? kSystemIds[slot] : nullptr;
}

void GameGUIThing::FixUpStringTableText()
{
    LoadTable(0, gGUIFrameworkStringTables[0]);
    GUIText_LoadFrameworkLabels(gGUIFrameworkStringTables[1]);
    // Runs after both tables are loaded. For a missing id the slot points at the literal in
    // kSystemIds, which lasts as long as the program.
    for (int32_t i = 0; i < kSystemTextSlots; ++i)
        if (kSystemIds[i])
            SystemTextTable[i] = GUIText_LookupText(kSystemIds[i]);
    // Held for the whole walk, so that code taking the same lock cannot change the trees under the
    // visitor.
    std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
    UpdateStringTableTextVisitor visitor;
    // The cast below relies on the page lists holding nothing but GUIDrawObjects.
    for (PageCollection* collection : PlayEngine::collections)
        for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
            GUI_VisitTree(static_cast<GUIDrawObject*>(page), &visitor);
}

bool GUIText_FormatMatches(const char* format, const char* conversions)
{
    if (!format || !conversions)
        return false;
    const char* want = conversions;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // The test of *p has to come first: strchr also finds the terminating zero and would let
        // the scan run past the end.
        while (*p && strchr("-+ #0", *p))
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        char got = *p;
        // %i and %d take the same int argument, so the wanted list spells both as 'd'.
        if (got == 'i')
            got = 'd';
        // The zero test matters when the wanted list is used up: a lone '%' at the end would
        // otherwise equal the list's own zero, and both pointers would step past their ends.
        if (!got || got != *want)
            return false; // a width from the arguments, a length modifier or another kind
        ++want;
    }
    // Wanted letters left over also fail: "%d" does not match "ds".
    return *want == 0;
}

// The conversions string must describe the arguments really passed, as nothing checks it against
// them. With "d", the text "Slot %d" is formatted, while "Slot %s" comes out unchanged, its
// percent sign included. The result is cut to size - 1 characters and terminated.
void GUIText_FormatWith(char* out, size_t size, const char* format, const char* conversions, ...)
{
    if (!out || !size)
        return;
    if (!format) {
        out[0] = 0;
        return;
    }
    if (!GUIText_FormatMatches(format, conversions)) {
        // Passed as an argument rather than as the format, so its percent signs are plain
        // characters.
        snprintf(out, size, "%s", format);
        return;
    }
    va_list args;
    va_start(args, conversions);
    vsnprintf(out, size, format, args);
    va_end(args);
}
