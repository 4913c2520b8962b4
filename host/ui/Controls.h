#pragma once

#include "host/cf/CFString.h"
#include "host/cf/MacTypes.h"
#include "host/events/CarbonEvents.h"
#include "host/qd/CGGeometry.h"
#include "host/qd/QuickDraw.h"

#include <cstdint>
#include <string>
#include <vector>

// Windows and controls of the toolbox, standing on GTK 3 widgets: every
// window is a GTK window with a fixed container as its content; every control
// is a widget placed at the frame the caller gives, inside a fixed container
// of its parent. A control keeps its 32-bit value, range, title, state, kind,
// data by part and tag and properties by creator and tag; every window and
// control has an event target.
//
// Toolkit signals become Carbon events sent to the control's target:
// value-field, enabled-state, visibility and title changes, hits and
// commands, raw key downs of text fields, draws of user panes, dispose.
// Main thread only.

using host::events::EventTargetRef;

namespace host::ui {

using ControlPartCode = SInt16;

struct ControlKind {
    OSType signature;
    OSType kind;
};

struct ControlID {
    OSType signature;
    SInt32 id;
};

// Event classes and kinds the controls and windows send.
constexpr UInt32 kEventClassControl = FourCharCodeOf("cntl");
constexpr UInt32 kEventClassCommand = FourCharCodeOf("cmds");
constexpr UInt32 kEventClassWindow = FourCharCodeOf("wind");
constexpr UInt32 kEventControlHit = 1;
constexpr UInt32 kEventControlDraw = 4;
constexpr UInt32 kEventControlTrack = 51;
constexpr UInt32 kEventControlDispose = 1001;
constexpr UInt32 kEventControlValueFieldChanged = 151;
constexpr UInt32 kEventControlBoundsChanged = 154;
constexpr UInt32 kEventControlTitleChanged = 158;
constexpr UInt32 kEventControlVisibilityChanged = 157;
constexpr UInt32 kEventControlEnabledStateChanged = 161;
constexpr UInt32 kEventCommandProcess = 1;
constexpr UInt32 kEventWindowBoundsChanged = 27;
constexpr UInt32 kEventWindowClose = 72;
constexpr UInt32 kEventWindowClosed = 73;

constexpr OSType kEventParamControlPart = FourCharCodeOf("cprt");
constexpr OSType kEventParamDirectObject = FourCharCodeOf("----");
constexpr OSType kEventParamCGContextRef = FourCharCodeOf("cntx");
constexpr OSType kEventParamAttributes = FourCharCodeOf("attr");
constexpr OSType kEventParamCurrentBounds = FourCharCodeOf("crct");
constexpr OSType kEventParamPreviousBounds = FourCharCodeOf("prct");
constexpr OSType typeHIRect = FourCharCodeOf("hir ");

constexpr OSType kControlKindSignatureApple = FourCharCodeOf("appl");
constexpr OSType kControlKindSlider = FourCharCodeOf("sldr");
constexpr OSType kControlKindEditText = FourCharCodeOf("etxt");
constexpr OSType kControlKindEditUnicodeText = FourCharCodeOf("eutx");
constexpr OSType kControlKindStaticText = FourCharCodeOf("stxt");
constexpr OSType kControlKindCheckBox = FourCharCodeOf("cbox");
constexpr OSType kControlKindPushButton = FourCharCodeOf("push");
constexpr OSType kControlKindUserPane = FourCharCodeOf("upan");
constexpr OSType kControlKindPopupButton = FourCharCodeOf("popb");
constexpr OSType kControlKindTabs = FourCharCodeOf("tabs");
constexpr OSType kControlKindBevelButton = FourCharCodeOf("bevl");
constexpr OSType kControlKindSeparator = FourCharCodeOf("sepa");
constexpr OSType kControlKindGroupBox = FourCharCodeOf("grpb");
constexpr OSType kControlKindCheckGroupBox = FourCharCodeOf("cgrp");
constexpr OSType kControlKindChasingArrows = FourCharCodeOf("carr");
constexpr OSType kControlKindRoundButton = FourCharCodeOf("rndb");
constexpr OSType kControlKindRoot = FourCharCodeOf("root");

constexpr ControlPartCode kControlEntireControl = 0;
constexpr ControlPartCode kControlNoPart = 0;
constexpr ControlPartCode kControlEditTextPart = 5;
constexpr OSType kControlEditTextCFStringTag = FourCharCodeOf("cfst");
constexpr OSType kControlStaticTextCFStringTag = FourCharCodeOf("cfst");

constexpr OSStatus errUnknownControl = -30584;
constexpr OSStatus errDataNotSupported = -30583;
constexpr OSStatus errDataSizeMismatch = -30597;
constexpr OSStatus controlPropertyNotFoundErr = -5603;
constexpr OSStatus errInvalidWindowRef = -5600;

// Window classes.
constexpr UInt32 kMovableModalWindowClass = 4;
constexpr UInt32 kFloatingWindowClass = 5;
constexpr UInt32 kDocumentWindowClass = 6;
constexpr UInt32 kSheetWindowClass = 11;
// No frame or title bar: splash pictures.
constexpr UInt32 kPlainWindowClass = 13;

constexpr UInt32 kWindowStructureRgn = 32;
constexpr UInt32 kWindowContentRgn = 33;
constexpr UInt32 kWindowOpaqueRgn = 35;

// ---- windows

// Bounds of the content in screen coordinates.
OSStatus CreateNewWindow(UInt32 windowClass, UInt32 attributes, const Rect& contentBounds, WindowRef* outWindow);
void DisposeWindow(WindowRef window);

// Window definitions: a procedure the window asks for its features, regions
// and hit tests. A custom window is a frameless toolkit window whose
// structure region its definition gives.
constexpr SInt16 kWindowMsgHitTest = 1;
constexpr SInt16 kWindowMsgGetFeatures = 7;
constexpr SInt16 kWindowMsgGetRegion = 8;
constexpr SInt32 wNoHit = 0;
constexpr SInt32 wInContent = 1;
struct GetWindowRegionRec {
    ::RgnHandle winRgn;
    UInt32 regionCode;
};
using WindowDefProcPtr = intptr_t (*)(SInt16 variant, WindowRef window, SInt16 message, intptr_t parameter);
constexpr UInt32 kWindowDefProcPtr = 0;
struct WindowDefSpec {
    UInt32 defType;
    WindowDefProcPtr defProc;
};
OSStatus CreateCustomWindow(const WindowDefSpec* spec, UInt32 windowClass, UInt32 attributes,
                            const Rect& contentBounds, WindowRef* outWindow);
// The definition of a custom window; null for the others.
WindowDefProcPtr GetWindowDefProc(WindowRef window);
bool IsValidWindowPtr(WindowRef window);
UInt32 GetWindowClass(WindowRef window);
void ShowWindow(WindowRef window);
// Brings a shown window to the front.
void SelectWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus GetWindowBounds(WindowRef window, UInt32 region, Rect* outBounds);
// Sends kEventWindowBoundsChanged to the window when the bounds changed.
OSStatus SetWindowBounds(WindowRef window, UInt32 region, const Rect& bounds);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
OSStatus SetWindowAlpha(WindowRef window, float alpha);
OSStatus GetWindowAlpha(WindowRef window, float* outAlpha);
// Windows of a class, front (newest) to back.
std::vector<WindowRef> GetWindowsOfClass(UInt32 windowClass);
// The keyboard focus of a window: a control and part.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
// The button that Return presses (null: none) and the one Escape presses.
OSStatus SetWindowDefaultButton(WindowRef window, ControlRef button);
OSStatus SetWindowCancelButton(WindowRef window, ControlRef button);
// Writes the window's content as a PNG file (the window must be shown).
bool SaveWindowScreenshot(WindowRef window, const std::string& path);
// The GTK window (a GtkWidget*), for the toolkit's own calls.
void* GetWindowWidget(WindowRef window);
// Attaches a window to a parent as a modal sheet (null parent detaches).
void SetWindowSheetParent(WindowRef sheet, WindowRef parent);

// ---- controls

// Creates a control of the kind in the window's root control (or in the
// parent given), at bounds relative to that parent. The classID names the
// view class ("com.apple.HISlider" ...).
OSStatus CreateControl(WindowRef window, ControlRef parent, const Rect& bounds, ControlKind kind,
                       const char* classID, CFStringRef title, SInt32 value, SInt32 minimum, SInt32 maximum,
                       ControlRef* outControl);
OSStatus CreateSliderControl(WindowRef window, const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             ControlRef* outControl);
OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect& bounds, CFStringRef text, bool multiline,
                                      ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect& bounds, CFStringRef text, ControlRef* outControl);
