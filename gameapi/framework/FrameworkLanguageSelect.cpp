// The language-select page shown before the framework's own GUI files load.
#include "gameapi/framework/FrameworkImpose.h"

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIObject.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rylang.h"

// Falls back to RyLangNameOf for an id the table lacks. RY_LANG_NONE ends the table, so asking for
// that id also takes the fallback.
const char* FrameworkLanguageSelect::LanguageName(int32_t language)
{
    for (const RyLanguageRow* row = RyLanguageTable; row->id != RY_LANG_NONE; ++row)
        if (row->id == language)
            return row->displayName;
    return RyLangNameOf(language);
}

void FrameworkLanguageSelect::Handle(GUIDrawObject* object, uint32_t code, void* data)
{
    if (code == kGUIEventMenuEntryCount) {
        // The void pointer must really hold an EventData, since static_cast cannot check it. The
        // dynamic_cast then turns a record of another class into null, which leaves the caller's
        // count untouched.
        auto* record = data ? dynamic_cast<EventMenuGetNumEntriesData*>(static_cast<EventData*>(data)) : nullptr;
        if (record && record->count)
            *record->count = languageCount;
    } else if (code == kGUIEventMenuEntryData) {
        auto* record = data ? dynamic_cast<GUIMenuEntryEventData*>(static_cast<EventData*>(data)) : nullptr;
        if (record && languages && record->index >= 0 && record->index < languageCount)
            record->text = LanguageName(languages[record->index]);
    } else if (code == kGUIEventInputFirst + 6) {
        // The page's events come from its menu or from the page itself.
        auto* menu = dynamic_cast<GUIMenu*>(object);
        // The object's own tree is searched before the page, and a menu already found stops
        // further lookups.
        for (GUIDrawObject* root : {object, page})
            if (!menu && root)
                menu = dynamic_cast<GUIMenu*>(GUIDrawObject_FindInTree(root, "LSMenu"));
        // Without a menu the index becomes -1, which the range check below rejects before anything
        // changes.
        const int32_t index = menu ? menu->AbsoluteSelection(0) : -1;
        if (!languages || index < 0 || index >= languageCount)
            return;
        RyLangSetCurrent(languages[index]);
        PlayEngine::ClearDisplay(-1);
        if (GameGUIThing* gui = GameGUIThing::Instance(); gui && project)
            gui->RemoveUser(static_cast<PageCollection*>(project), 1, true);
        // Clearing project keeps a second choice from removing the user again.
        project = nullptr;
        GUIEventFunctions_Remove("OnGUIEventGetLangMenuCount");
        GUIEventFunctions_Remove("OnGUIEventGetLangMenuEntry");
        // Dispatch comes last, so listeners already see the new language, a null project and no
        // menu callbacks.
        ThingEventData none;
        if (gGameFramework)
            FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventLanguageChosen, &none);
    }
}
