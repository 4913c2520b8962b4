#include "gameapi/gui/GUIParser.h"

#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIText.h"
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
    return new T(static_cast<const T&>(other));
}

ISerialise* MakeKeyframe()
{
    return new GUISingleKeyframe(0, 0, 0);
}

ISerialise* MakeDrawInstance()
{
    auto* instance = new GUIDrawInstance;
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

// One row per block keyword: what the reader makes of it, and how an object of
// that type is copied (null: not at all).
struct ClassRow {
    const char* keyword;
    ISerialise* (*create)();
    ISerialise* (*copy)(const ISerialise&);
};

const ClassRow kClasses[] = {
    {"KeyframeList", Make<GUISingleKeyframeList>, CopyAs<GUISingleKeyframeList>},
    {"SingleKeyframe", MakeKeyframe, CopyAs<GUISingleKeyframe>},
    {"collection", Make<PageCollection>, nullptr},
    {"text", Make<GUIText>, CopyAs<GUIText>},
    {"group", Make<GUIGroup>, CopyAs<GUIGroup>},
    {"DrawInstance", MakeDrawInstance, CopyAs<GUIDrawInstance>},
    {"Instance", Make<GUIInstance>, CopyAs<GUIInstance>},
    {"clip", Make<GUIClip>, CopyAs<GUIClip>},
    {"page", Make<GUIPage>, CopyAs<GUIPage>},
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
    for (const ClassRow& row : kClasses)
        if (RyStrICmp(row.keyword, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

ISerialise* GUIParser::Create(const char* keyword)
{
    const ClassRow* row = keyword ? FindRow(keyword) : nullptr;
    return row && row->create ? row->create() : nullptr;
}

ISerialise* GUIParser::Copy(const ISerialise* object)
{
    if (!object || !object->type)
        return nullptr;
    const ClassRow* row = FindRow(object->type->name.Text());
    return row && row->copy ? row->copy(*object) : nullptr;
}

ISerialise* GUIParser::CreateObject(const GUIFixedString* keyword, const ISerialise* copy)
{
    return keyword ? Create(keyword->Text()) : Copy(copy);
}

namespace {

// Children first: an owner is always read above what it owns.
void DeleteUnclaimed(ParseNode* node)
{
    for (ParseNode* child = node->children.First(); child; child = CSListHeader<ParseNode>::Next(child))
        DeleteUnclaimed(child);
    if (node->object && !node->object->parent) {
        delete node->object;
        node->object = nullptr;
    }
}

} // namespace

void GUIParser::DeleteUnclaimedObjects()
{
    DeleteUnclaimed(&root);
}