OSStatus CreateCheckBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, SInt32 value,
                               ControlRef* outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect& bounds, CFStringRef title, ControlRef* outControl);
OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, ControlRef* outControl);
// Features of user panes: subcontrols, keyboard focus (keys reach the pane's
// target as raw key downs with the pane as direct object), focus on click.
constexpr UInt32 kControlSupportsEmbedding = 1u << 1;
constexpr UInt32 kControlSupportsFocus = 1u << 2;
constexpr UInt32 kControlGetsFocusOnClick = 1u << 8;
OSStatus CreateUserPaneControl(WindowRef window, const Rect& bounds, UInt32 features, ControlRef* outControl);
OSStatus CreatePopupButtonControl(WindowRef window, const Rect& bounds, CFStringRef title, ControlRef* outControl);
// A titled frame around its subcontrols; the check form has a check box as
// its title (value 0 or 1).
OSStatus CreateGroupBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, bool primary,
                               ControlRef* outControl);
OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect& bounds, CFStringRef title, SInt32 value,
                                    bool primary, bool autoToggle, ControlRef* outControl);
// A busy indicator that turns while it is visible.
OSStatus CreateChasingArrowsControl(WindowRef window, const Rect& bounds, ControlRef* outControl);

// What a button shows: text only (0), or an icon (kControlContentIconRef).
// Pointer-sized, as control data carries it.
constexpr SInt16 kControlContentTextOnly = 0;
constexpr SInt16 kControlContentIconRef = 132;
struct ControlButtonContentInfo {
    SInt16 contentType;
    void* iconRef;
};
constexpr SInt16 kControlRoundButtonNormalSize = 0;
constexpr SInt16 kControlRoundButtonLargeSize = 2;
// A round button showing the content (a "?" for text only). Also registered
// as "CreateRoundButtonControl" of "Carbon.framework".
OSStatus CreateRoundButtonControl(WindowRef window, const Rect& bounds, SInt16 size,
                                  const ControlButtonContentInfo* content, ControlRef* outControl);
