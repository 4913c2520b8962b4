#pragma once

// The bounding spheres the gizmos ask of a special's render instance.

class KuboSpecial;

// In the object's own frame: the object's radius about a zero centre, replaced
// by its render instance's sphere when it has one. False without an object.
bool KuboSpecial_LocalSphere(KuboSpecial* special, float* centre, float* radius);
// The same sphere where the object stands: its centre carried by the object's matrix.
bool KuboSpecial_WorldSphere(KuboSpecial* special, float* centre, float* radius);
