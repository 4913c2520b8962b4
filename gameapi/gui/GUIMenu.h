#pragma once

// Menus and their entries as the file reader makes and copies them; building
// the visible entries and the navigation live with the menu layer.

#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIEventData.h"

#include <cstdint>

class GUIBitmap;

namespace GUIMenuFlags {
constexpr uint32_t kDynamicMenu = 1u << 0;
constexpr uint32_t kDynamicMenuLiveUpdate = 1u << 1;
constexpr uint32_t kAllowMultiPlayerInput = 1u << 2;
constexpr uint32_t kRadialMenu = 1u << 3;
constexpr uint32_t kPlayOnlyWithFocus = 1u << 4;
constexpr uint32_t kHorizWrapMenu = 1u << 5;
constexpr uint32_t kPlayBackSound = 1u << 7;
} // namespace GUIMenuFlags

struct GUIClipSettings {
    float minY = 0.0f;
    float maxY = 0.0f;
    uint8_t enabled = 0;
};
void ClipSettings_RegisterProperties(GUIClipSettings* clipping, ISerialiser* serialiser);

class GUIMenu : public GUIDrawObject {
public:
    GUIMenu();
    GUIMenu(const GUIMenu& other);
    ~GUIMenu() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    // "abouttoplay" builds the entries; the four directions move the
    // selection and "select" chooses the current entry.
    int32_t HandleEvent(uint32_t code, void* data) override;
    // The menu's reaction once the player of the event is known.
    int32_t HandleMenuEvent(uint32_t code, void* data);

    // Deletes the previous visible entries and lays out a copy of each
    // menu entry's target in rows and columns, or on a circle.
    void Build();
    // The menu-entry instances that pass the language and platform filter.
    int32_t NumEntries() const;
    // The n-th of those, or null.
    class GUIMenuEntry* EntryAt(int32_t n) const;
    // The index-th visible entry of the holder, or null.
    GUIDrawObject* VisibleAt(int32_t index) const;
    int32_t VisibleCount() const;
    void SetSelection(int32_t player, int32_t index, bool absolute);
    int32_t AbsoluteSelection(int32_t player) const { return selection[player] + firstShownEntry; }
    // Up (11) and down (12) by rows, left (13) and right (14) in the row;
    // true when the selection moved.
    bool MoveVertical(uint32_t code);
    bool MoveHorizontal(uint32_t code);
    // One step of the walk to the target entry.
    void StepTowardsTarget();
    // The player's selection to the next visible entry (after the last: the
    // first) or the previous one (before the first: the last).
    void StepSelection(int32_t player, bool forward);
    // A radial menu's move (0 right, 1 left, 2 up, 3 down): the neighbour on
    // either side that lies that way on screen; true when one did.
    bool MoveRadial(int32_t player, int32_t direction);
    // A windowed dynamic menu recycles its end row to the other end when the
    // selection comes within the window's margin, refilling it.
    void ScrollDynamicWindow();
    // The current entry's bound value steps with the code; when it changed,
    // its row's "Text" shows the entry's text and the value again.
    void ChangeEntryData(uint32_t code);
    // Each bound value whose entry shows it is written into its row's "Text".
    void ShowBoundValues();
    // Shows the current entry's next screen; requests the select sound.
    void Choose();
    bool Windowed() const { return visibleBeforeSelection != -1 && visibleAfterSelection != -1; }
    // Asks the entry function and the page's handler for one row's data and
    // shows it in the row's "Text" child; rows outside the count are hidden.
    void FillDynamicEntry(GUIDrawObject* row, int32_t index);
    // Shows or takes back the selected look of one visible entry (index -1:
    // the player's selection) through its "MenuEntry" clip.
    void SetEntrySelected(bool selected, int32_t index, int32_t player, bool immediate);
    // The "MenuEntryX" highlight of a visible entry, when it has one.
    void ShowEntryHighlight(GUIDrawObject* visible, bool selected);
    // A scroll clip's "menuEntryFullUp"/"menuEntryFullDown": the held input
    // is let through, the clip rests one entry step on; 1 for other events.
    int32_t ScrollEnd(class GUIClip* clip, class GUISerialiseEvent* event);
    // Appends a row one step after the last one and renews the selected look.
    void AddEntry(GUIDrawObject* row);
    // A live dynamic menu's rows follow its entry count, each refilled.
    void UpdateLiveRows();

