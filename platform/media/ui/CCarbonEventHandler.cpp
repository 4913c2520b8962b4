/*
 * Receives events through one static procedure and routes each to the virtual operation for its
 * class and kind. DispatchEvent looks the operation up in a table built from the header's macro
 * list; if it declines, a command status update is tried against GetCommandStatus, and HandleEvent
 * comes last. The list of event types is kept apart from the system's registration, so a handler
 * can be prepared before installation and moved afterwards. A flag on the dispatcher's stack
 * records deletion during a call, and no member may be touched once it is set.
 */
#include "platform/media/ui/CCarbonEventHandler.h"

#include <algorithm>
#include <unordered_map>

namespace ev = host::events;

// Built from the same list as the declarations and default bodies, so one new line there extends
// all three. X(MouseUp, "mous", 2) yields the code of "mous", 2, "MouseUp" and &HandleMouseUp.
// Calling through a pointer to a virtual member reaches the subclass's override.
const CCarbonEventHandler::EventOperation CCarbonEventHandler::kEventOperations[] = {
#define RY_EVENT_OPERATION_ENTRY(name, eventClass, eventKind) \
    {FourCharCodeOf(eventClass), UInt32(eventKind), #name, &CCarbonEventHandler::Handle##name},
    RY_CARBON_EVENT_OPERATIONS(RY_EVENT_OPERATION_ENTRY)
#undef RY_EVENT_OPERATION_ENTRY
};
const size_t CCarbonEventHandler::kEventOperationCount = std::size(CCarbonEventHandler::kEventOperations);

namespace {

// The class fills the upper 32 bits and the kind the lower, so different pairs never share a key:
// class 1, kind 2 gives 0x0000000100000002.
UInt64 TypeKey(UInt32 eventClass, UInt32 eventKind)
{
    return UInt64(eventClass) << 32 | eventKind;
}

using Operation = OSStatus (CCarbonEventHandler::*)(CCarbonEvent&);

Operation FindOperation(UInt32 eventClass, UInt32 eventKind)
{
    // Filled once, at the first lookup. If a pair were listed twice, emplace would keep the
    // earlier entry.
    static const std::unordered_map<UInt64, Operation> table = [] {
        std::unordered_map<UInt64, Operation> t;
        for (size_t i = 0; i < CCarbonEventHandler::kEventOperationCount; ++i) {
            const auto& op = CCarbonEventHandler::kEventOperations[i];
            t.emplace(TypeKey(op.eventClass, op.eventKind), op.operation);
        }
        return t;
    }();
    auto it = table.find(TypeKey(eventClass, eventKind));
    return it == table.end() ? nullptr : it->second;
}

// The entry with class 0 ends the table and is not counted: two types and the terminator give 2. A
// null table gives 0.
UInt32 CountOf(const EventTypeSpec* table)
{
    UInt32 n = 0;
    if (table)
        while (table[n].eventClass != 0)
            ++n;
    return n;
}

} // namespace

CCarbonEventHandler::~CCarbonEventHandler()
{
    // Removed so that the system no longer calls a handler that is gone. The flag then tells a
    // DispatchEvent still running on this object, whose local it points to.
    if (fHandlerRef)
        ev::RemoveEventHandler(fHandlerRef);
    if (fDestroyed)
        *fDestroyed = true;
}

int CCarbonEventHandler::GetCommandStatus(const HICommand&)
{
    return 0;
}

OSStatus CCarbonEventHandler::HandleEvent(CCarbonEvent&)
{
    return ev::kEventNotHandledErr;
}

#define RY_DEFINE_EVENT_OPERATION(name, eventClass, eventKind) \
    OSStatus CCarbonEventHandler::Handle##name(CCarbonEvent&) { return ev::kEventNotHandledErr; }
// The default bodies decline, so a subclass overrides just the operations it wants and other
// events move on to HandleEvent.
RY_CARBON_EVENT_OPERATIONS(RY_DEFINE_EVENT_OPERATION)
#undef RY_DEFINE_EVENT_OPERATION

OSStatus CCarbonEventHandler::InstallHandler(EventTargetRef target, const EventTypeSpec* extra)
{
    // The old registration goes first, so if the new one fails the handler ends up not installed
    // at all.
    if (fHandlerRef) {
        ev::RemoveEventHandler(fHandlerRef);
        fHandlerRef = nullptr;
    }
    ev::EventHandlerRef ref = nullptr;
    const OSStatus status =
        ev::InstallEventHandler(target, EventHandlerProc, fEventTypes.Count(), fEventTypes.GetList(), this, &ref);
    if (status != noErr)
        return status;
    fHandlerRef = ref;
    // Has to follow the assignment of fHandlerRef: without it AddEventTypes would put the types on
    // the list but not register them. The status returned is that of the installation alone.
    if (extra)
        AddEventTypes(extra);
    return status;
}

OSStatus CCarbonEventHandler::InstallOnHIObject(HIObjectRef object, const EventTypeSpec* extra)
{
    return InstallHandler(ev::HIObjectGetEventTarget(object), extra);
}

OSStatus CCarbonEventHandler::InstallOnControl(ControlRef control, const EventTypeSpec* extra)
{
    return InstallHandler(ev::GetControlEventTarget(control), extra);
}

OSStatus CCarbonEventHandler::InstallOnWindow(WindowRef window, const EventTypeSpec* extra)
{
    return InstallHandler(ev::GetWindowEventTarget(window), extra);
}

OSStatus CCarbonEventHandler::AddEventTypes(const EventTypeSpec* table)
{
    const UInt32 count = CountOf(table);
    OSStatus status = noErr;
    if (fHandlerRef && count > 0)
        status = ev::AddEventTypesToHandler(fHandlerRef, count, table);
    // The list grows even when the system refuses the types, so the next InstallHandler passes
    // them again.
    fEventTypes.AppendArray(table);
    return status;
}

OSStatus CCarbonEventHandler::AddEventType(UInt32 eventClass, UInt32 eventKind)
{
    // The second entry is the terminator that CountOf looks for.
    const EventTypeSpec table[2] = {{eventClass, eventKind}, {0, 0}};
    if (eventClass == 0) {
        // A class-0 entry would end the table; keep it on the list only.
        fEventTypes.Append(eventClass, eventKind);
        // The count 1 is passed directly, since CountOf would stop at class 0 and give 0.
        return fHandlerRef ? ev::AddEventTypesToHandler(fHandlerRef, 1, table) : noErr;
    }
    return AddEventTypes(table);
}

OSStatus CCarbonEventHandler::RemoveEventType(UInt32 eventClass, UInt32 eventKind)
{
    const EventTypeSpec spec{eventClass, eventKind};
    OSStatus status = noErr;
    if (fHandlerRef)
        status = ev::RemoveEventTypesFromHandler(fHandlerRef, 1, &spec);
    fEventTypes.Remove(spec);
    return status;
}

OSStatus CCarbonEventHandler::RemoveEventTypes(const EventTypeSpec* table)
{
    const UInt32 count = CountOf(table);
    OSStatus status = noErr;
    if (fHandlerRef && count > 0)
        status = ev::RemoveEventTypesFromHandler(fHandlerRef, count, table);
    fEventTypes.RemoveAll(CCarbonEventSpecList(table));
    return status;
}

OSStatus CCarbonEventHandler::CallNextHandler(CCarbonEvent& event)
{
    return ev::CallNextEventHandler(fCallRef, event.GetEventRef());
}

OSStatus CCarbonEventHandler::EventHandlerProc(ev::EventHandlerCallRef call, EventRef event, void* userData)
{
    auto* handler = static_cast<CCarbonEventHandler*>(userData);
    if (!handler)
        return ev::kEventNotHandledErr;
    // The wrapper lives in this static procedure and holds its own retain, so the event stays
    // valid even if the handler deletes itself.
    CCarbonEvent wrapped(event);
    return handler->DispatchEvent(wrapped, call);
}

OSStatus CCarbonEventHandler::DispatchEvent(CCarbonEvent& event, ev::EventHandlerCallRef call)
{
    // Kept on the stack so that it can still be read after the object is deleted. The previous
    // flag and call reference are saved because an operation may cause another event to reach this
    // same handler before it returns.
    bool destroyed = false;
    bool* outerFlag = fDestroyed;
    ev::EventHandlerCallRef outerCall = fCallRef;
    fDestroyed = &destroyed;
    fCallRef = call;

    const UInt32 eventClass = event.GetClass();
    const UInt32 eventKind = event.GetKind();
    OSStatus result = ev::kEventNotHandledErr;
    if (Operation op = FindOperation(eventClass, eventKind))
        result = (this->*op)(event);
    // From here on the object may be gone, so destroyed is tested before each use of a member.
    if (result == ev::kEventNotHandledErr && !destroyed) {
        if (eventClass == FourCharCodeOf("cmds") && eventKind == ev::kEventCommandUpdateStatus)
            result = UpdateMenuCommandStatus(event);
        // Tested again because GetCommandStatus, or a handler of the notification sent from there,
        // may have deleted the object.
        if (result == ev::kEventNotHandledErr && !destroyed)
            result = HandleEvent(event);
    }

    if (!destroyed) {
        // Gives an outer dispatch its own call reference back, so that its CallNextHandler
        // continues the outer event and not the one just finished.
        fDestroyed = outerFlag;
        fCallRef = outerCall;
    } else if (outerFlag) {
        // An outer dispatch on the same object must not touch it either.
        *outerFlag = true;
    }
    return result;
}

OSStatus CCarbonEventHandler::UpdateMenuCommandStatus(CCarbonEvent& event)
{
    const HICommand command = event.GetCommand();
    // The menu reference in the command is meaningful only when the command came from a menu.
    if ((command.attributes & kHICommandFromMenu) == 0)
        return ev::kEventNotHandledErr;
    bool enabled;
    switch (GetCommandStatus(command)) {
    case 1:
        host::menus::EnableMenuCommand(command.menu.menuRef, command.commandID);
        enabled = true;
        break;
    case 2:
        host::menus::DisableMenuCommand(command.menu.menuRef, command.commandID);
        enabled = false;
        break;
    default:
        // Declining here lets DispatchEvent go on to HandleEvent.
        return ev::kEventNotHandledErr;
    }
    // Announces the new state to the application once the menu item has changed. The result of
    // sending is ignored, so the update counts as handled even if nobody listens.
    CCarbonEvent changed(kEventClassFrameworkCommand, kEventCommandStatusChanged);
    changed.SetCommand(ev::kEventParamDirectObject, command);
    changed.SetBoolean(kEventParamCommandEnabled, enabled);
    changed.SendToApplication();
    return noErr;
}
