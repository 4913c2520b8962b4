// Owner: M3
#include "platform/media/ui/COptionsDialog.h"

COptionsDialog::~COptionsDialog() = default;
