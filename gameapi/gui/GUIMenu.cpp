/*
 * Turns a menu's entry instances into rows and moves a selection over them. Build clones the
 * target clip of an entry into entryHolder, and selection, highlight, scrolling and clipping then
 * work on those clones. Events enter through HandleEvent, which sets currentPlayer for the length
 * of the call, and HandleMenuEvent hands them to the movement, choice and update methods.
 * selection holds row positions relative to firstShownEntry, so code that changes either one must
 * keep both in step. The about-to-play event builds the rows that the later events look up.
 */
#include "gameapi/gui/GUIMenu.h"

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/TreeParser.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

void CopyRef(GUIEventFuncRef* to, const GUIEventFuncRef& from)
{
    GUIFixedString_Assign(&to->name, from.name.Text());
    to->function = from.function;
}

} // namespace

void ClipSettings_RegisterProperties(GUIClipSettings* clipping, ISerialiser* s)
{
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Clipping", 1);
    s->Bool("ClipEnabled", &clipping->enabled);
    s->Float("ClipMinY", &clipping->minY);
    s->Float("ClipMaxY", &clipping->maxY);
}

GUIMenu::GUIMenu() : GUIDrawObject("Menu") {}

GUIMenu::GUIMenu(const GUIMenu& other) : GUIDrawObject(CopyShell{}, "Menu")
{
    CopyFrom(other);
}

GUIMenu::~GUIMenu()
{
    GUIString_Free(&scrollClipName);
}

// Copies the settings only. The selection, first shown entry, resolved scrollClip and entryHolder
// are not touched here; the copy gets them from its own Build and its init event.
void GUIMenu::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIMenu&>(source);
    GUIParser::CopyList(&timeEvents, other.timeEvents);
    defaultEntry = other.defaultEntry;
    std::memcpy(entryOffset, other.entryOffset, sizeof entryOffset);
    numEntriesPerLine = other.numEntriesPerLine;
    menuFlags = other.menuFlags;
    radialMenuRadius = other.radialMenuRadius;
    CopyRef(&getDynamicEntryCountFunc, other.getDynamicEntryCountFunc);
    CopyRef(&getDynamicEntryFunc, other.getDynamicEntryFunc);
    visibleBeforeSelection = other.visibleBeforeSelection;
    visibleAfterSelection = other.visibleAfterSelection;
    scrollAfterNumEntries = other.scrollAfterNumEntries;
    GUIString_Copy(&scrollClipName, other.scrollClipName);
    clipping = other.clipping;
}

void GUIMenu::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("Menu Settings", 1);
    s->Int("DefaultEntry", &defaultEntry);
    s->Vector3("EntryOffset", entryOffset);
    s->Int("NumEntriesPerLine", &numEntriesPerLine);
    // Runs after the property is read, so a loaded 0 or negative count becomes 1. The count is
    // used as a divisor when rows are laid out and moved over.
    if (numEntriesPerLine <= 0)
        numEntriesPerLine = 1;
    s->String("ScrollClip", &scrollClipName);
    ISerialiser_BitBool(s, "PlayOnlyWithFocus", &menuFlags, GUIMenuFlags::kPlayOnlyWithFocus);
    ISerialiser_BitBool(s, "AllowMultiPlayerInput", &menuFlags, GUIMenuFlags::kAllowMultiPlayerInput);
    s->Int("ScrollAfterNumEntries", &scrollAfterNumEntries);
    ISerialiser_BitBool(s, "HorizWrapMenu", &menuFlags, GUIMenuFlags::kHorizWrapMenu);
    s->BeginGroup("Radial Menus", 1);
    ISerialiser_BitBool(s, "RadialMenu", &menuFlags, GUIMenuFlags::kRadialMenu);
    s->Float("RadialMenuRadius", &radialMenuRadius);
    s->BeginGroup("Dynamic Menus", 1);
    ISerialiser_BitBool(s, "DynamicMenu", &menuFlags, GUIMenuFlags::kDynamicMenu);
    ISerialiser_BitBool(s, "DynamicMenuLiveUpdate", &menuFlags, GUIMenuFlags::kDynamicMenuLiveUpdate);
    s->Int("NumDynamicEntriesVisibleBeforeSelection", &visibleBeforeSelection);
    s->Int("NumDynamicEntriesVisibleAfterSelection", &visibleAfterSelection);
    GUIEventFuncRef_Register(s, "GetDynamicEntryCountFunc", &getDynamicEntryCountFunc);
    GUIEventFuncRef_Register(s, "GetDynamicEntryFunc", &getDynamicEntryFunc);
    ClipSettings_RegisterProperties(&clipping, s);
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Sounds", 1);
    ISerialiser_BitBool(s, "PlayBackSound", &menuFlags, GUIMenuFlags::kPlayBackSound);
}

void GUIMenu::Bind(ParseNode* node)
{
    GUIDrawObject::Bind(node);
    GUIList_Bind(node, "timeevents", &timeEvents, GUIList_Holds<GUISerialiseEvent>);
}

GUIMenuEntry::GUIMenuEntry()
{
    type = GUITypeTable_Intern("MenuEntry");
}

GUIMenuEntry::GUIMenuEntry(const GUIMenuEntry& other) : GUIInstance(), GUILocalised()
{
    type = GUITypeTable_Intern("MenuEntry");
    CopyFrom(other);
}

GUIMenuEntry::~GUIMenuEntry()
{
    // Setting null gives up the two held bitmaps before the entry goes. The strings and the
    // binding belong to the entry alone and are freed with it.
    SetBitmap(0, nullptr);
    SetBitmap(1, nullptr);
    GUIString_Free(&string);
    GUIString_Free(&nextScreen);
    GUIString_Free(&placeable);
    delete binding;
}

// Steps the bound value for a direction code and reports whether the stored value changed, so that
// the caller refreshes the text only then. Codes 11 and 12 need the up-down flag, 13 and 14 the
// left-right flag; 11 and 14 add the step, 12 and 13 take it off. Other codes, an entry without a
// bound value and an unknown kind give false.
bool GUIMenuEntry::ChangeData(int32_t code)
{
    GUIMenuEntryData* d = binding;
    if (!d || !d->value) return false;
    const bool upDown = code == 11 || code == 12;
    const bool leftRight = code == 13 || code == 14;
    if ((upDown && !(entryFlags & GUIMenuEntryFlags::kUpDownDataChange)) ||
        (leftRight && !(entryFlags & GUIMenuEntryFlags::kLeftRightDataChange)) || (!upDown && !leftRight))
        return false;
    float v;
    if (d->kind == GUIMenuEntryData::kInteger)
        v = float(*static_cast<int32_t*>(d->value));
    else if (d->kind == GUIMenuEntryData::kFloat)
        v = *static_cast<float*>(d->value);
    else
        return false;
    const float before = v;
    const bool wrap = (d->flags & GUIMenuEntryData::kWrap) != 0;
    // A wrap needs a positive span, or the loops below would not end.
    const bool canWrap = wrap && d->max + 1.0f > 0.0f;
    // Without wrap the value stops at max or min. With wrap, min 0, max 3 and step 1, going up
    // from 3 gives 4 and then 0, and going down from 0 gives -1 and then 3.
    if (code == 11 || code == 14) {
        v += d->step;
        if (!wrap) v = std::min(v, d->max);
        else if (canWrap) while (v > d->max) v -= d->max + 1.0f;
    } else {
        v -= d->step;
        if (!wrap) v = std::max(v, d->min);
        else if (canWrap) while (v < d->min) v += d->max + 1.0f;
    }
    if (d->kind == GUIMenuEntryData::kInteger) {
        // The stored integers are compared, not the floats, because truncation can swallow a step:
        // 3 plus 0.5 is stored as 3 again and counts as no change.
        int32_t& stored = *static_cast<int32_t*>(d->value);
        const int32_t old = stored;
        stored = int32_t(v);
        return stored != old;
    }
    *static_cast<float*>(d->value) = v;
    return v != before;
}

