#pragma once

#include "host/ui/Icons.h"
#include "platform/foundation/files/CFile.h"
#include "platform/media/images/CImage.h"
#include "platform/media/ui/CControl.h"

// Control properties of image buttons: the bundle resource of the picture
// ('img ', text) and whether the picture darkens while pressed ('bdrk').
constexpr OSType kPushButtonPropertyCreator = FourCharCodeOf("tarp");
constexpr OSType kPushButtonImageProperty = FourCharCodeOf("img ");
constexpr OSType kPushButtonDarkenProperty = FourCharCodeOf("bdrk");

// A push button; with a picture, the picture is drawn over it in place of
// its title.
class CPushButton : public CControl {
public:
    CPushButton(WindowRef window, const CRect& bounds, const CString& title);
    // With the content's icon beside the title.
    CPushButton(WindowRef window, const CRect& bounds, const CString& title,
                const host::ui::ControlButtonContentInfo& content,
                UInt16 alignment = host::ui::kControlPushButtonIconOnLeft);
    explicit CPushButton(ControlRef control);
    ~CPushButton() override;

    // Shows the picture of an image file; false (the standard look kept)
    // when the file does not import.
    bool SetImageFile(const CFile& file);
    // Drops the picture and shows the content instead.
    void SetContent(const host::ui::ControlButtonContentInfo& content);
    CGImageRef GetImage() const { return fImage; }
    void SetImageInset(SInt32 inset) { fInset = inset; }
    void SetDarkenWhenPressed(bool darken) { fDarken = darken; }
    bool DarkensWhenPressed() const { return fDarken; }

    void SetDefaultButton(bool isDefault);
    void SetCancelButton(bool isCancel);

    OSStatus HandleControlDraw(CCarbonEvent& event) override;

private:
    void Setup();
    void DropImage();

    CGImageRef fImage = nullptr;
    CImage* fPicture = nullptr; // the pixels under fImage
    SInt32 fInset = 2;
    bool fDarken = false;
};
