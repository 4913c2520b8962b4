#pragma once

// The engine's online-service interface. The platform supplies the bodies;
// on this one every operation does nothing and those with a result answer 0.
class VeZiVeze {
public:
    virtual int Start();
    virtual void Idle();              // run by the message pump when its queue is empty
    virtual int MustQuit();           // non-zero asks the engine to quit
    virtual int IsSystemOverlayShowing();
    virtual void Notify();
    virtual void Stop();
};
