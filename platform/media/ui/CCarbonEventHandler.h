#pragma once

#include "platform/media/ui/CCarbonEvent.h"
#include "platform/media/ui/CCarbonEventSpecList.h"

#include <cstddef>

// The event operations of CCarbonEventHandler in their virtual order, each
// with the event class and kind it answers: X(Name, "clas", kind) declares
// HandleName.
#define RY_CARBON_EVENT_OPERATIONS(X) \
    X(MouseUp, "mous", 2) \
    X(MouseDown, "mous", 1) \
    X(MouseMoved, "mous", 5) \
    X(MouseDragged, "mous", 6) \
    X(MouseWheelMoved, "mous", 10) \
    X(RawKeyDown, "keyb", 1) \
    X(RawKeyRepeat, "keyb", 2) \
    X(RawKeyUp, "keyb", 3) \
    X(RawKeyModifiersChanged, "keyb", 4) \
    X(HotKeyPressed, "keyb", 5) \
    X(HotKeyReleased, "keyb", 6) \
    X(TextInputUpdateActiveInputArea, "text", 1) \
    X(TextInputUnicodeForKeyEvent, "text", 2) \
    X(TextInputOffsetToPos, "text", 3) \
    X(TextInputPosToOffset, "text", 4) \
    X(TextInputShowHideBottomWindow, "text", 5) \
    X(TextInputGetSelectedText, "text", 6) \
    X(TextInputUnicodeText, "text", 7) \
    X(TextInputFilterText, "text", 14) \
    X(AppActivated, "appl", 1) \
    X(AppDeactivated, "appl", 2) \
    X(WindowActivated, "wind", 5) \
    X(WindowDeactivated, "wind", 6) \
    X(WindowBoundsChanging, "wind", 26) \
    X(WindowBoundsChanged, "wind", 27) \
    X(WindowClose, "wind", 72) \
    X(WindowClosed, "wind", 73) \
    X(WindowZoomed, "wind", 76) \
    X(WindowContextualMenuSelect, "wind", 78) \
    X(WindowGetIdealSize, "wind", 80) \
    X(WindowGetMinimumSize, "wind", 81) \
    X(WindowGetMaximumSize, "wind", 82) \
    X(WindowHandleContentClick, "wind", 85) \
    X(WindowDrawContent, "wind", 2) \
    X(WindowTransitionStarted, "wind", 88) \
    X(WindowTransitionCompleted, "wind", 89) \
    X(WindowSheetOpening, "wind", 90) \
    X(WindowSheetClosing, "wind", 92) \
    X(ControlInitialize, "cntl", 1000) \
    X(ControlDispose, "cntl", 1001) \
    X(ControlGetOptimalBounds, "cntl", 1003) \
    X(ControlHit, "cntl", 1) \
    X(ControlSimulateHit, "cntl", 2) \
    X(ControlHitTest, "cntl", 3) \
    X(ControlDraw, "cntl", 4) \
    X(ControlApplyBackground, "cntl", 5) \
    X(ControlApplyTextColor, "cntl", 6) \
    X(ControlSetFocusPart, "cntl", 7) \
    X(ControlGetFocusPart, "cntl", 8) \
    X(ControlActivate, "cntl", 9) \
    X(ControlDeactivate, "cntl", 10) \
    X(ControlSetCursor, "cntl", 11) \
    X(ControlContextualMenuClick, "cntl", 12) \
    X(ControlClick, "cntl", 13) \
    X(ControlTrack, "cntl", 51) \
    X(ControlGetScrollToHereStartPoint, "cntl", 52) \
    X(ControlGetIndicatorDragConstraint, "cntl", 53) \
    X(ControlIndicatorMoved, "cntl", 54) \
    X(ControlGhostingFinished, "cntl", 55) \
    X(ControlGetActionProcPart, "cntl", 56) \
    X(ControlGetPartRegion, "cntl", 101) \
    X(ControlGetPartBounds, "cntl", 102) \
    X(ControlSetData, "cntl", 103) \
    X(ControlGetData, "cntl", 104) \
    X(ControlGetSizeConstraints, "cntl", 105) \
    X(ControlGetFrameMetrics, "cntl", 106) \
    X(ControlValueFieldChanged, "cntl", 151) \
    X(ControlAddedSubControl, "cntl", 152) \
    X(ControlRemovingSubControl, "cntl", 153) \
    X(ControlBoundsChanged, "cntl", 154) \
    X(ControlOwningWindowChanged, "cntl", 159) \
    X(ControlArbitraryMessage, "cntl", 201) \
    X(CommandProcess, "cmds", 1) \
    X(CommandUpdateStatus, "cmds", 2) \
    X(VolumeMounted, "vol ", 1) \
    X(VolumeUnmounted, "vol ", 2) \
    X(ScrollableGetInfo, "scrl", 1) \
    X(ScrollableScrollTo, "scrl", 10) \
    X(ToolbarGetDefaultIdentifiers, "tbar", 1) \
    X(ToolbarGetAllowedIdentifiers, "tbar", 2) \
    X(ToolbarCreateItemWithIdentifier, "tbar", 3) \
    X(ToolbarCreateItemFromDrag, "tbar", 4) \
    X(ToolbarItemAdded, "tbar", 5) \
    X(ToolbarItemRemoved, "tbar", 6) \
    X(ToolbarDisplayModeChanged, "tbar", 7) \
    X(ToolbarDisplaySizeChanged, "tbar", 8) \
    X(ToolbarLayoutChanged, "tbar", 9) \
    X(ToolbarBeginMultiChange, "tbar", 12) \
    X(ToolbarEndMultiChange, "tbar", 13) \
    X(ToolbarItemImageChanged, "tbit", 1) \
    X(ToolbarItemLabelChanged, "tbit", 2) \
    X(ToolbarItemHelpTextChanged, "tbit", 3) \
    X(ToolbarItemCommandIDChanged, "tbit", 4) \
    X(ToolbarItemGetPersistentData, "tbit", 5) \
    X(ToolbarItemCreateCustomView, "tbit", 6) \
    X(ToolbarItemEnabledStateChanged, "tbit", 7) \
    X(ToolbarItemPerformAction, "tbit", 8) \
    X(ToolbarItemWouldAcceptDrop, "tbit", 10) \
    X(ToolbarItemAcceptDrop, "tbit", 11) \
    X(ToolbarItemSelectedStateChanged, "tbit", 12) \
    X(TextAccepted, "txfd", 1) \
    X(TextShouldChangeInRange, "txfd", 2) \
    X(TextDidChange, "txfd", 3) \
    X(HIObjectConstruct, "hiob", 1) \
    X(HIObjectInitialize, "hiob", 2) \
    X(HIObjectDestruct, "hiob", 3)

