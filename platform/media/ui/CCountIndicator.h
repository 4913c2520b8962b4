#pragma once

#include "platform/media/images/CImage.h"
#include "platform/media/ui/CUserPane.h"

// A row of equal images: as many as the maximum, the first value of them
// in the on picture and the rest in the off picture.
class CCountIndicator : public CUserPane {
public:
    // Takes both images.
    CCountIndicator(WindowRef window, const CRect& bounds, CImage* onImage, CImage* offImage);
    ~CCountIndicator() override;

    CRect GetBestRect() override;
    void DrawContent(cairo_t* context) override;

private:
    CImage* fOnImage;
    CImage* fOffImage;
};