void GUIMenuEntry::SetBitmap(int32_t index, GUIBitmap* bitmap)
{
    // The mask keeps the index within the two slots, so index 2 would address slot 0.
    GUIBitmap_Hold(&bitmaps[index & 1], bitmap);
}

void GUIMenuEntry::CopyFrom(const ISerialise& source)
{
    GUIInstance::CopyFrom(source);
    const auto& other = static_cast<const GUIMenuEntry&>(source);
    languageMask = other.languageMask;
    platformMask = other.platformMask;
    GUIParser::CopyList(&timeEvents, other.timeEvents);
    GUIString_Copy(&string, other.string);
    GUIString_Copy(&nextScreen, other.nextScreen);
    playMode = other.playMode;
    std::memcpy(entryOffset, other.entryOffset, sizeof entryOffset);
    entryFlags = other.entryFlags;
    // A copy takes its own binding: both entries delete theirs.
    delete binding;
    binding = other.binding ? other.binding->Clone() : nullptr;
    GUIString_Copy(&placeable, other.placeable);
    SetBitmap(0, other.bitmaps[0]);
    SetBitmap(1, other.bitmaps[1]);
}

void GUIMenuEntry::RegisterProperties(ISerialiser* s)
{
    GUIInstance::RegisterProperties(s);
    s->BeginGroup("Advanced", 0);
    s->String("NextScreen", &nextScreen);
    s->BeginGroup("Basic", 0);
    static const char* const kPlayModes[] = {"PlaySelected", "PingPongSelected", "PingPongSelectedSnapDesel",
                                             "UseLabelMarkers", nullptr};
    s->Enum("PlayMode", &playMode, kPlayModes);
    s->Vector3("EntryOffset", entryOffset);
    ISerialiser_BitBool(s, "LeftRightDataChange", &entryFlags, GUIMenuEntryFlags::kLeftRightDataChange);
    ISerialiser_BitBool(s, "UpDownDataChange", &entryFlags, GUIMenuEntryFlags::kUpDownDataChange);
    ISerialiser_BitBool(s, "Disabled", &entryFlags, GUIMenuEntryFlags::kDisabled);
    GUILocalised::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("DisplayData", 1);
    s->String("String", &string);
    s->String("Placeable", &placeable);
    // Both bitmap lines carry the one property name; each names the next bitmap.
    for (int32_t i = 0; i < 2; ++i) {
        // A bitmap is written and read by name. On loading, the name is looked up in the GUI's
        // bitmap list, so the bitmaps have to be loaded before the menu entries that name them.
        GUIFixedStringN<256> holder;
        GUIFixedString_Assign(&holder, bitmaps[i] ? bitmaps[i]->Name() : "");
        s->FixedString("Bitmap", &holder);
        if (s->IsLoading())
            SetBitmap(i, static_cast<GUIBitmap*>(GUI_Bitmaps().Find(holder.Text())));
    }
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Sounds", 1);
    ISerialiser_BitBool(s, "PlaySelectSound", &entryFlags, GUIMenuEntryFlags::kPlaySelectSound);
}

void GUIMenuEntry::Bind(ParseNode* node)
{
    GUIInstance::Bind(node);
    GUIList_Bind(node, "timeevents", &timeEvents, GUIList_Holds<GUISerialiseEvent>);
}

namespace {

// The one test for what counts as an entry. NumEntries, EntryAt and Build share it, so an instance
// that is not flagged as an entry, or that does not pass, is left out of the numbering in all
// three.
bool IsMenuEntry(const ISerialise* instance)
{
    auto* entry = dynamic_cast<const GUIMenuEntry*>(instance);
    return entry && (entry->entryFlags & GUIMenuEntryFlags::kMenuEntry) && entry->Passes();
}

bool Selectable(const GUIDrawObject* visible)
{
    return visible && (visible->flags & GUIFlags::kShown);
}

constexpr uint32_t kSoundSelect = 1u << 0, kSoundMove = 1u << 2, kSoundBack = 1u << 3;

// The event data comes as a plain void pointer, so it must go back to EventData first; only from
// that type can dynamic_cast tell whether it is a timeline record. Null and other records give
// null.
TimelineEventData* TimelineRecord(void* data)
{
    return data ? dynamic_cast<TimelineEventData*>(static_cast<EventData*>(data)) : nullptr;
}

// The menu's own time events the code triggers (outside any frame).
void FireMenuEvents(GUIMenu* menu, uint32_t code, const GUISerialiseEvent* match = nullptr)
{
    TimelineEvent_FireTriggered(menu, menu->timeEvents, code, match);
}

// The menu's events, then those of the visible entry showing player 0's selection.
void Forward(GUIMenu* menu, uint32_t code)
{
    FireMenuEvents(menu, code);
    if (auto* entry = dynamic_cast<GUIClip*>(menu->VisibleAt(menu->selection[0])))
        TimelineEvent_FireTriggered(entry, entry->timeEvents, code, nullptr);
}

// Takes the player's selected look back; in a multi-player menu only when no
// second active player stands on the same entry.
void DeselectForMove(GUIMenu* menu, int32_t player, int32_t t)
{
    if (!(menu->menuFlags & GUIMenuFlags::kAllowMultiPlayerInput)) {
        menu->SetEntrySelected(false, -1, 0, false);
        return;
    }
    // Counts the active players on the entry being left. An active mover is one of them, so a
    // count of 2 means that somebody else still stands there and the selected look has to stay.
    int32_t on = 0;
    for (int32_t k = 0; k < 4; ++k)
        on += gGUIPlayerActive[k] && menu->AbsoluteSelection(k) == t;
    if (on < 2)
        menu->SetEntrySelected(false, -1, player, false);
}

// A selectable candidate becomes the player's selection.
bool TakeCandidate(GUIMenu* menu, int32_t player, int32_t index)
{
    // The candidate is an absolute index while VisibleAt takes a row position: index 7 with
    // firstShownEntry 5 looks at row 2. A missing or hidden row is refused and the selection stays
    // unchanged.
    if (!Selectable(menu->VisibleAt(index - menu->firstShownEntry)))
        return false;
    menu->SetSelection(player, index, true);
    return true;
}

// The selected look is rebuilt even when no candidate qualified.
bool EndMove(GUIMenu* menu, int32_t player, bool moved)
{
    menu->selectedEntry = menu->VisibleAt(menu->selection[player & 3]);
    menu->SetEntrySelected(true, -1, player, false);
    // The request is added to a shared bit mask, so requests already waiting there are kept.
    PlayEngine::menuSoundRequests |= kSoundMove;
    return moved;
}

// Gives the first event of that name in list order, or null. Callers treat a missing label as
// nothing to jump to.
GUISerialiseEvent* FindTimeEvent(GUIClip* clip, const char* name)
{
    for (ISerialise* e = clip->timeEvents.First(); e; e = ISerialiseList::Next(e))
        if (GUIName_Equals(GUIString_Text(e->name), name))
            return static_cast<GUISerialiseEvent*>(e);
    return nullptr;
}

// Sets the clip to the frame, children following, when it lies in the clip's run.
void JumpTo(GUIClip* clip, float frame)
{
    // A frame outside 0 to stopFrame leaves the clip as it is, so callers that also change
    // stopFrame must mind the order. time is the frame divided by fps: frame 30 at 60 fps becomes
    // 0.5.
    if (frame >= 0.0f && frame <= clip->stopFrame) {
        clip->time = frame / clip->fps;
        clip->SetChildrenFrame(frame);
    }
}

// Starts each "MenuScroll" clip under the menu's children on its part for the
// direction; the menu holds one further input until the scroll ends.
void ScrollStart(GUIMenu* menu, bool up)
{
    for (ISerialise* c = menu->children.First(); c; c = ISerialiseList::Next(c)) {
        auto* clip = dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(dynamic_cast<GUIDrawObject*>(c), "MenuScroll"));
        if (!clip)
            continue;
        clip->HandleEvent(kGUIEventResume, nullptr);
        const float f = clip->CurrentFrame();
        GUISerialiseEvent* start = FindTimeEvent(clip, up ? "menuEntryStartDown" : "menuEntryStartUp");
        GUISerialiseEvent* side = FindTimeEvent(clip, up ? "menuEntryStartDown" : "menuEntryFullUp");
        // Jumps only when the clip stands in the other direction's part; otherwise it plays on.
        // With StartUp at 0, FullUp at 10 and StartDown at 11, a move down at frame 21 finds 10
        // below 21 and jumps to 0, while at frame 5 the clip already plays the right part and is
        // not restarted.
        if (side && (up ? side->frame > f : side->frame < f) && start) {
            JumpTo(clip, start->frame);
            TimelineEvent_Execute(clip, start);
        }
        // Both the current and the pending state are set, so the menu is in the queued state at
        // once and remains so until ScrollEnd makes the pending state enabled again.
        menu->SetInputState(kGUIInputQueued);
        menu->SetPendingInputState(kGUIInputQueued);
    }
}

