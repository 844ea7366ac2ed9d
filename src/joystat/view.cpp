// The report's window: the live view of the whole port with a plot of each
// stick, and the report as the person reads it.
#include <stdio.h>
#include <string.h>

#include "joystick/calibrate.h"
#include "joystat/joystat.h"
#include "screen/screen.h"
#include "ui/window.h"

// Draws the report's window in two forms: a live view, redrawn in place for each set of counts,
// and the finished result on fixed rows. Opening the window sets the colour base that the drawing
// adds its colours to, and hands over this buffer, which closing passes back with the same
// rectangle, so the buffer must stay untouched in between. Live texts are padded to cover what
// they replace, while the result skips some rows and therefore clears the window first.
static uint8_t report_save[2 * (REPORT_WIN_W + 4) * (REPORT_WIN_H + 3)];
// Taken from win_open and added to each colour drawn here; 16 serves until the window has been
// opened.
static int16_t report_colour = 16;

// Inside columns of the two sticks' halves of the live view.
enum { REPORT_COL_A = 2, REPORT_COL_B = 40 };

void report_window_open(void) {
    report_colour = win_open(REPORT_WIN_X, REPORT_WIN_Y, REPORT_WIN_W, REPORT_WIN_H, report_save);
}

void report_window_close(void) { win_close(REPORT_WIN_X, REPORT_WIN_Y, REPORT_WIN_W, REPORT_WIN_H, report_save); }

// `text` at inside column, row.
static void report_at(int16_t column, int16_t row, int16_t fg, const char* text) {
    scr_puts(static_cast<int16_t>(REPORT_WIN_X + column), static_cast<int16_t>(REPORT_WIN_Y + row), report_colour + fg,
             text);
}

// Fills the whole row: one blank, then the text padded or cut to the remaining width. A shorter
// text thus wipes out a longer one before it, and no text can run over the frame.
void report_line(int16_t row, int16_t fg, const char* text) {
    char line[REPORT_WIN_W + 1];
    snprintf(line, sizeof line, " %-*.*s", REPORT_WIN_W - 1, REPORT_WIN_W - 1, text);
    report_at(0, row, fg, line);
}

void report_clear(const char* title) {
    scr_fill(REPORT_WIN_X, REPORT_WIN_Y, REPORT_WIN_X + REPORT_WIN_W - 1, REPORT_WIN_Y + REPORT_WIN_H - 1,
             report_colour + 14);
    char line[REPORT_WIN_W + 1];
    // Right-aligning in half the sum of both widths centres the title: in a window 70 wide, a
    // title of 24 ends at column 47 and so has 23 blanks before it.
    snprintf(line, sizeof line, "%*s", static_cast<int>((REPORT_WIN_W + strlen(title)) / 2), title);
    report_at(0, REPORT_ROW_TITLE, 15, line);
}

// The plot cell of a count on an axis of `cells` cells spanning 0 to `span`.
static int16_t report_cell(int16_t count, int16_t span, int16_t cells) {
    // Counts outside the span land in the first or last cell, so the result can always index the
    // grid. With 21 cells over a span of 500, a count of 250 falls in cell 250 * 20 / 500 = 10,
    // the middle one.
    if (count <= 0 || span <= 0) return 0;
    int32_t c = static_cast<int32_t>(count) * (cells - 1) / span;
    return static_cast<int16_t>(c > cells - 1 ? cells - 1 : c);
}

// Redraws every cell, so the stick's last position needs no erasing. `trail` is null or holds
// REPORT_PLOT_W * REPORT_PLOT_H bytes; it gathers marks from call to call, and clearing it is left
// to the caller.
void report_plot(int16_t column, int16_t row, int16_t x, int16_t y, const JoyCalibration* cal, uint8_t* trail) {
    // Without a calibration: the built-in one's span, and the lines off the grid.
    int16_t low_c = -1, high_c = -1, low_r = -1, high_r = -1, span_x = 500, span_y = 500;
    if (cal) {
        // A span of twice the centre puts the rest in the middle of the plot, even if the stick
        // reaches farther on one side.
        span_x = static_cast<int16_t>(2 * cal->x_centre);
        span_y = static_cast<int16_t>(2 * cal->y_centre);
        low_c = report_cell(cal->x_low, span_x, REPORT_PLOT_W);
        high_c = report_cell(cal->x_high, span_x, REPORT_PLOT_W);
        low_r = report_cell(cal->y_low, span_y, REPORT_PLOT_H);
        high_r = report_cell(cal->y_high, span_y, REPORT_PLOT_H);
    }
    // Stricter than report_plugged: a position needs both axes, so a stick with one axis at the
    // limit gets neither a dot nor a trail mark.
    bool there = x >= 0 && y >= 0 && x < JOY_MAX_POLLS && y < JOY_MAX_POLLS;
    int16_t at_c = report_cell(x, span_x, REPORT_PLOT_W), at_r = report_cell(y, span_y, REPORT_PLOT_H);
    if (there && trail) trail[at_r * REPORT_PLOT_W + at_c] = 1;
    for (int16_t r = 0; r < REPORT_PLOT_H; ++r) {
        for (int16_t c = 0; c < REPORT_PLOT_W; ++c) {
            bool on_column = c == low_c || c == high_c, on_row = r == low_r || r == high_r;
            // The later choice wins: threshold lines lie over the background, the trail over the
            // lines, and the stick's own position over them all.
            uint8_t glyph = on_column && on_row ? 0xC5 : on_column ? 0xB3 : on_row ? 0xC4 : 0xFA;
            int16_t fg = on_column || on_row ? 3 : 8;
            if (trail && trail[r * REPORT_PLOT_W + c]) {
                glyph = 0xF9;
                fg = 7;
            }
            if (there && c == at_c && r == at_r) {
                glyph = 0xFE;
                fg = 15;
            }
            scr_putc(static_cast<int16_t>(REPORT_WIN_X + column + c), static_cast<int16_t>(REPORT_WIN_Y + row + r),
                     report_colour + fg, glyph);
        }
    }
}

