// Heap blocks of the user-interface library.  The file selector is the only
// routine that takes any; it goes through here so that running out of memory
// can be made to happen on purpose.
#ifndef UI_ALLOC_H
#define UI_ALLOC_H

#include <stdint.h>

// How many more blocks ui_alloc hands out before it reports no memory;
// negative (the start value) for no limit other than the heap's.
extern int16_t ui_alloc_budget;

void* ui_alloc(uint16_t size);
void ui_free(void* block);

#endif
