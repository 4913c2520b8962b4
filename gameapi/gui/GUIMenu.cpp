#include "gameapi/gui/GUIMenu.h"

#include "platform/foundation/system/Pending.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "gameapi/gui/TreeParser.h"

#include <algorithm>
#include <cstring>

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
    SetBitmap(0, nullptr);
    SetBitmap(1, nullptr);
    GUIString_Free(&string);
    GUIString_Free(&nextScreen);
    GUIString_Free(&placeable);
    delete binding;
}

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

void GUIMenu_SelectEntry(GUIMenu*, int32_t)
{
    PENDING("GUIMenu_SelectEntry");
}
