#pragma once

#include "host/events/EventLoop.h"
#include "host/menus/Menus.h"
#include "host/qd/CGGeometry.h"

#include <cstddef>
#include <cstdint>

// Event objects with typed parameters, event targets with handler chains,
// and the event queue, over the application's event loop.
//
// An event is reference counted. Its parameters are (name, type, bytes);
// reading one needs the stored type and, with a buffer, the stored size.
// A target (the application, a window, a control, an HIObject) asks its
// handlers newest first; CallNextEventHandler moves down the chain and past
// its end to the target's own standard handling, then to its parent target.
// The application target's standard handling is the loop's handlers
// (InstallEventHandler by type), so an event sent to the application reaches
// them as well.

struct OpaqueControlRef;
typedef OpaqueControlRef* ControlRef;
typedef struct OpaqueWindowPtr* WindowRef;
struct OpaqueHIObjectRef;
typedef OpaqueHIObjectRef* HIObjectRef;
typedef struct CGContext* CGContextRef;

typedef CGPoint HIPoint;
typedef CGSize HISize;
typedef CGRect HIRect;

// The command of a menu item or a control. The menu reference is
// pointer-sized; code uses sizeof(HICommand).
constexpr UInt32 kHICommandFromMenu = 1;
struct HICommand {
    UInt32 attributes = 0;
    UInt32 commandID = 0;
    struct {
        host::menus::MenuRef menuRef = nullptr;
        UInt16 menuItemIndex = 0;
    } menu;
};

