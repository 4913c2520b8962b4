/*
 * Opens a plain window just the size of a picture and fills it with an image pane that stretches
 * with the window.
 */
#include "platform/shell/CSplashWindow.h"

namespace {

// A null picture gives an empty rectangle.
CRect ContentFor(const CImage* picture, SInt16 left, SInt16 top)
{
    const int width = picture != nullptr ? picture->GetWidth() : 0;
    const int height = picture != nullptr ? picture->GetHeight() : 0;
    return CRect(left, top, SInt16(left + width), SInt16(top + height));
}

} // namespace

CSplashWindow::CSplashWindow(CImage* picture, SInt16 left, SInt16 top)
    : CMacWindow(host::ui::kPlainWindowClass, 0, ContentFor(picture, left, top))
{
    const CRect content = ContentFor(picture, 0, 0);
    // Without a window no pane can take the picture, so it is deleted here.
    if (GetWindowRef() == nullptr) {
        delete picture;
        return;
    }
    fPane = new CImagePane(GetWindowRef(), content, picture);
    if (fPane->GetControlRef() == nullptr) {
        delete fPane;
        fPane = nullptr;
        return;
    }
    fPane->SetLayout(0, kLayoutStretchHorizontal | kLayoutStretchVertical, CRect(0, 0, 0, 0));
}
