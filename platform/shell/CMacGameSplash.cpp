// The splash picture shown while the game starts.
#include "platform/shell/CMacGame.h"
#include "platform/shell/CSplashWindow.h"

#include "host/ui/Toolkit.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/display/DisplayManager.h"

#include <memory>

// The splash is optional: on each failure the method returns with fSplashWindow still null and
// start-up carries on. A second call while a window exists does nothing.
void CMacGame::ShowSplash()
{
    if (GetIntProperty(FourCharCodeOf("spls")) == 0 || fSplashWindow != nullptr)
        return;
    CDebugLog* log = CDebugLog::GetInstance();
    const char* path = GetStringProperty(FourCharCodeOf("splp"));
    const CFile file = CMacFilePath(CString(path ? path : ""), 1).ToFile();
    auto picture = std::make_unique<CImage>(0, 0, 32, 1);
    // The picture is loaded before the toolkit is started, so a missing, unreadable or empty
    // picture costs no window set-up.
    if (picture->ImportFromFile(UTF8FromString(file.GetPath(kCFURLPOSIXPathStyle)), true, 0, 0, false, 0, 32) !=
            noErr ||
        picture->GetWidth() <= 0 || picture->GetHeight() <= 0) {
        log->Log("CMacGame", kLogWarning, "no splash: the picture \"%s\" does not load", path ? path : "");
        return;
    }
    if (!host::ui::InitToolkit()) {
        log->Log("CMacGame", kLogWarning, "no splash: there is no display for windows");
        return;
    }

    // Centred on the game's display.
    CDisplayRef display = GetCurrentDisplay();
    if (!display.IsValid())
        display = CDisplayRef::MainDisplay();
    const Rect screen = display.GetRect();
    const int width = picture->GetWidth(), height = picture->GetHeight();
    // A 400 pixel wide picture on a screen from 0 to 1024 starts at (1024 - 400) / 2 = 312. Adding
    // screen.left keeps this right on a second display.
    const SInt16 left = SInt16(screen.left + (screen.right - screen.left - width) / 2);
    const SInt16 top = SInt16(screen.top + (screen.bottom - screen.top - height) / 2);

    // After release() the unique_ptr no longer frees the image; the window has been handed it.
    auto* window = new CSplashWindow(picture.release(), left, top);
    if (window->GetWindowRef() == nullptr || window->GetImagePane() == nullptr) {
        delete window;
        return;
    }
    fSplashWindow = window;
    // Made transparent before it is shown, so the window does not flash up at full strength ahead
    // of the fade.
    host::ui::SetWindowAlpha(window->GetWindowRef(), 0.0f);
    window->Show(true);
    window->GetImagePane()->Invalidate(true, true);
    host::ui::PumpToolkit();
    FadeWindowAlpha(window->GetWindowRef(), 0.5, 0.0f, 1.0f);
}

void CMacGame::CloseSplash()
{
    delete fSplashWindow;
    fSplashWindow = nullptr;
}
