#pragma once

#include "host/ui/Controls.h"
#include "platform/foundation/threads/CTimerTask.h"

// Redraws a view from a timer. A one-shot invalidator deletes itself when
// it has fired; a repeating one lives until its owner deletes it.
class CViewInvalidator : public CTimerTask {
public:
    explicit CViewInvalidator(ControlRef view) : fView(view) {}

    void Fire() override;
    // The invalidator owns itself once its timer is installed.
    static CViewInvalidator* InvalidateLater(ControlRef view, double delay, double interval);

private:
    ControlRef fView;
};