// Plays each "MenuScrollHoriz" clip under the menu's children from its start
// for the direction; the menu holds one further input until it ends.
void ScrollHorizontal(GUIMenu* menu, bool left)
{
    for (ISerialise* c = menu->children.First(); c; c = ISerialiseList::Next(c)) {
        auto* clip =
            dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(dynamic_cast<GUIDrawObject*>(c), "MenuScrollHoriz"));
        if (!clip)
            continue;
        EventPlayData play(1, -1.0f, -1);
        clip->HandleEvent(kGUIEventPlay, &play);
        // A clip without the label still plays, just without the jump to the part for this
        // direction.
        if (GUISerialiseEvent* start = FindTimeEvent(clip, left ? "menuEntryStartRight" : "menuEntryStartLeft")) {
            JumpTo(clip, start->frame);
            TimelineEvent_Execute(clip, start);
        }
        menu->SetInputState(kGUIInputQueued);
        menu->SetPendingInputState(kGUIInputQueued);
    }
}

// The rows a vertical move may reach: the first absolute index up may take
// (a windowed dynamic menu's window top), and one past the last down may.
int32_t TopLimit(const GUIMenu* menu)
{
    if (!(menu->menuFlags & GUIMenuFlags::kDynamicMenu) || !menu->Windowed())
        return 0;
    // With firstShownEntry 5, row 2 selected and two rows wanted before the selection, the limit
    // is 5. Near the start the result would turn negative and is held at 0.
    return std::max(menu->selection[0] + menu->firstShownEntry - menu->visibleBeforeSelection, 0);
}

int32_t BottomLimit(GUIMenu* menu)
{
    if (!(menu->menuFlags & GUIMenuFlags::kDynamicMenu))
        return menu->VisibleCount();
    if (!menu->Windowed())
        return Menu_GetNumEntries(menu);
    // With firstShownEntry 5, row 2 selected and two rows wanted after the selection, the window
    // ends at 10; a menu of 8 entries lowers that to 8.
    return std::min(menu->firstShownEntry + menu->visibleAfterSelection + 1 + menu->selection[0],
                    Menu_GetNumEntries(menu));
}

} // namespace

int32_t GUIMenu::NumEntries() const
{
    int32_t count = 0;
    for (ISerialise* i = instances.First(); i; i = ISerialiseList::Next(i))
        count += IsMenuEntry(i);
    return count;
}

GUIMenuEntry* GUIMenu::EntryAt(int32_t n) const
{
    if (n < 0)
        return nullptr;
    // n is counted down only for instances that pass the test, because the && leaves the decrement
    // out for the others. n therefore numbers usable entries, not list positions.
    for (ISerialise* i = instances.First(); i; i = ISerialiseList::Next(i))
        if (IsMenuEntry(i) && n-- == 0)
            return static_cast<GUIMenuEntry*>(i);
    return nullptr;
}

// Takes a row position below entryHolder, not an entry number. Children of other kinds count as
// positions too and give null, as does a position past the end.
GUIDrawObject* GUIMenu::VisibleAt(int32_t index) const
{
    if (index < 0)
        return nullptr;
    for (ISerialise* c = entryHolder->children.First(); c; c = ISerialiseList::Next(c))
        if (index-- == 0)
            return dynamic_cast<GUIDrawObject*>(c);
    return nullptr;
}

int32_t GUIMenu::VisibleCount() const
{
    int32_t count = 0;
    for (ISerialise* c = entryHolder->children.First(); c; c = ISerialiseList::Next(c))
        ++count;
    return count;
}

// Player 0 is active from the start. A menu with multi-player input drops events of players whose
// flag is 0, and their selections do not light up a row.
uint8_t gGUIPlayerActive[4] = {1, 0, 0, 0};

int32_t Menu_GetNumEntries(GUIMenu* menu)
{
    if (!menu)
        return 0;
    if (!(menu->menuFlags & GUIMenuFlags::kDynamicMenu))
        return menu->NumEntries();
    // A dynamic menu is counted by callbacks: the function gives the first answer, or 1 stands
    // when there is none, and then the page's handler can overwrite it through the record's
    // pointer. The handler has the last word. The callbacks run on each call, so the count may
    // change between two calls.
    int32_t count =
        menu->getDynamicEntryCountFunc.function ? menu->getDynamicEntryCountFunc.function(menu, 0, nullptr) : 1;
    if (GUIPage* page = GUIObject_FindPage(menu); page && page->handler) {
        EventMenuGetNumEntriesData record(&count);
        page->handler->Handle(menu, kGUIEventMenuEntryCount, &record);
    }
    return count;
}