// Both words take four columns, so one fully covers the other when a button changes.
static const char report_button_state[2][5] = {"Up  ", "Down"};

// Draws over the previous view without clearing it, to be called again with each new reading. Both
// plots get the same calibration, or none when the file's is unusable; the direction is worked out
// for the first stick only.
void report_live(const int16_t counts[JOY_AXES], int16_t buttons, const ReportSaved* saved) {
    char text[REPORT_WIN_W + 1];
    const JoyCalibration* cal = report_usable(saved);
    for (int16_t s = 0; s < 2; ++s) {
        int16_t column = s == 0 ? REPORT_COL_A : REPORT_COL_B;
        // The counts come in pairs, X then Y: entries 0 and 1 for stick A, 2 and 3 for stick B.
        int16_t x = counts[2 * s], y = counts[2 * s + 1];
        bool plugged = report_plugged(x, y);
        snprintf(text, sizeof text, "Stick %c  X:%3d  Y:%3d  ", 'A' + s, x, y);
        report_at(column, 2, 14, text);
        report_plot(column, 4, x, y, cal, 0);
        // Blanks are written when the stick is plugged in, which removes the note once it is
        // connected.
        snprintf(text, sizeof text, "%-21s", plugged ? "" : "(not plugged in)");
        report_at(column, 3, 11, text);
    }
    // Stays like this without a usable calibration or a plugged-in stick A, and the direction's
    // name is then left blank.
    uint8_t direction = JOY_NO_PORT;
    if (cal && report_plugged(counts[0], counts[1])) joy_classify(&direction, counts[0], counts[1], cal);
    snprintf(text, sizeof text, "%-11s", direction <= JOY_UP_LEFT ? cal_direction_names[direction] : "");
    report_at(REPORT_COL_A + REPORT_PLOT_W + 2, 6, 11, "Direction:");
    report_at(REPORT_COL_A + REPORT_PLOT_W + 2, 7, 15, text);
    // No port: no button is down.
    int16_t held = buttons < 0 ? 0 : buttons;
    snprintf(text, sizeof text, "Buttons  1:%s  2:%s  3:%s  4:%s", report_button_state[held & 1],
             report_button_state[(held >> 1) & 1], report_button_state[(held >> 2) & 1],
             report_button_state[(held >> 3) & 1]);
    report_at(REPORT_COL_A, 14, 11, text);
    char problem[REPORT_WIN_W + 1];
    const char* words = report_saved_problem(saved, problem, sizeof problem);
    // A problem with the saved calibration takes the place of the words about the lines. Null
    // leaves only two cases, a good file or the built-in values.
    if (!words) {
        words = saved->source == REPORT_CAL_FILE ? "Lines: stick A's thresholds from RUNEFORG.OPT."
                                                 : "Lines: the built-in calibration (no RUNEFORG.OPT).";
    }
    snprintf(text, sizeof text, "%-*s", REPORT_WIN_W - REPORT_COL_A - 1, words);
    report_at(REPORT_COL_A, 16, 14, text);
}

void report_source(const char* text) {
    char line[REPORT_WIN_W + 1];
    snprintf(line, sizeof line, "Following: %s", text);
    report_line(1, 11, line);
}

// "100%" or "  - " for a direction the sweep did not reach.
static void report_percent(char* out, int16_t v) {
    if (v < 0) snprintf(out, 8, "  -");
    else snprintf(out, 8, "%3d%%", v);
}

static void report_calibration_row(int16_t row, const char* what, const JoyCalibration* c) {
    char text[128];
    // The widths match the heading report_show puts above these rows: a label of 11, then five
    // columns of 5 for each axis. Changing one means changing the other.
    snprintf(text, sizeof text, "%-11s X%5d%5d%5d%5d%5d    Y%5d%5d%5d%5d%5d", what, c->x_min, c->x_low,
             c->x_centre, c->x_high, c->x_max, c->y_min, c->y_low, c->y_centre, c->y_high, c->y_max);
    report_line(row, 11, text);
}

