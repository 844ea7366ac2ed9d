#include "ui/filesel.h"

#include <stdio.h>
#include <string.h>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/alloc.h"
#include "ui/msgbox.h"
#include "ui/window.h"

enum { FSEL_SAVE = 1000, FSEL_TABLE = FSEL_NAMES * FSEL_ENTRY };

// Every entry kind, and files without subdirectories, as the DOS search takes
// them.
enum { FIND_ANY = 0xFF, FIND_FILES = 0x0F };

int16_t dir_list(const char* pattern, const char* dir, char* table) {
    char search[96];
    FindRecord rec;

    table[0] = '\0';
    // A search path that does not fit is no directory we can list.
    if (snprintf(search, sizeof search, "%s*.*", dir) >= static_cast<int>(sizeof search) ||
        find_first(search, &rec, FIND_ANY) != 0) {
        msg_box("This directory doesn't exist!", "(C)ontinue");
        return 0;
    }
    if (snprintf(search, sizeof search, "%s%s", dir, pattern) >= static_cast<int>(sizeof search)) return 1;

    int16_t k = 1;
    int16_t r = find_first(search, &rec, FIND_FILES);
    while (r == 0) {
        char* entry = table + FSEL_ENTRY * k;
        int16_t j = 0;
        while (j < 8 && rec.name[j] != '\0' && rec.name[j] != '.') {
            entry[j] = rec.name[j];
            ++j;
        }
        entry[j] = '\0';
        ++k;
        if (k == FSEL_NAMES) break;
        r = find_next(&rec);
    }
    return k;
}

// The state of one file_select call.
struct FselDialog {
    int16_t x, y;
    int16_t field_at;      // the field begins at column x + field_at
    int16_t dir_len;       // directory length; the list window stands at x + field_at + dir_len
    int16_t cursor;        // insertion point in the path
    int16_t count;         // entries in use
    int16_t rows;          // rows of the list window
    int16_t selected;      // selected entry
    int16_t top;           // entry on the list's first row
    int16_t pointer_row;   // screen row where the pointer was last seen or put
    int16_t input_colour;  // colour of the input window
    int16_t list_colour;   // colour of the list window
    char* path;
    char* table;  // the names on the screen
    char* spare;  // where a directory switch lists
    uint8_t* save_list;
};

static int16_t fsel_min(int16_t a, int16_t b) { return a < b ? a : b; }

static void fsel_draw_list(FselDialog* g) {
    int16_t column = static_cast<int16_t>(g->x + g->field_at + g->dir_len);
    for (int16_t j = 0; j < g->rows; ++j) {
        const char* entry = g->table + FSEL_ENTRY * (g->top + j);
        int16_t row = static_cast<int16_t>(g->y + 2 + j);
        int16_t k = 0;
        for (; k < 8 && entry[k] != '\0'; ++k) scr_putc(static_cast<int16_t>(column + k), row, g->list_colour + 11, static_cast<uint8_t>(entry[k]));
        for (; k < 8; ++k) scr_putc(static_cast<int16_t>(column + k), row, g->list_colour + 11, ' ');
    }
}

// Opens the list window under the field at the present directory length.
static void fsel_open_list(FselDialog* g) {
    int16_t column = static_cast<int16_t>(g->x + g->field_at + g->dir_len);
    g->rows = fsel_min(static_cast<int16_t>(20 - g->y), g->count);
    g->list_colour = win_open(column, static_cast<int16_t>(g->y + 2), 9, g->rows, g->save_list);
    // The input window's bottom edge turns down into the list's sides.
    static const char connector[] = "\xBB \xC4\xC4\xC4\xC4\xC4\xC4\xC4 \xC9";
    scr_puts(static_cast<int16_t>(column - 1), static_cast<int16_t>(g->y + 1), g->list_colour + 14, connector);
    g->top = 0;
    g->selected = 0;
    fsel_draw_list(g);
}

static void fsel_close_list(FselDialog* g) {
    win_close(static_cast<int16_t>(g->x + g->field_at + g->dir_len), static_cast<int16_t>(g->y + 2), 9, g->rows, g->save_list);
}

// Shows the field's text, the first i characters of the path.  A text longer
// than the field shows its last FSEL_FIELD characters, so the name chosen
// behind a long directory stays in view.
static void fsel_show_field(FselDialog* g) {
    int16_t from = g->cursor > FSEL_FIELD ? static_cast<int16_t>(g->cursor - FSEL_FIELD) : 0;
    for (int16_t k = 0; k < FSEL_FIELD; ++k) {
        int16_t at = static_cast<int16_t>(from + k);
        uint8_t c = at < g->cursor ? static_cast<uint8_t>(g->path[at]) : ' ';
        scr_putc(static_cast<int16_t>(g->x + g->field_at + k), g->y, g->input_colour + 15, c);
    }
}