namespace {

// A model's scene name matches whatever the GUI's case rule.
GUISceneGSC* SceneNamed(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    for (ISerialise* item = GUI_Scenes().assets.First(); item; item = ISerialiseList::Next(item))
        if (RyStrICmp(item->Name(), name) == 0)
            return static_cast<GUISceneGSC*>(item);
    return nullptr;
}

GUIBitmap* BitmapNamed(const char* name)
{
    return name && name[0] ? static_cast<GUIBitmap*>(GUI_Bitmaps().Find(name)) : nullptr;
}

// The copy's "Model" shows the scene and its "Image" and "Image2" panels the
// bitmaps; each child moves its reference from what it held before.
void ShowEntryPictures(GUIDrawObject* copy, GUISceneGSC* scene, GUIBitmap* first, GUIBitmap* second)
{
    if (auto* model = dynamic_cast<GUIModel*>(GUIDrawObject_FindInTree(copy, "Model")))
        GUIModel_HoldScene(model, scene);
    if (auto* image = dynamic_cast<GUIPanel*>(GUIDrawObject_FindInTree(copy, "Image")))
        image->SetBitmap(first);
    if (auto* image = dynamic_cast<GUIPanel*>(GUIDrawObject_FindInTree(copy, "Image2")))
        image->SetBitmap(second);
}

// Whether copying `goal` would copy a menu that copies `goal` again: a menu in
// its tree (or in the tree of any template such a menu uses) whose rows or
// scroll clip are `goal`.
bool CopiesItself(GUIDrawObject* tree, const GUIDrawObject* goal, std::set<const GUIDrawObject*>& seen)
{
    // The set ends the walk on trees that refer to each other and saves walking a shared template
    // twice. A null tree or one already visited adds nothing and gives false.
    if (!tree || !seen.insert(tree).second)
        return false;
    if (auto* menu = dynamic_cast<GUIMenu*>(tree)) {
        // A menu that has not been built yet has a name but no resolved scroll clip, so the name
        // is looked up here as Build would do it.
        GUIDrawObject* scroll = menu->scrollClip;
        if (!scroll && menu->scrollClipName && *GUIString_Text(menu->scrollClipName))
            scroll = PlayEngine::FindInCollections(GUIString_Text(menu->scrollClipName));
        if (scroll == goal || CopiesItself(scroll, goal, seen))
            return true;
        // Instances that Build would skip are skipped here too, since they are not copied into
        // rows.
        for (ISerialise* i = menu->instances.First(); i; i = ISerialiseList::Next(i)) {
            auto* row = IsMenuEntry(i) ? dynamic_cast<GUIDrawObject*>(static_cast<GUIMenuEntry*>(i)->target) : nullptr;
            if (row == goal || CopiesItself(row, goal, seen))
                return true;
        }
    }
    for (ISerialise* c = tree->children.First(); c; c = ISerialiseList::Next(c))
        if (CopiesItself(dynamic_cast<GUIDrawObject*>(c), goal, seen))
            return true;
    return false;
}

// A row template or scroll clip that holds the menu using it would be copied
// without end; it is refused once, with a log line, and the menu goes without.
bool RefuseSelfCopy(const GUIMenu* menu, GUIDrawObject* templ, const char* what)
{
    // Starts the search at the template with the template itself as the goal. The caller then
    // clears its reference, which keeps the next Build from finding and logging it again.
    std::set<const GUIDrawObject*> seen;
    if (!templ || !CopiesItself(templ, templ, seen))
        return false;
    CDebugLog::GetInstance()->Log("GUI", kLogWarning, "menu %s refused its %s %s: it holds the menu",
                                  menu->Name() ? menu->Name() : "", what, templ->Name() ? templ->Name() : "");
    return true;
}

} // namespace

void GUIMenu::FillDynamicEntry(GUIDrawObject* row, int32_t index)
{
    GUIMenuEntryEventData record(index, row);
    // A windowed menu has rows before the first and after the last entry. They are hidden, and
    // neither callback is asked about an index that does not exist.
    if (index < 0 || index >= Menu_GetNumEntries(this)) {
        row->SetVisibilityOverride(0);
        return;
    }
    if (getDynamicEntryFunc.function)
        getDynamicEntryFunc.function(this, 0, &record);
    // The page's handler gets the record after the function has filled it, so it can replace
    // single fields and leave the others.
    if (GUIPage* page = GUIObject_FindPage(this); page && page->handler)
        page->handler->Handle(this, kGUIEventMenuEntryData, &record);
    row->SetVisibilityOverride(1);
    // A record without text leaves the row's text alone. The pictures below are handed over even
    // when the record names none, because the row may have shown another entry before.
    if (record.text)
        GUIText_SetKey(dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(row, "Text")), record.text);
    ShowEntryPictures(row, SceneNamed(record.model), BitmapNamed(record.bitmaps[0]), BitmapNamed(record.bitmaps[1]));
}

void GUIMenu::SetEntrySelected(bool selected, int32_t index, int32_t player, bool immediate)
{
    if (!(menuFlags & GUIMenuFlags::kAllowMultiPlayerInput))
        player = 0;
    // -1 stands for the player's own selected row. In a menu without multi-player input the player
    // has just been forced to 0, so it is then player 0's row.
    if (index == -1)
        index = selection[player & 3];
    GUIDrawObject* visible = VisibleAt(index);
    // The rows of a dynamic menu take their play mode from its first entry, as they have no
    // entries of their own.
    GUIMenuEntry* entry = (menuFlags & GUIMenuFlags::kDynamicMenu) ? EntryAt(0) : EntryAt(index);
    if (!visible || !entry)
        return;
    // Deselecting clears selectedEntry whichever row is meant, so code that moves the look must
    // deselect the old row before it selects the new one. This is set before the clip is searched
    // for, so it also holds for rows without a MenuEntry clip.
    selectedEntry = selected ? visible : nullptr;
    auto* clip = dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(visible, "MenuEntry"));
    if (!clip)
        return;
    auto jump = [clip](float frame) {
        if (frame >= 0.0f && frame <= clip->stopFrame) {
            clip->time = frame / clip->fps;
            clip->SetChildrenFrame(frame);
        }
    };
    switch (entry->playMode) {
    case 0: // plays to its end when selected, back to the start when not
        if (selected && immediate) {
            jump(clip->finishFrame);
        } else if (selected) {
            // Sets only direction and end, not the time, so the clip plays on from where it
            // stands. The deselected branch turns it round and lets it run back to frame 0, which
            // fades a half-finished highlight out without a jump.
            clip->clipFlags |= GUIClipFlags::kForward;
            clip->stopFrame = clip->finishFrame;
        } else {
            clip->clipFlags &= ~GUIClipFlags::kForward;
            clip->stopFrame = 0.0f;
            if (immediate) {
                clip->time = 0.0f;
                clip->SetChildrenFrame(0.0f);
            }
        }
        clip->HandleEvent(kGUIEventResume, nullptr);
        break;
    case 1:
    case 2: // ping-pongs while selected
        if (selected) {
            clip->initialPlayMode = kGUIPlayPingPong;
            clip->clipFlags |= GUIClipFlags::kForward;
            clip->stopFrame = clip->finishFrame;
            clip->HandleEvent(kGUIEventResume, nullptr);
        } else {
            clip->initialPlayMode = kGUIPlayStopAtEnd;
            clip->clipFlags &= ~GUIClipFlags::kForward;
            clip->stopFrame = 0.0f;
            // This is the difference between modes 1 and 2: mode 2 snaps to frame 0 when
            // deselected, while mode 1 runs back to it unless an immediate change was asked for.
            if (entry->playMode == 2 || immediate) {
                clip->time = 0.0f;
                clip->SetChildrenFrame(0.0f);
            }
        }
        break;
    case 3: // jumps to its select or deselect label
        clip->clipFlags |= GUIClipFlags::kKeepTime;
        // JumpTo has the same range test, but it is needed here as well: the label's event must
        // not be executed when the jump would be refused.
        if (GUISerialiseEvent* label = FindTimeEvent(clip, selected ? "SelectStart" : "DeselectStart");
            label && label->frame >= 0.0f && label->frame <= clip->stopFrame) {
            JumpTo(clip, label->frame);
            TimelineEvent_Execute(clip, label);
        }
        clip->HandleEvent(kGUIEventResume, nullptr);
        break;
    default:
        break;
    }
    // Reached for unknown play modes too, but not for a row without a MenuEntry clip, which has
    // already returned above.
    ShowEntryHighlight(visible, selected);
}

void GUIMenu::ShowEntryHighlight(GUIDrawObject* visible, bool selected)
{
    auto* x = dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(visible, "MenuEntryX"));
    if (!x)
        return;
    auto setColour = [x](float r, float g, float b) {
        x->colour[0] = r, x->colour[1] = g, x->colour[2] = b, x->colour[3] = 255.0f;
    };
    if (selected) {
        setColour(255.0f, 255.0f, 255.0f);
        x->initialPlayMode = kGUIPlayPingPong;
        if (x->stopFrame >= 5.0f)
            JumpTo(x, 5.0f);
        x->clipFlags |= GUIClipFlags::kForward;
        x->stopFrame = x->finishFrame;
        x->HandleEvent(kGUIEventResume, nullptr);
        return;
    }
    // The in-game system pages have their own deselected colour.
    const FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (flow && flow->byte1 && flow->currentPage >= 15)
        setColour(192.0f, 186.0f, 154.0f);
    else
        setColour(63.0f, 191.0f, 255.0f);
    x->initialPlayMode = kGUIPlayStopAtEnd;
    if (x->stopFrame >= 0.0f) {
        x->time = 0.0f;
        x->SetChildrenFrame(0.0f);
    }
    x->clipFlags &= ~GUIClipFlags::kForward;
    x->stopFrame = 0.0f;
}

