#pragma once

#include "host/ui/Dialogs.h"
#include "platform/media/ui/CRootControl.h"

constexpr OSType kWindowPropertyCreator = FourCharCodeOf("CWin");
constexpr UInt32 kWindowBoundsChangeSizeChanged = 4;

// The framework's window: a toolkit window with a root-control object that
// lays the content out on resize, modal loops and sheets.
class CMacWindow : public CCarbonEventHandler {
public:
    CMacWindow(UInt32 windowClass, UInt32 attributes, const CRect& bounds, UInt16 themeBrush = 0);
    // Adopts an existing window, which the object then disposes of.
    explicit CMacWindow(WindowRef window);
    ~CMacWindow() override;

    OSStatus HandleWindowBoundsChanged(CCarbonEvent& event) override;
    OSStatus HandleWindowSheetOpening(CCarbonEvent& event) override;
    OSStatus HandleWindowSheetClosing(CCarbonEvent& event) override;

    WindowRef GetWindowRef() const { return fWindow; }
    CRootControl* GetRootControl() const { return fRootControl; }

    void Show(bool show);
    OSStatus RunModal();
    OSStatus QuitModal();
    OSStatus SetResizeLimits(const HISize& minimum, const HISize& maximum);
    CRect GetBounds(UInt32 region) const;
    // Moves the window by a positioning method (kWindowCenterOnMainScreen...).
    OSStatus Reposition(WindowRef parent, UInt32 method);
    OSStatus ChangeAttributes(UInt32 setAttributes, UInt32 clearAttributes);
    OSStatus SetTitle(const CString& title);
    OSStatus SetProperty(OSType tag, UInt32 value);
    UInt32 GetProperty(OSType tag) const;

    OSStatus ShowSheet(CMacWindow* sheet);
    OSStatus HideSheet();
    CMacWindow* GetSheet() const { return fSheet; }
    bool IsSheetOpening() const { return fSheetOpening; }
    // Empty button texts give the standard default and no cancel or other
    // button; the button pressed reaches the target (default: this window)
    // as a command.
    OSStatus ShowStandardSheet(UInt16 alertType, const CString& error, const CString& explanation,
                               const CString& defaultText, const CString& cancelText, const CString& otherText,
                               EventTargetRef target);
    // Content bounds (region 33) are widened by the window's frame; any other
    // region's bounds are structure bounds. There is no transition effect
    // here: the window takes the bounds at once.
    OSStatus SetBoundsAnimated(const CRect& bounds, UInt32 region, UInt32 transitionEffect);

private:
    void Adopt(WindowRef window, UInt16 themeBrush);

    WindowRef fWindow = nullptr;
    CRootControl* fRootControl = nullptr;
    CMacWindow* fSheet = nullptr;
    bool fSheetOpening = false;
};

// Sets the window's alpha to from, then in twenty steps 50 ms x duration
// apart toward to, and to itself at 0.95 x duration; blocks until then.
void FadeWindowAlpha(WindowRef window, double duration, float from, float to);
inline void FadeWindow(WindowRef window, double duration, float from, float to)
{
    FadeWindowAlpha(window, duration, from, to);
}
