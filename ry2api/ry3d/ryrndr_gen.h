// Owner: E5B
#pragma once

// The frame render pass over the views.
void RyRenderViews();
