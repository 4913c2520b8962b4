#pragma once

// Registration of created materials for display-list slots (the registered
// table, usage bytes, records and header commands of ryDListGlobal).

struct RYMTL;

// The material lock: an engine critical section (recursive), created by the
// material display set-up; below 1 while there is none.
extern int ryMtlLock;
void RyMtlLockEnter();
void RyMtlLockLeave();

// Under the material lock: when the new-material queue is not full, appends
// the material and acquires its display-list slot.
void RyMtlRegister(RYMTL* mtl);
// 1 when the material has a slot, 0 when no header block (or no slot) was free.
int RyMtlDListAcquire(RYMTL* mtl);

// The name the render core's material creation uses for the same service.
inline void RyMtlListAdd(RYMTL* mtl) { RyMtlRegister(mtl); }