constexpr UInt16 kControlPushButtonIconOnLeft = 6;
constexpr UInt16 kControlPushButtonIconOnRight = 7;
OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect& bounds, CFStringRef title,
                                         const ControlButtonContentInfo* content, UInt16 alignment,
                                         ControlRef* outControl);

// Tabs: one per title; value is the 1-based selected tab.
OSStatus CreateTabsControl(WindowRef window, const Rect& bounds, const std::vector<std::string>& titles,
                           ControlRef* outControl);

// Sends kEventControlDispose to the control and its subcontrols, deepest
// first, then destroys them.
void DisposeControl(ControlRef control);
bool IsValidControlHandle(ControlRef control);
OSStatus EmbedControl(ControlRef control, ControlRef container);
ControlRef GetControlSuperview(ControlRef control);
UInt16 CountSubControls(ControlRef control);
OSStatus GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub);
WindowRef GetControlOwner(ControlRef control);
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);
// The view class identifier given at creation.
CFStringRef HIObjectCopyClassID(ControlRef control);

SInt32 GetControl32BitValue(ControlRef control);
SInt32 GetControl32BitMinimum(ControlRef control);
SInt32 GetControl32BitMaximum(ControlRef control);
// Values are kept within the range; a change sends kEventControlValueFieldChanged.
void SetControl32BitValue(ControlRef control, SInt32 value);
void SetControl32BitMinimum(ControlRef control, SInt32 value);
void SetControl32BitMaximum(ControlRef control, SInt32 value);

bool IsControlEnabled(ControlRef control);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
bool IsControlVisible(ControlRef control);
OSStatus SetControlVisibility(ControlRef control, bool visible, bool draw);
OSStatus CopyControlTitleAsCFString(ControlRef control, CFStringRef* outTitle);
OSStatus SetControlTitleWithCFString(ControlRef control, CFStringRef title);
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
OSStatus SetControlID(ControlRef control, const ControlID& id);
OSStatus GetControlID(ControlRef control, ControlID* outID);

// Frames are relative to the superview; bounds relative to the window's
// content.
OSStatus HIViewGetFrame(ControlRef control, CGRect* outFrame);
OSStatus HIViewSetFrame(ControlRef control, const CGRect& frame);
void GetControlBounds(ControlRef control, Rect* outBounds);
void SetControlBounds(ControlRef control, const Rect& bounds);

// Control data. For text controls the 'cfst' tag reads a new CFStringRef
// (the caller releases it) and writes the text from one. Other data is kept
// as bytes; a read must ask for the stored size.
OSStatus SetControlData(ControlRef control, ControlPartCode part, OSType tag, size_t size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, OSType tag, size_t bufferSize, void* buffer,
                        size_t* outActualSize);
OSStatus GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, size_t* outSize);

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size, const void* data);
// Reads at most bufferSize bytes; outActualSize (optional) gets the stored size.
OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize,
                            UInt32* outActualSize, void* buffer);
OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, UInt32* outSize);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);

