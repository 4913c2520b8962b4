#pragma once

#include "platform/media/ui/CControl.h"

typedef struct _cairo cairo_t;

// A user pane whose drawing and clicks are virtual operations. The toolkit
// draws it through cairo; the part drawn is always the whole pane.
class CUserPane : public CControl {
public:
    CUserPane(WindowRef window, const CRect& bounds, UInt32 features = 0);
    explicit CUserPane(ControlRef control);

    virtual void Draw(SInt16 part);
    virtual SInt16 HitTest(Point where);
    virtual SInt16 Track(Point start);
    virtual SInt16 KeyDown(SInt16 keyCode, SInt16 charCode, UInt32 modifiers);

    // The drawing of the pane's content into a cairo context in pane
    // coordinates; the default calls Draw.
    virtual void DrawContent(cairo_t* context);

    OSStatus HandleControlDraw(CCarbonEvent& event) override;
    OSStatus HandleControlTrack(CCarbonEvent& event) override;
    // Keys while the pane has the focus (features kControlSupportsFocus).
    OSStatus HandleRawKeyDown(CCarbonEvent& event) override;

protected:
    // The context of the drawing in progress, or none.
    cairo_t* GetDrawingContext() const { return fContext; }

private:
    void Setup();
    cairo_t* fContext = nullptr;
};
