/*
 * Wraps malloc and free, with a countdown that can make allocation fail.
 */
#include "ui/alloc.h"

#include <stdlib.h>

int16_t ui_alloc_budget = -1;

void* ui_alloc(uint16_t size) {
    if (ui_alloc_budget == 0) return 0;
    if (ui_alloc_budget > 0) --ui_alloc_budget;
    return malloc(size);
}

void ui_free(void* block) { free(block); }
