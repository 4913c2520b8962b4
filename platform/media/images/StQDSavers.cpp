/*
 * Keeps QuickDraw's current port, world, clip and colours across a scope that changes them. The
 * old value is captured before the new one is set, and put back by the destructor or an explicit
 * Restore. Nested savers of the same state must therefore end in reverse order. Image drawing
 * locks the pixels first and switches worlds only if that worked.
 */
#include "platform/media/images/StQDSavers.h"

#include "platform/media/images/CImage.h"

void StSaveQDPort::Save()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    // An invalid port is remembered as null, so Restore then leaves the current port alone.
    fSavedPort = IsValidPort(port) ? port : nullptr;
}

void StSaveQDPort::Save(GrafPtr port)
{
    Save();
    if (port)
        SetPort(port);
}

void StSaveQDPort::Save(WindowRef window)
{
    Save();
    if (window)
        if (GrafPtr port = GetWindowPort(window))
            SetPort(port);
}

void StSaveQDPort::Restore()
{
    if (fSavedPort)
        SetPort(fSavedPort);
    fSavedPort = nullptr;
}

void StSaveQDGWorld::Save(CGrafPtr world)
{
    GetGWorld(&fSavedPort, &fSavedDevice);
    if (!IsValidPort(fSavedPort)) {
        fSavedPort = nullptr;
        fSavedDevice = nullptr;
    }
    if (world)
        SetGWorld(world, nullptr);
}

void StSaveQDGWorld::Restore()
{
    if (fSavedPort)
        SetGWorld(fSavedPort, fSavedDevice);
    fSavedPort = nullptr;
    fSavedDevice = nullptr;
}

void StSaveQDClip::SaveCurrent()
{
    fSavedClip = NewRgn();
    if (fSavedClip)
        GetClip(fSavedClip);
}

StSaveQDClip::StSaveQDClip(const Rect& rect)
{
    SaveCurrent();
    ClipRect(&rect);
}

StSaveQDClip::StSaveQDClip(RgnHandle region)
{
    SaveCurrent();
    if (region) {
        SetClip(region);
    } else {
        const Rect wide = {-32767, -32767, 32767, 32767};
        ClipRect(&wide);
    }
}

// The clip belongs to the current port, so the port that was current at construction must be
// current again here.
StSaveQDClip::~StSaveQDClip()
{
    if (fSavedClip) {
        SetClip(fSavedClip);
        SetEmptyRgn(fSavedClip);
        DisposeRgn(fSavedClip);
    }
}

StSaveQDColours::StSaveQDColours(const RGBColor* foreground, const RGBColor* background)
{
    GetForeColor(&fForeground);
    GetBackColor(&fBackground);
    // Both are marked even when no colour is given, so colours changed later in the scope are also
    // put back.
    fForegroundSaved = fBackgroundSaved = true;
    if (foreground)
        RGBForeColor(foreground);
    if (background)
        RGBBackColor(background);
}

void StSaveQDColours::Save(const RGBColor* foreground, const RGBColor* background)
{
    if (foreground) {
        GetForeColor(&fForeground);
        RGBForeColor(foreground);
        fForegroundSaved = true;
    }
    if (background) {
        GetBackColor(&fBackground);
        RGBBackColor(background);
        fBackgroundSaved = true;
    }
}

void StSaveQDColours::Restore()
{
    if (fForegroundSaved)
        RGBForeColor(&fForeground);
    if (fBackgroundSaved)
        RGBBackColor(&fBackground);
    fForegroundSaved = fBackgroundSaved = false;
}

void SetDefaultQDColours()
{
    const RGBColor black = {0, 0, 0};
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
}

StImageLocker::StImageLocker(CImage* image) : fImage(image)
{
    fLocked = image && image->LockPixels(&fWasLocked);
}

StImageLocker::~StImageLocker()
{
    // Of two nested lockers, the inner one finds the pixels already locked and leaves the
    // unlocking to the outer one.
    if (fLocked && !fWasLocked)
        fImage->UnlockPixels();
    fLocked = false;
}

StDrawInImage::StDrawInImage(CImage* image) : fLocker(image)
{
    if (fLocker.IsLocked()) {
        GetGWorld(&fSavedPort, &fSavedDevice);
        SetGWorld(image->GetGWorld(), nullptr);
    }
}

// fLocker is destroyed after this body, so the image stops being the target before its pixels are
// unlocked.
StDrawInImage::~StDrawInImage()
{
    // Also when no port was current: the image's world must not stay current.
    if (fLocker.IsLocked())
        SetGWorld(fSavedPort, fSavedDevice);
}
