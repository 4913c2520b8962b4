/*
 * Defines the single shared pad system record, zero-filled at program start.
 */
#include "ry2api/rycore/PC/rypadsystem.h"

RyPadSystem ryPadSystem;