// Key filters of text fields (data 'fltr', part 0): asked for every key that
// no handler of the control took; a blocked key is dropped.
enum ControlKeyFilterResult : SInt16 { kControlKeyFilterBlockKey = 0, kControlKeyFilterPassKey = 1 };
using ControlKeyFilterProcPtr = ControlKeyFilterResult (*)(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                           UInt32* modifiers);
constexpr OSType kControlEditTextKeyFilterTag = FourCharCodeOf("fltr");
// Validation of text fields (data 'vali', part 0): called after the text changed.
using ControlEditTextValidationProcPtr = void (*)(ControlRef control);
constexpr OSType kControlEditTextValidationProcTag = FourCharCodeOf("vali");
// The text of text controls as UTF-8 bytes (data 'text', part 0).
constexpr OSType kControlEditTextTextTag = FourCharCodeOf("text");
// Tab information (data 'tabi', part = tab index): sets a tab's title,
// adding tabs up to the index.
struct ControlTabInfoRecV1 {
    SInt16 version;
    SInt16 iconSuiteID;
    CFStringRef name;
};
constexpr OSType kControlTabInfoTag = FourCharCodeOf("tabi");

// The procedure a slider calls on every change of its value while the user
// drags it. A press on a slider sends kEventControlTrack; its standard
// handling follows the drag until the button is released.
using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode part);
OSStatus SetControlAction(ControlRef control, ControlActionProcPtr action);
ControlActionProcPtr GetControlAction(ControlRef control);
bool IsControlTracking(ControlRef control);
// A button held down by the pointer.
bool IsControlHighlighted(ControlRef control);

// Popup items (the popup's menu, as texts); the text of item index (1-based).
std::string GetPopupItemText(ControlRef popup, UInt16 index);
UInt16 AppendPopupItem(ControlRef popup, const std::string& text);
void RemoveAllPopupItems(ControlRef popup);
UInt16 CountPopupItems(ControlRef popup);

// Asks a user pane to redraw (a kEventControlDraw follows on the next pump).
void HIViewSetNeedsDisplay(ControlRef control, bool needsDisplay);

// The size the toolkit would give the control, at its current origin in
// window coordinates; the text baseline (optional) from its top.
OSStatus GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseline);
// The screen area windows may take (the primary monitor's work area).
OSStatus GetAvailableWindowPositioningBounds(Rect* outBounds);

// Positioning methods: centred, cascaded or in the alert position, on the
// main screen, on the parent window or on the parent's screen (there is one
// screen here, the main one).
constexpr UInt32 kWindowCenterOnMainScreen = 1;
constexpr UInt32 kWindowCenterOnParentWindow = 2;
constexpr UInt32 kWindowCenterOnParentWindowScreen = 3;
constexpr UInt32 kWindowCascadeOnMainScreen = 4;
constexpr UInt32 kWindowCascadeOnParentWindow = 5;
constexpr UInt32 kWindowCascadeOnParentWindowScreen = 6;
constexpr UInt32 kWindowAlertPositionOnMainScreen = 7;
constexpr UInt32 kWindowAlertPositionOnParentWindow = 8;
constexpr UInt32 kWindowAlertPositionOnParentWindowScreen = 9;
// Moves the window (its size kept) by the method; paramErr for another
// method, errInvalidWindowRef without a window, or without the parent a
// parent-window method needs.
OSStatus RepositionWindow(WindowRef window, WindowRef parent, UInt32 method);
// The attribute bits the window was made with, as changed since. The
// toolkit window keeps its own decorations: the bits are kept for callers
// that ask. Bits both set and cleared are a paramErr.
OSStatus ChangeWindowAttributes(WindowRef window, UInt32 setAttributes, UInt32 clearAttributes);
OSStatus GetWindowAttributes(WindowRef window, UInt32* outAttributes);
// The double-click interval in ticks (1/60 s).
UInt32 GetDblTime();

// The control's GTK widget (a GtkWidget*), for tests that drive the toolkit.
void* GetControlWidget(ControlRef control);
// Where a point of the control's frame lies in its window's content.
// A point of the control's bounds (its origin applied) to the window's content.
CGPoint ConvertControlPointToWindow(ControlRef control, CGPoint point);
// The content point shown at the control's top left: subcontrols move by it.
OSStatus HIViewSetBoundsOrigin(ControlRef control, CGPoint origin);
CGPoint HIViewGetBoundsOrigin(ControlRef control);
// Moves the drawn content by (dx, dy); here the control is redrawn.
OSStatus HIViewScrollRect(ControlRef control, const CGRect* rect, CGFloat dx, CGFloat dy);

} // namespace host::ui