void GUIMenu::Build()
{
    // Deletes the old rows together with the scroll copy. selectedEntry and entryHolder may point
    // into them, so both are reset at once, before anything below can use them.
    children.DeleteAll();
    selectedEntry = nullptr;
    entryHolder = this;
    const bool dynamic = menuFlags & GUIMenuFlags::kDynamicMenu;
    const int32_t count = Menu_GetNumEntries(this);
    // The rows a dynamic menu builds, from the first shown entry before this build.
    int32_t index = 0, end = 0;
    if (dynamic) {
        if (Windowed()) {
            const int32_t at = selection[0] + firstShownEntry;
            // The window is the selected entry with its neighbours on both sides. With the
            // selection at 0 and two rows before and after, index runs from -2 to 2: five rows,
            // the first two of them without an entry and hidden.
            index = at - visibleBeforeSelection;
            end = at + visibleAfterSelection + 1;
        } else {
            end = count;
        }
    }
    if (scrollClipName && *GUIString_Text(scrollClipName) && !scrollClip)
        scrollClip = PlayEngine::FindInCollections(GUIString_Text(scrollClipName));
    if (RefuseSelfCopy(this, scrollClip, "scroll clip")) {
        // The name is cleared along with the pointer; otherwise the next Build would look the clip
        // up and refuse it again.
        scrollClip = nullptr;
        GUIString_Free(&scrollClipName);
    }
    if (auto* clip = dynamic_cast<GUIClip*>(scrollClip)) {
        auto* copy = new GUIClip(*clip);
        // Named after its menu, so each menu's scroll copy is found apart.
        GUIString_Concat(clip->Name(), "_", &copy->name);
        GUIString_Append(&copy->name, Name());
        children.Adopt(copy);
        // Rows hung below the copy's MenuEntry object move with the scroll clip. Without such an
        // object they stay directly below the menu.
        if (auto* holder = GUIDrawObject_FindInTree(copy, "MenuEntry"))
            entryHolder = holder;
    }
    // With startEntry 0 and two rows before the selection this becomes -2, so entry 0 is row 2 and
    // the rows above it exist but stay empty.
    firstShownEntry = dynamic && Windowed() ? startEntry - visibleBeforeSelection : startEntry;
    const int32_t perLine = std::max(numEntriesPerLine, 1);
    // Starts the layout ahead by the default entry's distance. With one entry per line, a y offset
    // of 40 and defaultEntry 2, the rows lie at 80, 40 and 0, so the default entry keeps the
    // position its template gives it.
    float pen[3] = {defaultEntry * entryOffset[0], defaultEntry * entryOffset[1], defaultEntry * entryOffset[2]};
    const bool radial = menuFlags & GUIMenuFlags::kRadialMenu;
    ISerialise* last = nullptr;
    // Runs past the end of the list with i null when a dynamic menu still needs rows; the checks
    // below decide whether it goes on.
    for (ISerialise* i = instances.First();; i = i ? ISerialiseList::Next(i) : nullptr) {
        if (dynamic && index >= end)
            break;
        // A dynamic menu's last entry is the template of every further row.
        if (!i && !(dynamic && last))
            break;
        if (i && !IsMenuEntry(i))
            continue;
        if (i)
            last = i;
        auto* entry = static_cast<GUIMenuEntry*>(i ? i : last);
        if (i && RefuseSelfCopy(this, dynamic_cast<GUIDrawObject*>(entry->target), "row template"))
            entry->target = nullptr;
        auto* target = dynamic_cast<GUIClip*>(entry->target);
        if (!target) {
            // The index must advance even when no row is made: for a dynamic menu without a usable
            // template it is the only thing that brings the loop to its end.
            ++index;
            continue;
        }
        auto* copy = new GUIClip(*target);
        copy->SetVisibilityOverride(index >= 0 && index < count ? 1 : 0);
        float at[3];
        if (radial) {
            // Entry 0 sits at the top and the next ones follow around the circle: with four
            // entries and radius 100, index 0 is at (0, 100) and index 1 at (100, 0).
            const double a = double(index) * 2.0 * 3.14159265358979323846 / double(count);
            at[0] = radialMenuRadius * float(std::sin(a));
            at[1] = radialMenuRadius * float(std::cos(a));
            at[2] = 0.0f;
        } else {
            // The entry's own offset is added to the pen and stays in it, so it shifts the entries
            // that follow as well; the x part lasts until the next line begins.
            for (int32_t k = 0; k < 3; ++k)
                at[k] = pen[k] += entry->entryOffset[k];
        }
        for (int32_t k = 0; k < 3; ++k)
            copy->position[k] += at[k];
        if (!radial) {
            // With three entries per line, indexes 0 and 1 step to the side, and index 2 sends the
            // pen back to x 0 and one line down.
            if ((index + 1) % perLine != 0) {
                pen[0] += entryOffset[0];
            } else {
                pen[0] = 0.0f;
                pen[1] -= entryOffset[1];
            }
        }
        if (dynamic) {
            FillDynamicEntry(copy, index);
        } else {
            if (auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(copy, "Text"))) {
                // The key goes in first and the binding formats its value into the text
                // afterwards, the same order as in ChangeEntryData and ShowBoundValues.
                if (entry->string)
                    GUIText_SetKey(text, GUIString_Text(entry->string));
                if (entry->binding)
                    entry->binding->Format(text);
            }
            // A fixed entry that names no picture keeps what its template shows.
            const char* model = entry->placeable ? GUIString_Text(entry->placeable) : nullptr;
            if ((model && model[0]) || entry->bitmaps[0] || entry->bitmaps[1])
                ShowEntryPictures(copy, SceneNamed(model), entry->bitmaps[0], entry->bitmaps[1]);
        }
        entryHolder->children.Adopt(copy);
        // Rows of a dynamic menu share one entry, so there visibleEntry ends up as the last row
        // built.
        entry->visibleEntry = copy;
        if (auto* disabled = dynamic_cast<GUIClip*>(GUIDrawObject_FindInTree(copy, "MenuDisabled"))) {
            const bool off = entry->entryFlags & GUIMenuEntryFlags::kDisabled;
            if (off)
                disabled->clipFlags |= GUIClipFlags::kForward;
            else
                disabled->clipFlags &= ~GUIClipFlags::kForward;
            // The MenuDisabled clip runs to its end for a disabled entry and back to frame 0 for
            // an enabled one, so one clip shows both states.
            disabled->stopFrame = off ? disabled->finishFrame : 0.0f;
            disabled->HandleEvent(kGUIEventResume, nullptr);
        }
        // The row gets its own copies of the entry's events, because Forward fires the events of
        // the visible row and not those of the entry.
        for (ISerialise* e = entry->timeEvents.First(); e; e = ISerialiseList::Next(e))
            if (ISerialise* event = GUIParser::Copy(e))
                copy->timeEvents.Adopt(event);
        ++index;
    }
    if (clipping.enabled) {
        for (ISerialise* c = entryHolder->children.First(); c; c = ISerialiseList::Next(c)) {
            auto* object = dynamic_cast<GUIDrawObject*>(c);
            if (!object)
                continue;
            const float d = -entryHolder->position[1] - object->position[1];
            // The limits are counted in rows. With minY 0, maxY 3, an offset of 40 and the holder
            // at 0, a row at -80 gives d 80, within 0 to 120, and is shown; one at -160 is hidden.
            // The small margin keeps rounding from dropping a row that lies exactly on a limit.
            const bool inside = d >= clipping.minY * entryOffset[1] - 0.0005f &&
                                d <= clipping.maxY * entryOffset[1] + 0.0005f;
            object->SetVisibilityOverride(inside ? 1 : 0);
        }
    }
}

