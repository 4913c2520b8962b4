#pragma once

// A special's object drawn lit at a world matrix, as gizmos draw their shared
// piece templates; nothing for a special without an object.

struct KuboSpecial;

void Gizmo_DrawLit(KuboSpecial* special, const float* matrix);
