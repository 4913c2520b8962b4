#pragma once

#include "host/ui/Icons.h"
#include "platform/media/ui/CUserPane.h"

// A pane that shows one icon.
class CIconPane : public CUserPane {
public:
    // Takes a reference to the icon (none shows an empty pane).
    CIconPane(WindowRef window, const CRect& bounds, host::ui::IconRef icon, SInt16 alignment = host::ui::kAlignNone,
              SInt16 transform = host::ui::kTransformNone);
    ~CIconPane() override;

    void Draw(SInt16 part) override;

private:
    host::ui::IconRef fIcon = nullptr;
    SInt16 fAlignment;
    SInt16 fTransform;
};