void GUIMenu::SetSelection(int32_t player, int32_t index, bool absolute)
{
    player &= 3;
    // Stored as a row position: absolute index 7 with firstShownEntry 5 becomes 2. firstShownEntry
    // therefore has to be up to date before an absolute index is passed in.
    selection[player] = index - (absolute ? firstShownEntry : 0);
    const int32_t p = currentPlayer & 3;
    selection[p] = std::max(selection[p], 0);
    const int32_t count = Menu_GetNumEntries(this);
    selection[p] = std::min(selection[p], Windowed() ? std::max(visibleBeforeSelection, count) : count);
}

bool GUIMenu::MoveVertical(uint32_t code)
{
    const int32_t p = currentPlayer & 3;
    const int32_t t = AbsoluteSelection(p);
    const int32_t perLine = std::max(numEntriesPerLine, 1);
    const bool up = code == kGUIEventInputFirst;
    const bool radial = menuFlags & GUIMenuFlags::kRadialMenu;
    // The value change and the events come before the tests below, so they also happen on an edge
    // row where the selection cannot move.
    ChangeEntryData(code);
    Forward(this, code);
    // The events just fired may have given the focus to something else; this menu then leaves its
    // selection alone.
    if (PlayEngine::CurrentFocus() != this)
        return false;
    // The top and bottom rows never wrap.
    if (!radial && (up ? t < TopLimit(this) + perLine : t >= BottomLimit(this) - perLine))
        return false;
    // A queued state still lets a vertical move through; MoveHorizontal asks for the enabled
    // state.
    if (InputState() == kGUIInputDisabled)
        return false;
    // Must come before the selection changes, because the row to deselect is found through the
    // current selection.
    DeselectForMove(this, p, t);
    // Going up is judged by the entry being left and going down, further below, by the entry
    // reached. With scrollAfterNumEntries 3, the step from 2 to 3 scrolls and the step from 3 to 2
    // scrolls back.
    if (up && t >= scrollAfterNumEntries)
        ScrollStart(this, true);
    bool moved = false;
    if (radial) {
        moved = MoveRadial(p, up ? 2 : 3);
    } else {
        const bool windowed = (menuFlags & GUIMenuFlags::kDynamicMenu) && Windowed();
        const int32_t step = up ? -perLine : perLine;
        const int32_t count = Menu_GetNumEntries(this);
        // Steps over hidden rows in the same column until one can be taken. In a windowed menu
        // firstShownEntry moves along, so the candidate keeps its row: index 7 with first entry 5
        // and index 8 with first entry 6 are both row 2.
        for (int32_t u = t + step; !moved && u >= 0 && u < count; u += step) {
            if (windowed)
                firstShownEntry += step;
            moved = TakeCandidate(this, p, u);
        }
    }
    if (!up && AbsoluteSelection(p) >= scrollAfterNumEntries)
        ScrollStart(this, false);
    EndMove(this, p, moved);
    // Runs last, as it needs both the new selection and the moved window to tell whether a row has
    // to change ends.
    ScrollDynamicWindow();
    return moved;
}

bool GUIMenu::MoveHorizontal(uint32_t code)
{
    const bool left = code == kGUIEventInputFirst + 2;
    const bool radial = menuFlags & GUIMenuFlags::kRadialMenu;
    const int32_t p = currentPlayer & 3;
    const int32_t t = AbsoluteSelection(p);
    const int32_t perLine = std::max(numEntriesPerLine, 1);
    const int32_t last = VisibleCount() - 1;
    if (!(menuFlags & GUIMenuFlags::kHorizWrapMenu)) {
        // Unlike in MoveVertical the edge test comes first, so at the edge of a line neither the
        // entry's value nor the events are touched unless HorizWrapMenu is set. With one entry per
        // line, each entry is such an edge.
        if (left ? t % perLine == 0 : ((t + 1) % perLine == 0 || AbsoluteSelection(0) >= last))
            return false;
    }
    ChangeEntryData(code);
    Forward(this, code);
    // A plain single column has nowhere to go sideways, but its value change and events have been
    // dealt with by now.
    if (PlayEngine::CurrentFocus() != this || (perLine < 2 && !radial) || InputState() != kGUIInputEnabled ||
        last < 0)
        return false;
    DeselectForMove(this, p, t);
    ScrollHorizontal(this, left);
    bool moved = false;
    if (radial) {
        moved = MoveRadial(p, left ? 1 : 0);
    } else {
        // Circles within the line until a row can be taken or the start is reached again, which
        // ends the loop when the others are hidden. With three per line and five entries, left
        // from 3 goes to 4, as the line is short, right from 4 goes back to 3, and right from 2
        // goes to 0.
        for (int32_t u = t;;) {
            if (left)
                u = u % perLine == 0 ? std::min(u + perLine - 1, last) : u - 1;
            else if ((u + 1) % perLine != 0)
                u = u >= last ? last / perLine * perLine : u + 1;
            else
                u -= perLine - 1;
            if (u == t || (moved = TakeCandidate(this, p, u)))
                break;
        }
    }
    EndMove(this, p, moved);
    return moved;
}

void GUIMenu::ChangeEntryData(uint32_t code)
{
    GUIMenuEntry* entry = EntryAt(selection[0]);
    // A true result also proves that the entry has a binding, so the code below uses it without a
    // test of its own.
    if (!entry || !entry->ChangeData(int32_t(code)))
        return;
    auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entry->visibleEntry, "Text"));
    if (!text)
        return;
    GUIText_SetKey(text, GUIString_Text(entry->string));
    entry->binding->Format(text);
}

void GUIMenu::ShowBoundValues()
{
    for (ISerialise* i = instances.First(); i; i = ISerialiseList::Next(i)) {
        auto* entry = dynamic_cast<GUIMenuEntry*>(i);
        // Runs on each time event, so values changed outside the menu show up as well; entries
        // without the show-value flag keep their text.
        if (!entry || !entry->binding || !(entry->binding->flags & GUIMenuEntryData::kShowValue))
            continue;
        auto* text = dynamic_cast<GUIText*>(GUIDrawObject_FindInTree(entry->visibleEntry, "Text"));
        if (!text)
            continue;
        GUIText_SetKey(text, GUIString_Text(entry->string));
        entry->binding->Format(text);
    }
}

void GUIMenu::StepSelection(int32_t player, bool forward)
{
    const int32_t n = VisibleCount();
    if (n <= 0)
        return;
    const int32_t s = AbsoluteSelection(player & 3);
    // Wraps at both ends: with four rows, forward from 3 gives 0 and back from 0 gives 3.
    SetSelection(player, forward ? (s + 1 >= n ? 0 : s + 1) : (s - 1 < 0 ? n - 1 : s - 1), true);
}

