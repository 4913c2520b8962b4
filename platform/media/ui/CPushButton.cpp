/*
 * Wraps a push button that can show a picture over the standard drawing. The constructors finish
 * in Setup, which takes the darken flag and an image name from the control's properties.
 * SetImageFile loads a picture and registers for draw events, and HandleControlDraw then paints
 * it. The image lies over pixels owned by the picture object, so the two are set and dropped
 * together.
 */
#include "platform/media/ui/CPushButton.h"

#include "platform/foundation/files/BundleFiles.h"
#include "platform/media/images/CGDrawing.h"
#include "platform/media/ui/CGImageDrawing.h"

#include <cairo.h>

namespace {

constexpr SInt16 kButtonPart = 10;
constexpr OSType kButtonContentTag = FourCharCodeOf("cont");

} // namespace

CPushButton::CPushButton(WindowRef window, const CRect& bounds, const CString& title)
{
    ControlRef control = nullptr;
    if (host::ui::CreatePushButtonControl(window, bounds, title.GetCFString(), &control) == noErr)
        AttachControl(control);
    // This runs even when creation failed: Setup resets the fields and stops at the null control.
    Setup();
}

CPushButton::CPushButton(WindowRef window, const CRect& bounds, const CString& title,
                         const host::ui::ControlButtonContentInfo& content, UInt16 alignment)
{
    ControlRef control = nullptr;
    if (host::ui::CreatePushButtonWithIconControl(window, bounds, title.GetCFString(), &content, alignment, &control) ==
        noErr) {
        AttachControl(control);
        SetData(kButtonPart, kButtonContentTag, sizeof content, &content);
    }
    Setup();
}

CPushButton::CPushButton(ControlRef control) : CControl(control)
{
    Setup();
}

CPushButton::~CPushButton()
{
    // The handler goes with the object: only the picture is let go.
    if (fImage != nullptr)
        ReleaseCGImage(fImage);
    // Deleting null does nothing, so a button without a picture needs no check.
    delete fPicture;
}

void CPushButton::Setup()
{
    DropImage();
    // An inset of 2 fits the picture to the button less 2 on each side; 0 would center it at its
    // own size.
    fInset = 2;
    fDarken = false;
    if (GetControlRef() == nullptr)
        return;
    bool darken = false;
    // A property that cannot be read leaves the flag false.
    if (GetPropertyBoolean(kPushButtonPropertyCreator, kPushButtonDarkenProperty, &darken))
        fDarken = darken;
    CString name;
    if (GetPropertyString(kPushButtonPropertyCreator, kPushButtonImageProperty, name) == noErr && !name.IsEmpty())
        SetImageFile(GetBundleResource(name, CString(), CString()));
}

void CPushButton::DropImage()
{
    // The picture is over the image's pixels: it goes first.
    if (fImage != nullptr) {
        ReleaseCGImage(fImage);
        // Draw events are registered only while an image is held, so the removal belongs inside
        // this check.
        RemoveEventType(host::ui::kEventClassControl, host::ui::kEventControlDraw);
    }
    fImage = nullptr;
    delete fPicture;
    fPicture = nullptr;
}

bool CPushButton::SetImageFile(const CFile& file)
{
    auto* picture = new CImage(0, 0, 32, 1);
    CGImageRef image = nullptr;
    if (file.IsFile() &&
        picture->ImportFromFile(UTF8FromString(file.GetPath(kCFURLPOSIXPathStyle)), true, 0, 0, false, 0, 32) ==
            noErr)
        image = picture->CreateCGImage();
    // The old picture is dropped only once the new one has loaded. A missing or unreadable file
    // therefore returns false and leaves the button as it was.
    if (image == nullptr) {
        delete picture;
        return false;
    }
    DropImage();
    fPicture = picture;
    fImage = image;
    AddEventType(host::ui::kEventClassControl, host::ui::kEventControlDraw);
    // Only the picture shows over the button.
    const host::ui::ControlButtonContentInfo textOnly{host::ui::kControlContentTextOnly, nullptr};
    SetData(kButtonPart, kButtonContentTag, sizeof textOnly, &textOnly);
    Invalidate(true, false);
    return true;
}

void CPushButton::SetContent(const host::ui::ControlButtonContentInfo& content)
{
    // New content replaces a picture, which would otherwise still be painted over it.
    DropImage();
    SetData(kButtonPart, kButtonContentTag, sizeof content, &content);
    Invalidate(true, false);
}

void CPushButton::SetDefaultButton(bool isDefault)
{
    SetDataBoolean(kButtonPart, FourCharCodeOf("dflt"), isDefault);
    // Turning the role off passes null, which leaves the window with no default button.
    if (WindowRef window = GetWindow())
        host::ui::SetWindowDefaultButton(window, isDefault ? GetControlRef() : nullptr);
}

void CPushButton::SetCancelButton(bool isCancel)
{
    SetDataBoolean(kButtonPart, FourCharCodeOf("cncl"), isCancel);
    if (WindowRef window = GetWindow())
        host::ui::SetWindowCancelButton(window, isCancel ? GetControlRef() : nullptr);
}

OSStatus CPushButton::HandleControlDraw(CCarbonEvent& event)
{
    // Without an image, or for another control's event, the standard drawing stands.
    if (event.GetDirectObjectControl() != GetControlRef() || fImage == nullptr)
        return host::events::kEventNotHandledErr;
    // The toolkit has drawn the standard button already.
    cairo_t* context = nullptr;
    if (event.GetParameter(FourCharCodeOf("cair"), FourCharCodeOf("ptr "), sizeof context, &context) != noErr ||
        context == nullptr)
        return paramErr;
    const CRect bounds = GetBounds();
    const SInt16 width = bounds.Width(), height = bounds.Height();
    CRect rect;
    if (fInset != 0) {
        // A button of 80 by 24 with inset 2 gives the rectangle 2, 2, 78, 22, and the picture is
        // scaled to it.
        rect = CRect(SInt16(fInset), SInt16(fInset), SInt16(width - fInset), SInt16(height - fInset));
    } else {
        const SInt16 imageWidth = SInt16(CGImageGetWidth(fImage)), imageHeight = SInt16(CGImageGetHeight(fImage));
        // A 16 by 16 image on an 80 by 24 button lands at left 32 and top 4, ending at 48 and 20.
        // An image larger than the button gets a negative origin and overhangs on both sides.
        rect = CRect(SInt16((width - imageWidth) / 2), SInt16((height - imageHeight) / 2), 0, 0);
        rect.right = SInt16(rect.left + imageWidth);
        rect.bottom = SInt16(rect.top + imageHeight);
    }
    cairo_save(context);
    // A disabled button shows its picture at half opacity.
    DrawCGImageInCairo(context, rect, fImage, IsEnabled() ? 1.0 : 0.5);
    // The shade goes on after the picture, since it has to darken it, and covers only the
    // picture's rectangle while the button is pressed.
    if (fDarken && host::ui::IsControlHighlighted(GetControlRef())) {
        cairo_set_source_rgba(context, 0, 0, 0, 0.35);
        cairo_rectangle(context, rect.left, rect.top, rect.Width(), rect.Height());
        cairo_fill(context);
    }
    // Restoring keeps the black source color from carrying over into later drawing on the same
    // context.
    cairo_restore(context);
    return noErr;
}
