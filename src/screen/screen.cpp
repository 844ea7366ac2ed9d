/*
 * Turns column and row positions into byte offsets in text memory and moves character and
 * attribute pairs there through the platform's vid_ calls. Rectangles include both their edges and
 * are handled row by row. Saving, restoring and swapping share one buffer layout, rows from top to
 * bottom with two bytes a cell and no gaps, so a block taken by one can be put back by another for
 * the same rectangle.
 */
#include "screen/screen.h"

#include "platform/platform.h"

const uint8_t box_styles[3][6] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
};

static const uint8_t scr_blank = 0x20;

// Corner offsets of the frame being drawn.
static uint16_t scr_corner[4];

// A row is 80 cells of two bytes: column 5 of row 2 gives 2 * 160 + 10 = 330.
static uint16_t scr_offset(int16_t column, int16_t row) {
    return static_cast<uint16_t>(row * 160 + column * 2);
}

static void scr_cell(uint16_t offset, uint8_t character, uint8_t attr) {
    uint8_t cell[2] = {character, attr};
    vid_store(offset, cell, 2);
}

// The attribute is the second byte of a cell; storing it alone keeps the character, so a shadow
// recolours text without erasing it.
static void scr_attr_byte(uint16_t offset, uint8_t attr) { vid_store(static_cast<uint16_t>(offset + 1), &attr, 1); }

void scr_fill(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t attr) {
    // Only the low byte of attr counts: 0x70 gives the cell 0x7020, a blank under that attribute.
    uint16_t cell = static_cast<uint16_t>((attr & 0xFF) << 8 | scr_blank);
    uint16_t width = static_cast<uint16_t>(right - left + 1);
    for (int16_t row = top; row <= bottom; ++row) vid_fill(scr_offset(left, row), cell, width);
}

void scr_save(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer) {
    // The buffer must hold this many bytes for each row: 10 columns by 3 rows take 60.
    uint16_t bytes = static_cast<uint16_t>((right - left + 1) * 2);
    for (int16_t row = top; row <= bottom; ++row, buffer += bytes) vid_load(scr_offset(left, row), buffer, bytes);
}

void scr_restore(int16_t left, int16_t top, int16_t right, int16_t bottom, const uint8_t* buffer) {
    uint16_t bytes = static_cast<uint16_t>((right - left + 1) * 2);
    for (int16_t row = top; row <= bottom; ++row, buffer += bytes) vid_store(scr_offset(left, row), buffer, bytes);
}

void scr_swap(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t* buffer) {
    for (int16_t row = top; row <= bottom; ++row) {
        for (int16_t column = left; column <= right; ++column, buffer += 2) {
            uint16_t at = scr_offset(column, row);
            uint8_t screen_cell[2];
            // Read before the store overwrites it; a second call with the same arguments therefore
            // undoes the first.
            vid_load(at, screen_cell, 2);
            vid_store(at, buffer, 2);
            buffer[0] = screen_cell[0];
            buffer[1] = screen_cell[1];
        }
    }
}

void scr_frame(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t frame_attr, int16_t style,
               int16_t shadow_attr) {
    // style is used as an index unchecked, so it must be 0 to 2.
    const uint8_t* glyph = box_styles[style];
    uint8_t fa = static_cast<uint8_t>(frame_attr);
    uint8_t sa = static_cast<uint8_t>(shadow_attr);
    scr_corner[0] = scr_offset(left, top);
    scr_corner[1] = scr_offset(right, top);
    scr_corner[2] = scr_offset(left, bottom);
    scr_corner[3] = scr_offset(right, bottom);
    for (int i = 0; i < 4; ++i) scr_cell(scr_corner[i], glyph[i], fa);

    uint16_t edge = static_cast<uint16_t>(fa << 8 | glyph[4]);
    // With left equal to right the width would be -1, which wraps to 65535 cells.
    if (right - left > 1) {
        uint16_t width = static_cast<uint16_t>(right - left - 1);
        vid_fill(static_cast<uint16_t>(scr_corner[0] + 2), edge, width);
        vid_fill(static_cast<uint16_t>(scr_corner[2] + 2), edge, width);
    }
    for (int16_t row = static_cast<int16_t>(top + 1); row < bottom; ++row) {
        scr_cell(scr_offset(left, row), glyph[5], fa);
        scr_cell(scr_offset(right, row), glyph[5], fa);
        // The side shadow is two columns wide and starts one row below the top.
        scr_attr_byte(scr_offset(static_cast<int16_t>(right + 1), row), sa);
        scr_attr_byte(scr_offset(static_cast<int16_t>(right + 2), row), sa);
    }
    scr_attr_byte(static_cast<uint16_t>(scr_corner[3] + 2), sa);
    scr_attr_byte(static_cast<uint16_t>(scr_corner[3] + 4), sa);
    int16_t below = static_cast<int16_t>(bottom + 1);
    // The bottom shadow is shifted two columns: a frame from 10 to 20 shades 12 to 22. Past right
    // = 77 it runs into the next row.
    for (int16_t column = static_cast<int16_t>(left + 2); column <= right + 2; ++column) {
        scr_attr_byte(scr_offset(column, below), sa);
    }
}

void scr_copy_page(int16_t source, int16_t destination) {
    vid_copy(static_cast<uint16_t>(destination * VID_PAGE_BYTES), static_cast<uint16_t>(source * VID_PAGE_BYTES),
             VID_PAGE_BYTES);
}

void scr_puts(int16_t column, int16_t row, int16_t attr, const char* text) {
    uint16_t at = scr_offset(column, row);
    for (; *text != '\0'; ++text, at = static_cast<uint16_t>(at + 2)) {
        uint8_t character = static_cast<uint8_t>(*text);
        vid_store(at, &character, 1);
        if (attr < 256) scr_attr_byte(at, static_cast<uint8_t>(attr));
    }
}

void scr_putc(int16_t column, int16_t row, int16_t attr, int16_t character) {
    uint16_t at = scr_offset(column, row);
    if (character < 256) {
        uint8_t c = static_cast<uint8_t>(character);
        vid_store(at, &c, 1);
    }
    if (attr < 256) scr_attr_byte(at, static_cast<uint8_t>(attr));
}

uint16_t scr_getc(int16_t column, int16_t row) {
    uint8_t cell[2];
    vid_load(scr_offset(column, row), cell, 2);
    // Attribute high, character low: 'A' under 0x1F gives 0x1F41.
    return static_cast<uint16_t>(cell[1] << 8 | cell[0]);
}