static void fsel_pointer_to_selection(FselDialog* g) {
    g->pointer_row = static_cast<int16_t>(g->y + 2 + g->selected - g->top);
    mouse_move(static_cast<int16_t>((g->x + g->field_at + g->dir_len) * 8 + 4), static_cast<int16_t>(g->pointer_row * 8 + 4));
}

// The selected entry behind the directory becomes the field's text.
static void fsel_field_update(FselDialog* g, int16_t move_pointer) {
    strcpy(g->path + g->dir_len, g->table + FSEL_ENTRY * g->selected);
    g->cursor = static_cast<int16_t>(strlen(g->path));
    fsel_show_field(g);
    if (move_pointer) fsel_pointer_to_selection(g);
}

// Enter or a click: the file named must exist.  Returns the dialog's result,
// or -1 to go on.
static int16_t fsel_accept(FselDialog* g, const char* ext) {
    int16_t result = -1;
    g->path[g->cursor] = '\0';
    strcat(g->path, ext);
    int16_t h = dos_open(g->path, "rb");
    if (h >= 0) {
        dos_close(h);
        result = g->cursor;
    } else {
        uint8_t answer = static_cast<uint8_t>(msg_box("Sorry, the file does not exist!", "(R)eenter name (E)xit"));
        if (answer == 'E' || answer == 'e') result = 0;
        // Whatever the answer, the extension comes off and the pointer goes
        // back onto the selected row from where the message box left it.
        g->path[g->cursor] = '\0';
        fsel_pointer_to_selection(g);
    }
    return result;
}

// A backslash stored at position p.  Returns 1 when the list moved to the
// directory typed so far (its old window, and the bar with it, are gone).
static int16_t fsel_switch(FselDialog* g, const char* pattern, int16_t p) {
    g->path[p + 1] = '\0';
    // The directory typed so far is searched (which says when it does not
    // exist), into the spare table, so that the names shown stay in the
    // table whatever the switch comes to.  A backslash after another is
    // taken back even where the search found something.
    int16_t m = dir_list(pattern, g->path, g->spare);
    if (m != 0 && (p == 0 || g->path[p - 1] != '\\')) {
        char* shown = g->table;
        g->table = g->spare;
        g->spare = shown;
        fsel_close_list(g);
        g->count = m;
        g->dir_len = static_cast<int16_t>(p + 1);
        fsel_open_list(g);
        g->pointer_row = static_cast<int16_t>(g->y + 2);
        mouse_move(static_cast<int16_t>((g->x + g->field_at + g->dir_len) * 8 + 4), static_cast<int16_t>((g->y + 2) * 8 + 4));
        g->cursor = static_cast<int16_t>(p + 1);
        return 1;
    }
    g->path[p] = '\0';
    scr_putc(static_cast<int16_t>(g->x + g->field_at + p), g->y, g->input_colour + 15, ' ');
    g->cursor = p;
    fsel_pointer_to_selection(g);
    return 0;
}