    ISerialiseList timeEvents{this};
    int32_t defaultEntry = 0;
    float entryOffset[4] = {0.0f, 0.03f, 0.0f, 1.0f};
    int32_t numEntriesPerLine = 1;
    uint32_t menuFlags = GUIMenuFlags::kPlayBackSound;
    float radialMenuRadius = 0.0f;
    int32_t currentPlayer = 0;
    GUIEventFuncRef getDynamicEntryCountFunc;
    GUIEventFuncRef getDynamicEntryFunc;
    int32_t visibleBeforeSelection = -1;
    int32_t visibleAfterSelection = -1;
    int32_t scrollAfterNumEntries = 0;
    int32_t firstShownEntry = 0;
    int32_t startEntry = 0;
    GUIDrawObject* selectedEntry = nullptr;
    GUIString* scrollClipName = nullptr;
    GUIDrawObject* scrollClip = nullptr;
    int32_t targetEntry = -1;
    GUIDrawObject* entryHolder = this;
    GUIClipSettings clipping;
    int32_t selection[4] = {};
};

// The record a dynamic menu's entry function fills for one row.
struct GUIMenuEntryEventData : EventData {
    GUIMenuEntryEventData(int32_t index, GUIDrawObject* object) : EventData(gGUIFrameDelta), index(index), object(object) {}
    EventData* Clone() const override { return new GUIMenuEntryEventData(*this); }
    int32_t index;
    const char* text = nullptr;
    const char* bitmaps[2] = {};
    const char* model = nullptr;
    GUIDrawObject* object;
};
// The codes a page handler sees a dynamic menu's count (with an
// EventMenuGetNumEntriesData it may change) and each row's record with.
constexpr uint32_t kGUIEventMenuEntryCount = 42;
constexpr uint32_t kGUIEventMenuEntryData = 43;
// Which of the four players take part in multi-player menus; player 0 only at start.
extern uint8_t gGUIPlayerActive[4];

// The number of entries: a dynamic menu asks its count function (1 without
// one), then its page's handler; a fixed menu counts its entries; 0 without a menu.
int32_t Menu_GetNumEntries(GUIMenu* menu);

// Makes the entry at the index the menu's selected one.
void GUIMenu_SelectEntry(GUIMenu* menu, int32_t index);

namespace GUIMenuEntryFlags {
constexpr uint32_t kLeftRightDataChange = 1u << 0;
constexpr uint32_t kUpDownDataChange = 1u << 1;
constexpr uint32_t kDisabled = 1u << 2;
constexpr uint32_t kPlaySelectSound = 1u << 3;
constexpr uint32_t kMenuEntry = 1u << 4;
} // namespace GUIMenuEntryFlags

// A value an entry changes with the pad; the menu's owner makes it and the
// entry deletes it. The format operation writes the value into the entry's text.
struct GUIMenuEntryData {
    enum Kind : int32_t { kInteger = 0, kFloat = 1 };
    static constexpr uint32_t kWrap = 1u << 0;
    static constexpr uint32_t kShowValue = 1u << 1;
    virtual ~GUIMenuEntryData() = default;
    virtual void Format(GUIDrawObject* text) { (void)text; }
    virtual GUIMenuEntryData* Clone() const { return new GUIMenuEntryData(*this); }
    int32_t kind = kInteger;
    void* value = nullptr;
    float min = 0.0f, max = 0.0f, step = 1.0f;
    uint32_t flags = 0;
};

class GUIMenuEntry : public GUIInstance, public GUILocalised {
public:
    GUIMenuEntry();
    GUIMenuEntry(const GUIMenuEntry& other);
    ~GUIMenuEntry() override;
    void CopyFrom(const ISerialise& other) override;
    void RegisterProperties(ISerialiser* serialiser) override;
    void Bind(ParseNode* node) override;
    // Holds one use of each bitmap, giving back the old ones'.
    void SetBitmap(int32_t index, GUIBitmap* bitmap);
    // Up (11) and right (14) raise the bound value, down (12) and left (13)
    // lower it, as the entry's flags allow; true when the value changed.
    bool ChangeData(int32_t code);

    ISerialiseList timeEvents{this};
    GUIString* string = nullptr;
    GUIString* nextScreen = nullptr;
    int32_t playMode = 0;
    GUIDrawObject* visibleEntry = nullptr;
    float entryOffset[4] = {};
    GUIMenuEntryData* binding = nullptr; // owned
    uint32_t entryFlags = GUIMenuEntryFlags::kPlaySelectSound | GUIMenuEntryFlags::kMenuEntry;
    GUIString* placeable = nullptr;
    GUIBitmap* bitmaps[2] = {};
};