// An installable event handler that turns each event it receives into a
// call of one virtual operation. Operations return kEventNotHandledErr to let
// the event go on; a handler may delete itself inside one of them.
class CCarbonEventHandler {
public:
    CCarbonEventHandler() = default;
    CCarbonEventHandler(const CCarbonEventHandler&) = delete;
    CCarbonEventHandler& operator=(const CCarbonEventHandler&) = delete;
    virtual ~CCarbonEventHandler();

    // 1 enables the menu command, 2 disables it, anything else leaves it.
    virtual int GetCommandStatus(const HICommand& command);
    // Every event no operation below answered.
    virtual OSStatus HandleEvent(CCarbonEvent& event);

#define RY_DECLARE_EVENT_OPERATION(name, eventClass, eventKind) virtual OSStatus Handle##name(CCarbonEvent& event);
    RY_CARBON_EVENT_OPERATIONS(RY_DECLARE_EVENT_OPERATION)
#undef RY_DECLARE_EVENT_OPERATION

    // Installs on the target with the types listed so far; the extra types
    // (a table ended by class 0) are added only when installation succeeds.
    // A handler already installed is moved to the new target.
    OSStatus InstallHandler(EventTargetRef target, const EventTypeSpec* extra = nullptr);
    OSStatus InstallOnHIObject(HIObjectRef object, const EventTypeSpec* extra = nullptr);
    OSStatus InstallOnControl(ControlRef control, const EventTypeSpec* extra = nullptr);
    OSStatus InstallOnWindow(WindowRef window, const EventTypeSpec* extra = nullptr);
    bool IsInstalled() const { return fHandlerRef != nullptr; }

    // The system status, or 0 while not installed; the list changes always.
    OSStatus AddEventTypes(const EventTypeSpec* table);
    OSStatus AddEventType(UInt32 eventClass, UInt32 eventKind);
    OSStatus RemoveEventType(UInt32 eventClass, UInt32 eventKind);
    OSStatus RemoveEventTypes(const EventTypeSpec* table);
    const CCarbonEventSpecList& GetEventTypes() const { return fEventTypes; }

    // The next handler of the target for the event being handled; only from
    // inside an event operation (paramErr otherwise).
    OSStatus CallNextHandler(CCarbonEvent& event);

    // The one procedure the system calls; the user data is the handler.
    static OSStatus EventHandlerProc(host::events::EventHandlerCallRef call, EventRef event, void* userData);

    // The operations in virtual order, for lookups by event type.
    struct EventOperation {
        UInt32 eventClass;
        UInt32 eventKind;
        const char* name;
        OSStatus (CCarbonEventHandler::*operation)(CCarbonEvent&);
    };
    static const EventOperation kEventOperations[];
    static const size_t kEventOperationCount;

protected:
    OSStatus DispatchEvent(CCarbonEvent& event, host::events::EventHandlerCallRef call);
    // Answers a menu command's status through GetCommandStatus.
    OSStatus UpdateMenuCommandStatus(CCarbonEvent& event);

private:
    host::events::EventHandlerRef fHandlerRef = nullptr;
    CCarbonEventSpecList fEventTypes;
    bool* fDestroyed = nullptr;
    host::events::EventHandlerCallRef fCallRef = nullptr;
};

// The framework's own events.
constexpr UInt32 kEventClassFrameworkControl = FourCharCodeOf("Tctl");
constexpr UInt32 kEventTextFieldModified = FourCharCodeOf("Ttfm");
constexpr UInt32 kEventTextFieldFinished = FourCharCodeOf("Ttfn");
constexpr UInt32 kEventClassFrameworkCommand = FourCharCodeOf("Tcmd");
constexpr UInt32 kEventCommandStatusChanged = FourCharCodeOf("Tcme");
constexpr OSType kEventParamCommandEnabled = FourCharCodeOf("Tcmf");
