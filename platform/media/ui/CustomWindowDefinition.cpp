/*
 * Answers the toolkit's messages for a window without a frame. The answer goes through the
 * parameter, a pointer whose type depends on the message, or through the return value.
 */
#include "platform/media/ui/CustomWindowDefinition.h"

using namespace host::ui;

intptr_t FramelessWindowDefProc(SInt16, WindowRef window, SInt16 message, intptr_t parameter)
{
    switch (message) {
    case kWindowMsgGetFeatures:
        if (auto* features = reinterpret_cast<UInt32*>(parameter))
            *features = kWindowDefSupportsColorGrafPort | kWindowCanGetWindowRegion | kWindowCanDrawInCurrentPort |
                        kWindowCanSetupProxyDragImage | kWindowIsOpaque;
        return 1;
    case kWindowMsgGetRegion: {
        auto* request = reinterpret_cast<GetWindowRegionRec*>(parameter);
        if (request == nullptr || request->winRgn == nullptr)
            return 0;
        Rect content{0, 0, 0, 0};
        const UInt32 code = request->regionCode;
        // The bounds are asked for just for the three known regions; another code, or a failed
        // call, yields an empty region rather than leaving the caller's old one in place.
        if ((code == kWindowStructureRgn || code == kWindowContentRgn || code == kWindowOpaqueRgn) &&
            GetWindowBounds(window, kWindowContentRgn, &content) == noErr)
            RectRgn(request->winRgn, &content);
        else
            SetEmptyRgn(request->winRgn);
        return 0;
    }
    case kWindowMsgHitTest:
        // With no point outside the content, the window offers no title bar or grow area to drag.
        return wInContent;
    default:
        return 0;
    }
}

const WindowDefSpec* GetCustomWindowDefSpec()
{
    // Built on the first call and kept for the life of the process, so callers may hold the
    // pointer.
    static const WindowDefSpec spec{kWindowDefProcPtr, &FramelessWindowDefProc};
    return &spec;
}