bool GUIMenu::MoveRadial(int32_t player, int32_t direction)
{
    player &= 3;
    const int32_t from = AbsoluteSelection(player);
    // The starting row is remembered before the selection moves, since the direction test compares
    // the candidate's position with it.
    const GUIDrawObject* e = VisibleAt(selection[player]);
    if (!e)
        return false;
    // A step stands when it went the asked way on screen.
    auto stands = [&] {
        const GUIDrawObject* to = VisibleAt(selection[player]);
        if (!to)
            return false;
        const float dx = to->position[0] - e->position[0];
        const float dy = to->position[1] - e->position[1];
        // Directions are 0 right, 1 left, 2 up and 3 down. The small threshold keeps two rows at
        // nearly the same height or width from counting as a step.
        switch (direction) {
        case 0: return dx > 0.005f;
        case 1: return dx <= -0.005f;
        case 2: return dy > 0.005f;
        case 3: return dy <= -0.005f;
        default: return false;
        }
    };
    // Tries the next entry and then the previous one, and keeps the one lying in the asked
    // direction. From the top of a circle of four, right finds entry 1 at once, while up finds
    // both neighbours lower and ends where it began.
    StepSelection(player, true);
    if (stands())
        return true;
    // The first try has moved the selection, and StepSelection counts from the current one, so the
    // start has to be restored before the other side is tried.
    SetSelection(player, from, true);
    StepSelection(player, false);
    if (stands())
        return true;
    SetSelection(player, from, true);
    return false;
}

void GUIMenu::ScrollDynamicWindow()
{
    if (!(menuFlags & GUIMenuFlags::kDynamicMenu))
        return;
    const int32_t p = currentPlayer & 3;
    const int32_t rows = VisibleCount();
    if (rows <= 0)
        return;
    // True when fewer rows lie below the selection than wanted. With five rows and two wanted, row
    // 3 gives 2 and a row is moved, while row 2 gives 3 and nothing happens.
    if (rows - selection[p] <= visibleAfterSelection) {
        // The top row goes round to the bottom for the next entry.
        auto* row = dynamic_cast<GUIDrawObject*>(entryHolder->children.First());
        if (!row || rows < 2)
            return;
        // The row is unlinked, not deleted, and has to be out of the list first, because AddEntry
        // counts the rows and places the new one after the last.
        entryHolder->children.Unlink(row);
        AddEntry(row);
        FillDynamicEntry(row, rows + firstShownEntry - 1);
        // The other rows have moved up by one position, so the selection follows to stay on the
        // same row; the other branch adds one for the same reason.
        --selection[p];
    } else if (visibleBeforeSelection > selection[p]) {
        // The bottom row goes round to the top for the entry before.
        auto* row = dynamic_cast<GUIDrawObject*>(entryHolder->children.Last());
        auto* first = dynamic_cast<GUIDrawObject*>(entryHolder->children.First());
        if (!row || !first || row == first)
            return;
        entryHolder->children.Unlink(row);
        for (int32_t k = 0; k < 3; ++k)
            row->position[k] = first->position[k];
        const int32_t perLine = std::max(numEntriesPerLine, 1);
        // Mirrors the layout in Build backwards: a step to the side within a line, or one line up.
        // With one entry per line it is a line up each time.
        if ((firstShownEntry + 1) % perLine != 0)
            row->position[0] -= entryOffset[0];
        else
            row->position[1] += entryOffset[1];
        entryHolder->children.AdoptFront(row);
        FillDynamicEntry(row, firstShownEntry);
        ++selection[p];
    }
}

void GUIMenu::StepTowardsTarget()
{
    // -1 means no target. Waiting for the enabled state makes the walk pause while a scroll clip
    // is running.
    if (targetEntry == -1 || InputState() != kGUIInputEnabled)
        return;
    const int32_t perLine = std::max(numEntriesPerLine, 1);
    const int32_t c = AbsoluteSelection(0);
    if (targetEntry != c) {
        // Sends one input event per call, so the way to the target looks and sounds like real
        // input. With three entries per line, going from 1 to 7 means two lines down: first to 4,
        // then to 7. Within the same line the step goes sideways.
        const bool sameRow = targetEntry / perLine == c / perLine;
        const uint32_t up = kGUIEventInputFirst;
        HandleEvent(targetEntry < c ? (sameRow ? up + 2 : up) : (sameRow ? up + 3 : up + 1), nullptr);
    }
    if (targetEntry == AbsoluteSelection(0))
        targetEntry = -1;
}

void GUIMenu::Choose()
{
    GUIMenuEntry* entry = EntryAt(selection[0]);
    if (!entry)
        return;
    if (!(entry->entryFlags & GUIMenuEntryFlags::kDisabled) && entry->nextScreen && *GUIString_Text(entry->nextScreen)) {
        GUIPage* page = GUIObject_FindPage(this);
        // The page being left decides the way: a paused one is resumed and changes the screen
        // itself, otherwise the screen is found by name and shown here.
        if (page && page->playState == kGUIPaused) {
            // The page plays on and shows the next screen when it finishes.
            page->chosenEntry = AbsoluteSelection(currentPlayer & 3);
            GUIString_Copy(&page->nextScreen, entry->nextScreen);
            page->HandleEvent(kGUIEventResume, nullptr);
        } else if (GUIDrawObject* next = PlayEngine::FindInCollections(GUIString_Text(entry->nextScreen))) {
            PlayEngine::SetDisplay(next, true, 2, false);
        }
    }
    // Does not depend on the disabled flag or on a next screen, so a disabled entry with this flag
    // makes the sound too.
    if (entry->entryFlags & GUIMenuEntryFlags::kPlaySelectSound)
        PlayEngine::menuSoundRequests |= kSoundSelect;
}

int32_t GUIMenu::HandleEvent(uint32_t code, void* data)
{
    // currentPlayer is valid only during this call and goes back to 0 on each way out, so code
    // that runs outside it works for player 0. StepTowardsTarget calls back in here from a time
    // event, where the player is 0 already.
    currentPlayer = 0;
    const bool multi = menuFlags & GUIMenuFlags::kAllowMultiPlayerInput;
    if (multi) {
        // Only the ten input codes carry a pad number, and only when they come with data; the mask
        // keeps it within the four players. Other events run as player 0.
        if (code >= kGUIEventInputFirst && code <= kGUIEventInputFirst + 9 && data)
            currentPlayer = static_cast<EventInputData*>(data)->pad & 3;
        if (!gGUIPlayerActive[currentPlayer]) {
            currentPlayer = 0;
            return 0;
        }
    }
    const int32_t result = HandleMenuEvent(code, data);
    currentPlayer = 0;
    return result;
}

