#pragma once

#include "host/qd/QuickDraw.h"

class CImage;

// Scope savers of the drawing state: each saves a piece of it when made (or
// on Save) and puts it back once, when it ends (or on Restore).

class StSaveQDPort {
public:
    StSaveQDPort() { Save(); }
    explicit StSaveQDPort(GrafPtr port) { Save(port); }
    explicit StSaveQDPort(WindowRef window) { Save(window); }
    virtual ~StSaveQDPort() { Restore(); }
    StSaveQDPort(const StSaveQDPort&) = delete;
    StSaveQDPort& operator=(const StSaveQDPort&) = delete;

    void Save();
    void Save(GrafPtr port);
    void Save(WindowRef window);
    void Restore();

private:
    GrafPtr fSavedPort = nullptr;
};

class StSaveQDGWorld {
public:
    explicit StSaveQDGWorld(CGrafPtr world) { Save(world); }
    virtual ~StSaveQDGWorld() { Restore(); }
    StSaveQDGWorld(const StSaveQDGWorld&) = delete;
    StSaveQDGWorld& operator=(const StSaveQDGWorld&) = delete;

    void Save(CGrafPtr world);
    void Restore();

private:
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

class StSaveQDClip {
public:
    explicit StSaveQDClip(const Rect& rect);
    // A null region opens the clip wide.
    explicit StSaveQDClip(RgnHandle region);
    virtual ~StSaveQDClip();
    StSaveQDClip(const StSaveQDClip&) = delete;
    StSaveQDClip& operator=(const StSaveQDClip&) = delete;

private:
    void SaveCurrent();
    RgnHandle fSavedClip = nullptr;
};

class StSaveQDColours {
public:
    // Saves both colours whatever is given, then sets those given.
    StSaveQDColours(const RGBColor* foreground = nullptr, const RGBColor* background = nullptr);
    virtual ~StSaveQDColours() { Restore(); }
    StSaveQDColours(const StSaveQDColours&) = delete;
    StSaveQDColours& operator=(const StSaveQDColours&) = delete;

    // Saves and sets only the colours given.
    void Save(const RGBColor* foreground, const RGBColor* background);
    void Restore();

private:
    bool fForegroundSaved = false;
    bool fBackgroundSaved = false;
    RGBColor fForeground = {0, 0, 0};
    RGBColor fBackground = {0, 0, 0};
};

// Black foreground, white background.
void SetDefaultQDColours();

// Locks an image's pixels for a scope; unlocks them only when this scope locked them.
class StImageLocker {
public:
    explicit StImageLocker(CImage* image);
    virtual ~StImageLocker();
    StImageLocker(const StImageLocker&) = delete;
    StImageLocker& operator=(const StImageLocker&) = delete;

    bool IsLocked() const { return fLocked; }

private:
    bool fLocked = false;
    CImage* fImage;
    bool fWasLocked = false;
};

// Makes an image the drawing target for a scope.
class StDrawInImage {
public:
    explicit StDrawInImage(CImage* image);
    virtual ~StDrawInImage();
    StDrawInImage(const StDrawInImage&) = delete;
    StDrawInImage& operator=(const StDrawInImage&) = delete;

    bool IsLocked() const { return fLocker.IsLocked(); }

private:
    StImageLocker fLocker;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};