int16_t file_select(int16_t x, int16_t y, const char* prompt, const char* ext, char* path) {
    char pattern[48];
    FselDialog dialog;
    FselDialog* g = &dialog;

    mouse_wait_release();
    if (y >= 20) return 0;
    uint8_t* save_input = static_cast<uint8_t*>(ui_alloc(FSEL_SAVE));
    uint8_t* save_list = static_cast<uint8_t*>(ui_alloc(FSEL_SAVE));
    // The name table and a spare one for directory switches, in one block.
    char* table = static_cast<char*>(ui_alloc(2 * FSEL_TABLE));
    if (save_input == 0 || save_list == 0 || table == 0) {
        ui_free(save_input);
        ui_free(save_list);
        ui_free(table);
        return 0;
    }
    snprintf(pattern, sizeof pattern, "*%s", ext);

    g->x = x;
    g->y = y;
    g->field_at = static_cast<int16_t>(strlen(prompt) + 2);
    g->path = path;
    g->table = table;
    g->spare = table + FSEL_TABLE;
    g->save_list = save_list;
    if (strlen(path) > FSEL_FIELD) path[FSEL_FIELD] = '\0';

    g->input_colour = win_open(x, y, static_cast<int16_t>(g->field_at + FSEL_FIELD), 1, save_input);
    scr_puts(static_cast<int16_t>(x + 1), y, g->input_colour + 14, prompt);
    scr_puts(static_cast<int16_t>(x + g->field_at), y, g->input_colour + 15, path);

    g->count = dir_list(pattern, path, table);
    g->dir_len = g->cursor = static_cast<int16_t>(strlen(path));
    if (g->count == 0) {
        g->dir_len = g->cursor = 0;
        g->count = 1;
    }
    fsel_open_list(g);
    g->pointer_row = static_cast<int16_t>(y + 2);
    mouse_move(static_cast<int16_t>((x + g->field_at) * 8), static_cast<int16_t>((y + 2) * 8));

    int16_t result = -1;
    int16_t mouse_event = 0;
    int16_t px = 0, py = 0, pb = 0;
    int16_t pcol = 0, prow = 0;
    while (result == -1) {
        int16_t list_col = static_cast<int16_t>(x + g->field_at + g->dir_len);
        bar_on(list_col, static_cast<int16_t>(y + 2 + g->selected - g->top), static_cast<int16_t>(list_col + 8), g->list_colour + 4);
        cursor_to(static_cast<int16_t>(x + g->field_at + fsel_min(g->cursor, FSEL_FIELD) + 1), static_cast<int16_t>(y + 1));

        uint16_t waiting = 0;
        do {
            if (mouse_present) {
                mouse_read(&px, &py, &pb);
                pcol = static_cast<int16_t>(px / 8);
                prow = static_cast<int16_t>(py / 8);
                if (pb > 0 || prow != g->pointer_row) mouse_event = 1;
            }
            waiting = kbd_ready();
        } while (waiting == 0 && !mouse_event);

        int16_t switched = 0;
        if (waiting != 0) {
            uint16_t key = kbd_read();
            uint8_t c = static_cast<uint8_t>(key & 0xFF);
            if (c == 0) {
                uint8_t scan = static_cast<uint8_t>(key >> 8);
                int16_t redraw = 0;
                if (scan == SCAN_UP && g->selected > 0) {
                    --g->selected;
                    if (g->selected < g->top) {
                        --g->top;
                        redraw = 1;
                    }
                    fsel_field_update(g, 1);
                } else if (scan == SCAN_DOWN && g->selected < g->count - 1) {
                    ++g->selected;
                    if (g->selected > g->top + g->rows - 1) {
                        ++g->top;
                        redraw = 1;
                    }
                    fsel_field_update(g, 1);
                }
                if (redraw) fsel_draw_list(g);
            } else if (c == CHAR_BACKSPACE) {
                if (g->cursor > 0) {
                    --g->cursor;
                    if (g->cursor >= FSEL_FIELD) fsel_show_field(g);
                    else scr_putc(static_cast<int16_t>(x + g->field_at + g->cursor), y, 256, ' ');
                }
            } else if (c == CHAR_ENTER) {
                result = fsel_accept(g, ext);
            } else if (c == CHAR_ESC) {
                result = 0;
            } else if (g->cursor < FSEL_FIELD) {
                int16_t p = g->cursor;
                path[p] = static_cast<char>(c);
                scr_putc(static_cast<int16_t>(x + g->field_at + p), y, g->input_colour + 15, c);
                if (c == '\\') switched = fsel_switch(g, pattern, p);
                else g->cursor = static_cast<int16_t>(p + 1);
            }
        } else if (pb != 0) {
            result = fsel_accept(g, ext);
        } else {
            // The pointer moved to another row, or a click that did not end
            // the dialog left the event set: the entry under it is selected.
            int16_t s = static_cast<int16_t>(g->top + (prow - y - 2));
            if (s < 0) s = 0;
            if (s > g->count - 1) s = static_cast<int16_t>(g->count - 1);
            g->selected = s;
            g->pointer_row = prow;
            mouse_event = 0;
            fsel_field_update(g, 0);
            // Moving on against the top or the bottom scrolls the list by one
            // under the selected entry, and the pointer goes with it.  A list
            // one row high cannot scroll under its entry without losing it
            // from view, so it scrolls by the keys alone.
            if (g->rows > 1 && prow == y + 2 && g->top > 0) {
                --g->top;
                ++g->pointer_row;
                mouse_move(static_cast<int16_t>(pcol * 8), static_cast<int16_t>(g->pointer_row * 8 + 4));
                fsel_draw_list(g);
            } else if (g->rows > 1 && prow == y + g->rows + 1 && g->selected < g->count - 1) {
                ++g->top;
                --g->pointer_row;
                mouse_move(static_cast<int16_t>(pcol * 8), static_cast<int16_t>(g->pointer_row * 8 + 4));
                fsel_draw_list(g);
            }
        }
        if (!switched) bar_off();
    }

    fsel_close_list(g);
    win_close(x, y, static_cast<int16_t>(g->field_at + FSEL_FIELD), 1, save_input);
    cursor_to(80, 25);
    ui_free(save_input);
    ui_free(save_list);
    ui_free(table);
    return result;
}