// Clears the window, then fills fixed rows from a finished result. Rows that do not apply, such as
// the saved calibration for stick B, are simply not written, which is why the clearing has to come
// first.
void report_show(const ReportResult* r) {
    char text[REPORT_WIN_W + 1];
    char title[32];
    snprintf(title, sizeof title, "Joystick report: stick %c", r->stick == REPORT_STICK_A ? 'A' : 'B');
    report_clear(title);
    report_line(2, 14, "At rest            mean   lowest  highest  spread");
    for (int16_t i = 0; i < 2; ++i) {
        snprintf(text, sizeof text, "  %c                %4d   %4d    %4d    %4d", 'X' + i, r->mean[i], r->rest_lo[i],
                 r->rest_hi[i], r->spread[i]);
        report_line(static_cast<int16_t>(3 + i), 11, text);
    }
    const char* rest_name = r->rest_direction <= JOY_UP_LEFT ? cal_direction_names[r->rest_direction] : "none";
    char problem[REPORT_WIN_W + 1];
    const char* saved_problem = report_saved_problem(&r->saved, problem, sizeof problem);
    if (r->stick != REPORT_STICK_A) snprintf(text, sizeof text, "Stick B has no saved calibration.");
    else if (r->saved.source == REPORT_CAL_UNUSABLE) snprintf(text, sizeof text, "%s", saved_problem);
    else if (r->rest_direction == JOY_CENTRE) snprintf(text, sizeof text, "At rest it reads: centre");
    else snprintf(text, sizeof text, "At rest it reads: %s: run the joystick setup", rest_name);
    if (r->rest_at_limit) {
        // Where such a rest lies under any calibration says nothing.
        report_line(5, 15, cal_limit_message);
        report_line(6, 15, cal_limit_dosbox);
    } else {
        report_line(5, 15, text);
        if (r->rest_moved) report_line(6, 15, "The stick moved while it was to rest: let go of it and measure again.");
    }

    snprintf(text, sizeof text, "Reach, X %d to %d, Y %d to %d:", r->reach_lo[0], r->reach_hi[0], r->reach_lo[1],
             r->reach_hi[1]);
    report_line(7, 14, text);
    char p[REPORT_DIRS][8];
    // Entry 0 is the centre and stays unset; 1 to 8 go round from up to up-left in the order of
    // cal_direction_names, which the two lines below rely on.
    for (int d = 1; d < REPORT_DIRS; ++d) report_percent(p[d], r->reach[d]);
    snprintf(text, sizeof text, "  up %s   up-right %s   right %s   down-right %s", p[1], p[2], p[3], p[4]);
    report_line(8, 11, text);
    snprintf(text, sizeof text, "  down %s  down-left %s  left %s    up-left %s", p[5], p[6], p[7], p[8]);
    report_line(9, 11, text);
    if (r->circularity < 0) snprintf(text, sizeof text, "Circularity: not measured (the stick did not go every way)");
    else snprintf(text, sizeof text, "Circularity: %d%%  (about 100%% for a round gate, 141%% for a square one)",
                  r->circularity);
    report_line(10, 14, text);

    report_line(12, 14, "Calibration X  min  low  mid high  max    Y  min  low  mid high  max");
    // When a range is too small, the words about it take the suggestion's row, so numbers that do
    // not fit are not offered.
    if (r->small != 0) report_line(13, 15, cal_small_message(r->small));
    else report_calibration_row(13, "  suggested", &r->suggested);
    if (r->stick == REPORT_STICK_A) {
        int16_t source = r->saved.source;
        report_calibration_row(14, source == REPORT_CAL_FILE ? "  saved" : source == REPORT_CAL_UNUSABLE ? "  in file" : "  built-in",
                               &r->saved.cal);
        // Null here means the file was good or there was none. For a short or unusable file the
        // problem's own words are kept and shown in the brackets.
        if (!saved_problem) {
            saved_problem = source == REPORT_CAL_FILE ? "saved: stick A's calibration in RUNEFORG.OPT"
                                                      : "built-in: there is no RUNEFORG.OPT to read";
        }
        snprintf(text, sizeof text, "  (%s)", saved_problem);
        report_line(15, 11, text);
    }
}

// `last` names the report already written and is empty when there is none; it must not be null.
// Both rows are rewritten in either case, so the notice about replacing goes away when an empty
// name is passed.
void report_write_keys(const char* last) {
    if (last[0] == '\0') {
        report_line(REPORT_ROW_WRITE, 15, "");
        report_line(REPORT_ROW_KEYS, 14, "(W)rite report   (N)ew measurement   Esc quits");
        return;
    }
    char text[REPORT_WIN_W + 1];
    snprintf(text, sizeof text, "(W)rite again replaces %s without asking.", last);
    report_line(REPORT_ROW_WRITE, 15, text);
    report_line(REPORT_ROW_KEYS, 14, "(W)rite again   (N)ew measurement   Esc quits");
}
