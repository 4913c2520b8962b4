/*
 * Makes GUI objects from block keywords and copies existing ones by type name, both through one
 * table. Some keywords hand back a single shared object instead of a new one, so the caller can't
 * assume it owns the result. When reading is over, the parse tree is walked and objects that still
 * have no parent are deleted. Whatever should outlive that step, shared objects included, needs a
 * parent by then.
 */
#include "gameapi/gui/GUIParser.h"

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIDrawObjectClipper.h"
#include "gameapi/gui/GUIFmv.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParticle.h"
#include "gameapi/gui/GUIRenderCallback.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/GUITimelineEvents.h"
#include "ry2api/rycore/rystring.h"

namespace {

template <class T>
ISerialise* Make()
{
    return new T;
}

template <class T>
ISerialise* CopyAs(const ISerialise& other)
{
    // The cast is unchecked: it relies on the object's type name leading to the row of its real
    // class.
    return new T(static_cast<const T&>(other));
}

ISerialise* MakeKeyframe()
{
    return new GUISingleKeyframe(0, 0, 0);
}

ISerialise* MakeDrawInstance()
{
    auto* instance = new GUIDrawInstance;
    // Sets bit 0 on top of what the constructor chose. Copies don't pass through here; they get
    // their flags from the copy constructor.
    instance->instanceFlags |= 1;
    return instance;
}

// The reader's new direction event plays forwards until its lines say otherwise.
ISerialise* MakeSetPlayDirection()
{
    auto* event = new GUITimelineSetPlayDirectionEvent;
    event->bits = 1;
    return event;
}

// The shared objects a block reads into; they belong to the GUI (or, without
// a GUI thing, the block makes no object).
ISerialise* SharedBitmaps()
{
    return &GUI_Bitmaps();
}

ISerialise* SharedFonts()
{
    return &GUI_Fonts();
}

ISerialise* SharedScenes()
{
    return &GUI_Scenes();
}

ISerialise* SharedProjectProperties()
{
    GameGUIThing* gui = GameGUIThing::Instance();
    return gui ? &gui->projectProperties : nullptr;
}

ISerialise* SharedDefaultLight()
{
    GameGUIThing* gui = GameGUIThing::Instance();
    return gui ? &gui->defaultLight : nullptr;
}

// A copy of the default light is a plain light with its values.
ISerialise* CopyLight(const ISerialise& other)
{
    return new GUILight(static_cast<const GUILight&>(other));
}

// Copies of the shared kinds are plain assets; the lists themselves are not copied.
ISerialise* CopyAsset(const ISerialise& other)
{
    // A null result tells the caller there is no copy, which is how the shared lists are turned
    // away.
    const auto* asset = dynamic_cast<const GUIAsset*>(&other);
    if (!asset)
        return nullptr;
    // The copy is built under the source's type name, so it finds the same row if it is copied in
    // turn. Copy has already checked that the type isn't null.
    auto* copy = new GUIAsset(other.type->name.Text());
    copy->CopyFrom(*asset);
    return copy;
}

// One row per block keyword: what the reader makes of it, and how an object of
// that type is copied (null: not at all).
struct ClassRow {
    const char* keyword;
    ISerialise* (*create)();
    ISerialise* (*copy)(const ISerialise&);
};

// Keywords must differ by more than case, since the first match wins. For copying, the keyword
// must also equal the type name the class gives itself, as "panel" does for GUIPanel; otherwise no
// row is found and the copy is null.
const ClassRow kClasses[] = {
    {"KeyframeList", Make<GUISingleKeyframeList>, CopyAs<GUISingleKeyframeList>},
    {"SingleKeyframe", MakeKeyframe, CopyAs<GUISingleKeyframe>},
    {"clip", Make<GUIClip>, CopyAs<GUIClip>},
    {"panel", Make<GUIPanel>, CopyAs<GUIPanel>},
    {"page", Make<GUIPage>, CopyAs<GUIPage>},
    {"text", Make<GUIText>, CopyAs<GUIText>},
    {"collection", Make<PageCollection>, nullptr},
    {"bitmap", SharedBitmaps, CopyAsset},
    {"font", SharedFonts, CopyAsset},
    {"group", Make<GUIGroup>, CopyAs<GUIGroup>},
    {"SceneGSC", SharedScenes, CopyAsset},
    {"3DModel", Make<GUIModel>, CopyAs<GUIModel>},
    {"Camera", Make<GUICamera>, CopyAs<GUICamera>},
    {"ProjectProperties", SharedProjectProperties, nullptr},
    {"Light", Make<GUILight>, CopyLight},
    {"DefaultLight", SharedDefaultLight, CopyLight},
    {"Particle", Make<GUIParticle>, CopyAs<GUIParticle>},
    {"Menu", Make<GUIMenu>, CopyAs<GUIMenu>},
    {"MenuEntry", Make<GUIMenuEntry>, CopyAs<GUIMenuEntry>},
    {"DrawInstance", MakeDrawInstance, CopyAs<GUIDrawInstance>},
    {"Instance", Make<GUIInstance>, CopyAs<GUIInstance>},
    {"Fmv", Make<GUIFmv>, CopyAs<GUIFmv>},
    {"Spline", Make<GUISpline>, CopyAs<GUISpline>},
    {"RenderCallback", Make<GUIRenderCallback>, CopyAs<GUIRenderCallback>},
    {"DrawObjectClipper", Make<GUIDrawObjectClipper>, CopyAs<GUIDrawObjectClipper>},
    {"timelinepause", Make<GUITimelinePauseEvent>, CopyAs<GUITimelinePauseEvent>},
    {"timelinejump", Make<GUITimelineJumpEvent>, CopyAs<GUITimelineJumpEvent>},
    {"timelinelabel", Make<GUITimelineLabelEvent>, CopyAs<GUITimelineLabelEvent>},
    {"timelinegotopage", Make<GUIGoToPageEvent>, CopyAs<GUIGoToPageEvent>},
    {"timesetinputfocus", Make<GUISetInputFocusEvent>, CopyAs<GUISetInputFocusEvent>},
    {"timelineplayclip", Make<GUIPlayClipEvent>, CopyAs<GUIPlayClipEvent>},
    {"timelinesetvisibility", Make<GUISetVisibilityEvent>, CopyAs<GUISetVisibilityEvent>},
    {"timelineresume", Make<GUITimelineResumeEvent>, CopyAs<GUITimelineResumeEvent>},
    {"timelinecallfunction", Make<GUICallFuncEvent>, CopyAs<GUICallFuncEvent>},
    {"timelineplaysound", Make<GUITimelinePlaySoundEvent>, CopyAs<GUITimelinePlaySoundEvent>},
    {"timelinesetplaydir", MakeSetPlayDirection, CopyAs<GUITimelineSetPlayDirectionEvent>},
    {"timelinesetinputstate", Make<GUITimelineSetInputStateEvent>, CopyAs<GUITimelineSetInputStateEvent>},
};

const ClassRow* FindRow(const char* name)
{
    // Case is ignored here whatever gGUINameCaseSensitive says. The name must not be null, and
    // both callers check that first.
    for (const ClassRow& row : kClasses)
        if (RyStrICmp(row.keyword, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

ISerialise* GUIParser_SharedOwner()
{
    struct SharedOwner : ISerialise {
        SharedOwner() : ISerialise("GUI") {}
    };
    // One static object for the whole process, which must not be deleted. An object with this as
    // its parent counts as claimed when the parse tree is cleaned up.
    static SharedOwner owner;
    return &owner;
}

ISerialise* GUIParser::Create(const char* keyword)
{
    const ClassRow* row = keyword ? FindRow(keyword) : nullptr;
    // "PANEL" gives a new GUIPanel on each call, while two "bitmap" blocks get the same shared
    // object. An unknown keyword gives null.
    return row && row->create ? row->create() : nullptr;
}

ISerialise* GUIParser::Copy(const ISerialise* object)
{
    if (!object || !object->type)
        return nullptr;
    // The row is chosen by the object's own type, so a caller holding only a base pointer still
    // gets a copy of the full class.
    const ClassRow* row = FindRow(object->type->name.Text());
    return row && row->copy ? row->copy(*object) : nullptr;
}

void GUIParser::CopyList(ISerialiseList* to, const ISerialiseList& from)
{
    // The target is emptied first, so it must not be the source list. Members without a copy
    // function are left out: three members, one of them a collection, give a list of two.
    to->DeleteAll();
    for (ISerialise* member = from.First(); member; member = ISerialiseList::Next(member))
        if (ISerialise* copy = Copy(member))
            to->Adopt(copy);
}

ISerialise* GUIParser::CreateObject(const GUIFixedString* keyword, const ISerialise* copy)
{
    // A keyword takes precedence over the object to copy. If it is unknown the result is null,
    // without falling back to the copy.
    return keyword ? Create(keyword->Text()) : Copy(copy);
}

namespace {

// Children first: an owner is always read above what it owns.
void DeleteUnclaimed(ParseNode* node)
{
    for (ParseNode* child = node->children.First(); child; child = CSListHeader<ParseNode>::Next(child))
        DeleteUnclaimed(child);
    // The parent has to be read while the object still exists. Were an owner deleted first, its
    // children, such as a GUI object's keyframe tracks, would go with it, and this test on their
    // nodes would read freed memory. Objects with a parent are left to that parent.
    if (node->object && !node->object->parent) {
        delete node->object;
        node->object = nullptr;
    }
}

} // namespace

void GUIParser::DeleteUnclaimedObjects()
{
    // Call this only once the objects to keep have been adopted; a finished object that is still
    // without a parent would be deleted too.
    DeleteUnclaimed(&root);
}