namespace host::events {

constexpr OSStatus kEventParameterNotFoundErr = -9870;
constexpr OSStatus kEventInternalErr = -9868;

// Parameter names and types used by the loop's own events.
constexpr OSType kEventParamDirectObject = FourCharCodeOf("----");
constexpr OSType kEventParamPostTarget = FourCharCodeOf("ptrg");
constexpr OSType kEventParamMouseLocation = FourCharCodeOf("mloc");
constexpr OSType kEventParamMouseDelta = FourCharCodeOf("mdta");
constexpr OSType kEventParamMouseButton = FourCharCodeOf("mbtn");
constexpr OSType kEventParamClickCount = FourCharCodeOf("ccnt");
constexpr OSType kEventParamKeyModifiers = FourCharCodeOf("kmod");
constexpr OSType kEventParamKeyCode = FourCharCodeOf("kcod");
constexpr OSType kEventParamKeyMacCharCodes = FourCharCodeOf("kchr");
constexpr OSType kEventParamMouseWheelDelta = FourCharCodeOf("mwdl");
constexpr OSType kEventParamWindowRef = FourCharCodeOf("wind");

constexpr OSType typeHIPoint = FourCharCodeOf("hipt");
constexpr OSType typeHISize = FourCharCodeOf("hisz");
constexpr OSType typeQDRectangle = FourCharCodeOf("qdrt");
constexpr OSType typeSInt32 = FourCharCodeOf("long");
constexpr OSType typeUInt32 = FourCharCodeOf("magn");
constexpr OSType typeBoolean = FourCharCodeOf("bool");
constexpr OSType typeMouseButton = FourCharCodeOf("mbtn");
constexpr OSType typeChar = FourCharCodeOf("TEXT");
constexpr OSType typeUnicodeText = FourCharCodeOf("utxt");
constexpr OSType typeHICommand = FourCharCodeOf("hcmd");
constexpr OSType typeControlRef = FourCharCodeOf("ctrl");
constexpr OSType typeWindowRef = FourCharCodeOf("wind");
constexpr OSType typeEventTargetRef = FourCharCodeOf("etrg");
constexpr OSType typeCGContextRef = FourCharCodeOf("cntx");
constexpr OSType typeControlPartCode = FourCharCodeOf("cprt");
constexpr OSType typeTextRangeArray = FourCharCodeOf("tray");

// Modifier flags of 'kmod'.
constexpr UInt32 cmdKey = 0x0100;
constexpr UInt32 shiftKey = 0x0200;
constexpr UInt32 alphaLock = 0x0400;
constexpr UInt32 optionKey = 0x0800;
constexpr UInt32 controlKey = 0x1000;

// Mouse buttons of 'mbtn'.
constexpr UInt16 kEventMouseButtonPrimary = 1;
constexpr UInt16 kEventMouseButtonSecondary = 2;
constexpr UInt16 kEventMouseButtonTertiary = 3;

// Command kinds ('cmds').
constexpr UInt32 kEventCommandUpdateStatus = 2;


using EventTargetRef = struct OpaqueEventTargetRef*;
using EventHandlerRef = struct OpaqueEventHandlerRef*;
using EventHandlerCallRef = struct OpaqueEventHandlerCallRef*;
using EventQueueRef = struct OpaqueEventQueueRef*;
using EventTargetHandlerProc = OSStatus (*)(EventHandlerCallRef call, EventRef event, void* userData);

enum EventPriority : SInt16 { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

// ---- events

// paramErr for class 0 (no event is made then). The allocator is unused.
OSStatus CreateEvent(const void* allocator, UInt32 eventClass, UInt32 eventKind, double when, UInt32 attributes,
                     EventRef* outEvent);
// A new event of the same class, kind, time and parameters; null for null.
EventRef CopyEvent(EventRef event);
UInt32 GetEventRetainCount(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
double GetEventTime(EventRef event);

// Stores a copy of the bytes, replacing a parameter of the same name.
OSStatus SetEventParameter(EventRef event, OSType name, OSType type, UInt32 size, const void* data);
// The parameter's stored type and size go to outActualType and outActualSize
// (either may be null). With a buffer, its size must equal the stored size;
// on every failure the buffer is zero-filled. Without a buffer only the size
// and type are reported.
OSStatus GetEventParameter(EventRef event, OSType name, OSType desiredType, OSType* outActualType,
                           UInt32 bufferSize, UInt32* outActualSize, void* outData);
bool HasEventParameter(EventRef event, OSType name);
OSStatus RemoveEventParameter(EventRef event, OSType name);

// ---- targets

EventTargetRef GetApplicationEventTarget();
// The object's target, made on first use; null for null. The object's owner
// calls DisposeObjectEventTarget when the object goes away.
EventTargetRef GetWindowEventTarget(WindowRef window);
EventTargetRef GetControlEventTarget(ControlRef control);
EventTargetRef HIObjectGetEventTarget(HIObjectRef object);
void DisposeObjectEventTarget(const void* object);
// Whether the target still exists (post targets are checked on delivery).
bool IsEventTargetValid(EventTargetRef target);
// The object a target was made for; null for the application.
const void* GetEventTargetObject(EventTargetRef target);

// Where an event goes when the whole chain of a target passed it on: first
// the standard handler (called with a call reference whose next step is the
// parent), then the parent target. Either may be null.
void SetEventTargetStandardHandler(EventTargetRef target, EventTargetHandlerProc proc, void* userData);
void SetEventTargetParent(EventTargetRef target, EventTargetRef parent);

OSStatus InstallEventHandler(EventTargetRef target, EventTargetHandlerProc proc, UInt32 count,
                             const EventTypeSpec* types, void* userData, EventHandlerRef* outRef);
OSStatus AddEventTypesToHandler(EventHandlerRef handler, UInt32 count, const EventTypeSpec* types);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, UInt32 count, const EventTypeSpec* types);
OSStatus RemoveEventHandler(EventHandlerRef handler);

// Dispatches at once through the target's chain.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
// From inside a handler: the rest of the chain, then the standard handling.
OSStatus CallNextEventHandler(EventHandlerCallRef call, EventRef event);

// ---- the queue

EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
// Retains the event and queues it for the main thread (any thread); it is
// delivered to its 'ptrg' target when that parameter names a live target,
// else to the application target.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);

// The event a loop event carries; made with the loop event's class and kind
// on first use when it has none. Not retained for the caller.
EventRef GetLoopEventRef(LoopEvent& event);

// Mac key code for an SDL scancode ('kcod'); the default gives the scancode.
using KeyCodeMapper = SInt32 (*)(int scancode);
void SetKeyCodeMapper(KeyCodeMapper mapper);

} // namespace host::events