int32_t GUIMenu::HandleMenuEvent(uint32_t code, void* data)
{
    // The base class goes first, and a result below 1 from it stops the menu from reacting.
    if (GUIDrawObject::HandleEvent(code, data) < 1)
        return 0;
    const bool multi = menuFlags & GUIMenuFlags::kAllowMultiPlayerInput;
    switch (code) {
    case kGUIEventAboutToPlay:
        Build();
        // The rows are rebuilt either way; the menu's own events fire only when the event comes
        // with data.
        if (data)
            FireMenuEvents(this, code);
        break;
    case kGUIEventInit:
    case kGUIEventReset:
        // Has to be set before the loop, because SetSelection subtracts firstShownEntry from the
        // absolute index.
        firstShownEntry =
            (menuFlags & GUIMenuFlags::kDynamicMenu) && Windowed() ? startEntry - visibleBeforeSelection : startEntry;
        // A startEntry of 0 counts as not set and gives way to defaultEntry, for the four players
        // alike.
        for (int32_t k = 0; k < 4; ++k)
            SetSelection(k, startEntry ? startEntry : defaultEntry, true);
        FireMenuEvents(this, code);
        targetEntry = -1;
        break;
    case kGUIEventPlay:
        if ((menuFlags & GUIMenuFlags::kPlayOnlyWithFocus) && PlayEngine::CurrentFocus() != this)
            break;
        // Goes over the visible rows and sets each to selected or not, so a look left from earlier
        // is cleared. Without multi-player input only player 0's selection counts.
        for (int32_t i = 0, n = VisibleCount(); i < n; ++i) {
            bool on = false;
            for (int32_t k = 0; k < (multi ? 4 : 1); ++k)
                on |= gGUIPlayerActive[k] && selection[k] == i;
            SetEntrySelected(on, i, 0, false);
        }
        FireMenuEvents(this, code);
        break;
    case kGUIEventGainedFocus:
        if (!(menuFlags & GUIMenuFlags::kPlayOnlyWithFocus) || PlayEngine::CurrentFocus() == this)
            for (int32_t k = 0; k < 4; ++k)
                if (gGUIPlayerActive[k])
                    SetEntrySelected(true, -1, k, false);
        FireMenuEvents(this, code);
        break;
    case kGUIEventTime:
        StepTowardsTarget();
        // The rows are brought up to date before the bound values are written, so new texts are
        // not lost to a later refill.
        if ((menuFlags & GUIMenuFlags::kDynamicMenu) && (menuFlags & GUIMenuFlags::kDynamicMenuLiveUpdate))
            UpdateLiveRows();
        ShowBoundValues();
        break;
    case kGUIEventTimelinePause:
        if (auto* record = TimelineRecord(data); record && record->event)
            if (auto* clip = dynamic_cast<GUIClip*>(record->owner))
                return ScrollEnd(clip, record->event);
        break;
    case kGUIEventTimelineLabel:
        if (auto* record = TimelineRecord(data))
            FireMenuEvents(this, code, record->event);
        break;
    case kGUIEventLostFocus:
        if (menuFlags & GUIMenuFlags::kPlayOnlyWithFocus)
            SetEntrySelected(false, -1, 0, false);
        FireMenuEvents(this, code);
        break;
    case kGUIEventInputFirst:
    case kGUIEventInputFirst + 1:
        MoveVertical(code);
        break;
    case kGUIEventInputFirst + 2:
    case kGUIEventInputFirst + 3:
        MoveHorizontal(code);
        break;
    case kGUIEventInputFirst + 4: // select
    case kGUIEventInputFirst + 5: // start
    case kGUIEventInputFirst + 8: // x
    case kGUIEventInputFirst + 9: // y
        Forward(this, code);
        break;
    case kGUIEventInputFirst + 6: // a
        Choose();
        Forward(this, code);
        break;
    case kGUIEventInputFirst + 7: // b
        if (menuFlags & GUIMenuFlags::kPlayBackSound)
            PlayEngine::menuSoundRequests |= kSoundBack;
        Forward(this, code);
        break;
    default:
        break;
    }
    return 1;
}

void GUIMenu_SelectEntry(GUIMenu* menu, int32_t index)
{
    // Changes only the selection and selectedEntry; the rows' highlight clips are not restarted
    // and no sound is requested.
    menu->SetSelection(0, index, true);
    menu->selectedEntry = menu->VisibleAt(menu->AbsoluteSelection(0));
}

int32_t GUIMenu::ScrollEnd(GUIClip* clip, GUISerialiseEvent* event)
{
    const char* name = GUIString_Text(event->name);
    const bool fullUp = GUIName_Equals(name, "menuEntryFullUp");
    if (!(fullUp || GUIName_Equals(name, "menuEntryFullDown")) || !GUIName_Equals(GUIString_Text(clip->name), "MenuScroll"))
        return 1;
    // Lets input in again after ScrollStart had set the queued state.
    SetPendingInputState(kGUIInputEnabled);
    // The part of a frame step that ran past the label is carried over, so the scroll stays
    // smooth: at frame 12, with the label at 10 and the start at 0, the clip continues at 2.
    if (GUISerialiseEvent* start = FindTimeEvent(clip, fullUp ? "menuEntryStartUp" : "menuEntryStartDown"))
        JumpTo(clip, clip->CurrentFrame() - event->frame + start->frame);
    PlayEngine::PauseObject(clip, false, 1, 0.0f);
    // The clip is back near its start frame, so the row just scrolled is kept as one entry offset
    // in its position. The clipping below reads that position and has to come after it.
    clip->position[1] += fullUp ? entryOffset[1] : -entryOffset[1];
    if (clipping.enabled) {
        for (ISerialise* c = entryHolder->children.First(); c; c = ISerialiseList::Next(c)) {
            auto* object = dynamic_cast<GUIDrawObject*>(c);
            if (!object)
                continue;
            // The same test as in Build, but measured from the scroll clip, which is the object
            // that has just moved.
            const float d = -clip->position[1] - object->position[1];
            const bool inside = d >= clipping.minY * entryOffset[1] - 0.0005f &&
                                d <= clipping.maxY * entryOffset[1] + 0.0005f;
            object->SetVisibilityOverride(inside ? 1 : 0);
        }
    }
    return 0;
}

void GUIMenu::AddEntry(GUIDrawObject* row)
{
    const int32_t perLine = std::max(numEntriesPerLine, 1);
    // Counted before the row is linked, so it is the number of rows already standing. With one
    // entry per line the new row goes one offset below the last; in an empty menu it keeps its own
    // position.
    const int32_t rows = VisibleCount();
    if (auto* last = dynamic_cast<GUIDrawObject*>(entryHolder->children.Last())) {
        for (int32_t k = 0; k < 3; ++k)
            row->position[k] = last->position[k];
        if ((rows + 1) % perLine == 0)
            row->position[1] -= entryOffset[1];
        else
            row->position[0] += entryOffset[0];
    }
    entryHolder->children.Adopt(row);
    // The new row may be a clone or a reused row that still looks selected, so it is deselected
    // first. That clears selectedEntry, and the second call restores it with the look of the
    // current selection.
    SetEntrySelected(false, VisibleCount() - 1, 0, false);
    SetEntrySelected(true, -1, 0, false);
}

void GUIMenu::UpdateLiveRows()
{
    // A windowed menu keeps the same number of rows however many entries there are; otherwise
    // there is one row per entry.
    const int32_t n = Windowed() ? visibleBeforeSelection + visibleAfterSelection + 1 : Menu_GetNumEntries(this);
    int32_t b = VisibleCount();
    if (n < b) {
        // The selection leaves the rows that are about to go before they are deleted, so that the
        // old look is taken back while its row still exists.
        if (n <= AbsoluteSelection(0)) {
            SetEntrySelected(false, -1, 0, false);
            SetSelection(0, n - 1, true);
            SetEntrySelected(true, -1, 0, false);
        }
        for (; b > n; --b) {
            ISerialise* tail = entryHolder->children.Last();
            entryHolder->children.Unlink(tail);
            // The row may be the selected one, and the pointer must not outlive it.
            if (tail == selectedEntry)
                selectedEntry = nullptr;
            delete tail;
        }
    } else if (n > b) {
        GUIDrawObject* first = VisibleAt(0);
        GUIMenuEntry* entry = EntryAt(0);
        // An existing row is the preferred pattern; an empty menu falls back to the first entry's
        // target. Without either, no rows are added.
        auto* templ = dynamic_cast<GUIClip*>(first ? first : entry ? entry->target : nullptr);
        for (; templ && b < n; ++b)
            AddEntry(new GUIClip(*templ));
        if (!selectedEntry) {
            SetEntrySelected(false, -1, 0, false);
            SetSelection(0, 0, true);
            SetEntrySelected(true, -1, 0, false);
        }
    }
    // Starts where Build would start the window, so it can be negative near the top;
    // FillDynamicEntry hides the rows whose index is out of range.
    const int32_t from = Windowed() ? selection[0] + firstShownEntry - visibleBeforeSelection : 0;
    int32_t row = 0;
    for (ISerialise* c = entryHolder->children.First(); c; c = ISerialiseList::Next(c), ++row)
        if (auto* object = dynamic_cast<GUIDrawObject*>(c))
            FillDynamicEntry(object, from + row);
}
