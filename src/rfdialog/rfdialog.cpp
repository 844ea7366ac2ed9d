#include "rfdialog/rfdialog.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mouse/mouse.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "ui/filedlg.h"
#include "ui/filesel.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/msgbox.h"

const char rfdialog_usage[] =
    "usage: rfdialog STEP [STEP...]\n"
    "  msgbox TEXT CHOICES\n"
    "  line X Y MAX [TEXT]\n"
    "  input X Y MAX PROMPT [TEXT]\n"
    "  menu X Y W START ITEM...\n"
    "  bar ROW START ITEM...\n"
    "  select X Y PROMPT EXT [DIR]\n"
    "  load PROMPT EXT DIR SIZE FILE [remember]\n"
    "  save PROMPT EXT DEFAULT FILE\n"
    "  delete PROMPT EXT DIR\n"
    "A word that names a step begins the next step; write -- before an\n"
    "argument that is itself such a word.\n";

// A run holds at most RFD_MAX_STEPS steps, whose answers all fit in RFD_OUT.
enum { RFD_MAX_ARGS = 82, RFD_MAX_STEPS = 100, RFD_OUT = 16384 };

static char rfd_out[RFD_OUT];
static int rfd_out_len = 0;
static char rfd_err[200];

const char* rfdialog_output(void) { return rfd_out; }
const char* rfdialog_error(void) { return rfd_err; }

static void rfd_print(const char* format, ...) __attribute__((format(printf, 1, 2)));

static void rfd_print(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int room = RFD_OUT - rfd_out_len;
    int n = vsnprintf(rfd_out + rfd_out_len, static_cast<size_t>(room), format, ap);
    va_end(ap);
    if (n > 0) rfd_out_len = n < room ? rfd_out_len + n : RFD_OUT - 1;
}

struct RfdStep;

// What a step's checker is handed: where to say what is wrong.
struct RfdWhy {
    const char* step;
    char* text;
    int size;
};

static int rfd_fail(const RfdWhy* why, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Says what is wrong with a step's arguments; returns RFD_USAGE.
static int rfd_fail(const RfdWhy* why, const char* format, ...) {
    int used = snprintf(why->text, static_cast<size_t>(why->size), "%s: ", why->step);
    va_list ap;
    va_start(ap, format);
    vsnprintf(why->text + used, static_cast<size_t>(why->size - used), format, ap);
    va_end(ap);
    return RFD_USAGE;
}

struct RfdStepKind {
    const char* name;
    int fixed;     // arguments always given
    int optional;  // further arguments that may follow; -1 for any number (at least one)
    // Checks the arguments and fills in the numbers the step uses: 0 or RFD_USAGE.
    int (*check)(RfdStep* s, const RfdWhy* why);
    // Runs a checked step: RFD_DONE, RFD_GAVE_UP, or RFD_USAGE when a file failed.
    int (*run)(const RfdStep* s);
};

static const RfdStepKind* rfd_kind(const char* word);

// One step as found on the command line.
struct RfdStep {
    const RfdStepKind* kind;
    int argc;
    const char* argv[RFD_MAX_ARGS];
    long n[4];  // the numbers it uses, filled in by its checker
};

// Reads the step starting at argv[*at]; moves *at past it.
static int rfd_parse(int argc, char** argv, int* at, RfdStep* step, char* why, int why_size) {
    step->kind = rfd_kind(argv[*at]);
    if (step->kind == 0) {
        snprintf(why, static_cast<size_t>(why_size), "\"%s\" is not a step", argv[*at]);
        return RFD_USAGE;
    }
    ++*at;
    step->argc = 0;
    int most = step->kind->optional < 0 ? RFD_MAX_ARGS : step->kind->fixed + step->kind->optional;
    while (*at < argc && step->argc < most) {
        const char* word = argv[*at];
        if (strcmp(word, "--") == 0) {
            if (*at + 1 >= argc) break;
            word = argv[++*at];
        } else if (rfd_kind(word) != 0 && step->argc >= step->kind->fixed) {
            break;
        }
        step->argv[step->argc++] = word;
        ++*at;
    }
    if (*at < argc && step->kind->optional < 0 && step->argc == RFD_MAX_ARGS && rfd_kind(argv[*at]) == 0) {
        snprintf(why, static_cast<size_t>(why_size), "%s: too many items", step->kind->name);
        return RFD_USAGE;
    }
    int least = step->kind->fixed + (step->kind->optional < 0 ? 1 : 0);
    if (step->argc < least) {
        snprintf(why, static_cast<size_t>(why_size), "%s needs %d argument%s, got %d", step->kind->name, least,
                 least == 1 ? "" : "s", step->argc);
        return RFD_USAGE;
    }
    return 0;
}

// A whole decimal number from lo to hi.
static int rfd_number(const char* text, long lo, long hi, long* value) {
    char* end = 0;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return 0;
    *value = v;
    return 1;
}

static int rfd_dir_ok(const char* dir) {
    size_t n = strlen(dir);
    return n == 0 || (n <= FSEL_FIELD && (dir[n - 1] == '\\' || dir[n - 1] == ':'));
}

static int rfd_ext_ok(const char* ext) { return ext[0] == '.' && strlen(ext) <= FILE_EXT_MAX; }

static int rfd_check_msgbox(RfdStep*, const RfdWhy*) { return 0; }

// line and input: a field at X, Y of MAX characters; input puts it in a
// one-row window behind a prompt.
static int rfd_check_field(RfdStep* s, int input, const RfdWhy* why) {
    long* n = s->n;
    if (!rfd_number(s->argv[0], 0, 79, &n[0])) return rfd_fail(why, "X must be a column, 0 to 79");
    if (!rfd_number(s->argv[1], 0, 24, &n[1])) return rfd_fail(why, "Y must be a row, 0 to 24");
    if (!rfd_number(s->argv[2], 1, 79, &n[2])) return rfd_fail(why, "MAX must be 1 to 79");
    size_t prompt = input ? strlen(s->argv[3]) : 0;
    const char* text = s->argc > 3 + input ? s->argv[3 + input] : "";
    if (input && (n[0] < 1 || n[1] < 1 || n[1] > 22 || n[0] + static_cast<long>(prompt) + n[2] + 4 > 79))
        return rfd_fail(why, "the window must lie on the screen: X >= 1, 1 <= Y <= 22, X + prompt + MAX + 4 <= 79");
    if (!input && n[0] + n[2] > 79) return rfd_fail(why, "the field must lie on the screen: X + MAX <= 79");
    if (strlen(text) > static_cast<size_t>(n[2])) return rfd_fail(why, "TEXT is longer than MAX");
    return 0;
}

static int rfd_check_line(RfdStep* s, const RfdWhy* why) { return rfd_check_field(s, 0, why); }
static int rfd_check_input(RfdStep* s, const RfdWhy* why) { return rfd_check_field(s, 1, why); }

static int rfd_check_menu(RfdStep* s, const RfdWhy* why) {
    long* n = s->n;
    int items = s->argc - 4;
    if (!rfd_number(s->argv[0], 0, 79, &n[0])) return rfd_fail(why, "X must be a column, 0 to 79");
    if (!rfd_number(s->argv[1], 0, 24, &n[1])) return rfd_fail(why, "Y must be a row, 0 to 24");
    if (!rfd_number(s->argv[2], 1, 80, &n[2]) || n[0] + n[2] > 80)
        return rfd_fail(why, "W must keep the items on the screen");
    if (!rfd_number(s->argv[3], -32768, 32767, &n[3])) return rfd_fail(why, "START must be a number");
    if (n[1] + items > 25) return rfd_fail(why, "%d items from row %ld do not fit on the screen", items, n[1]);
    return 0;
}

static int rfd_check_bar(RfdStep* s, const RfdWhy* why) {
    long* n = s->n;
    long width = 0;
    if (!rfd_number(s->argv[0], 0, 24, &n[0])) return rfd_fail(why, "ROW must be 0 to 24");
    if (!rfd_number(s->argv[1], -32768, 32767, &n[1])) return rfd_fail(why, "START must be a number");
    for (int k = 2; k < s->argc; ++k) width += static_cast<long>(strlen(s->argv[k])) + 2;
    if (width > 80) return rfd_fail(why, "the items take %ld columns, more than the 80 of a row", width);
    return 0;
}

static int rfd_check_ext(const char* ext, const RfdWhy* why) {
    if (rfd_ext_ok(ext)) return 0;
    return rfd_fail(why, "EXT must begin with a dot and have at most %d characters", FILE_EXT_MAX);
}

static int rfd_check_dir(const char* dir, const RfdWhy* why) {
    if (rfd_dir_ok(dir)) return 0;
    return rfd_fail(why, "DIR must be empty or end in a backslash or a colon, at most %d characters", FSEL_FIELD);
}

static int rfd_check_select(RfdStep* s, const RfdWhy* why) {
    long* n = s->n;
    if (!rfd_number(s->argv[0], 1, 79, &n[0])) return rfd_fail(why, "X must be 1 to 79");
    // The list hangs under the field down to row 21: from row 20 on there is
    // no room for it.
    if (!rfd_number(s->argv[1], 1, 19, &n[1])) return rfd_fail(why, "Y must be 1 to 19");
    if (n[0] + static_cast<long>(strlen(s->argv[2])) > 36)
        return rfd_fail(why, "X + the prompt's length must be at most 36, to keep the list on the screen");
    if (rfd_check_ext(s->argv[3], why) != 0) return RFD_USAGE;
    if (s->argc > 4 && rfd_check_dir(s->argv[4], why) != 0) return RFD_USAGE;
    return 0;
}

// load, save and delete: the prompt stands before a field at a fixed place,
// leaving `room` columns for it.
static int rfd_check_prompt(const RfdStep* s, size_t room, const RfdWhy* why) {
    if (strlen(s->argv[0]) > room) return rfd_fail(why, "PROMPT may have at most %zu characters", room);
    return rfd_check_ext(s->argv[1], why);
}

static int rfd_check_load(RfdStep* s, const RfdWhy* why) {
    if (rfd_check_prompt(s, 31, why) != 0 || rfd_check_dir(s->argv[2], why) != 0) return RFD_USAGE;
    if (!rfd_number(s->argv[3], 0, 65535, &s->n[0])) return rfd_fail(why, "SIZE must be 0 to 65535");
    if (s->argc > 5 && strcmp(s->argv[5], "remember") != 0)
        return rfd_fail(why, "the last argument may only be \"remember\"");
    return 0;
}

static int rfd_check_save(RfdStep* s, const RfdWhy* why) {
    if (rfd_check_prompt(s, 43, why) != 0) return RFD_USAGE;
    FILE* f = fopen(s->argv[3], "rb");
    if (f == 0) return rfd_fail(why, "cannot read %s", s->argv[3]);
    fseek(f, 0, SEEK_END);
    long size = ftell(f);
    fclose(f);
    if (size < 0 || size > 65535) return rfd_fail(why, "%s is larger than 65535 bytes", s->argv[3]);
    return 0;
}

static int rfd_check_delete(RfdStep* s, const RfdWhy* why) {
    if (rfd_check_prompt(s, 28, why) != 0) return RFD_USAGE;
    return rfd_check_dir(s->argv[2], why);
}

static RfdStep rfd_steps[RFD_MAX_STEPS];
static int rfd_step_count = 0;

// Reads and checks every step of the command line into rfd_steps.
static int rfd_read_steps(int argc, char** argv, char* why, int why_size) {
    rfd_step_count = 0;
    if (argc < 2) {
        snprintf(why, static_cast<size_t>(why_size), "no step given");
        return RFD_USAGE;
    }
    int at = 1;
    while (at < argc) {
        if (rfd_step_count == RFD_MAX_STEPS) {
            snprintf(why, static_cast<size_t>(why_size), "at most %d steps in one run", RFD_MAX_STEPS);
            return RFD_USAGE;
        }
        RfdStep* step = &rfd_steps[rfd_step_count];
        *step = RfdStep();
        if (rfd_parse(argc, argv, &at, step, why, why_size) != 0) return RFD_USAGE;
        RfdWhy w = {step->kind->name, why, why_size};
        if (step->kind->check(step, &w) != 0) return RFD_USAGE;
        ++rfd_step_count;
    }
    return 0;
}

int rfdialog_check(int argc, char** argv, char* why, int why_size) {
    return rfd_read_steps(argc, argv, why, why_size);
}

// The screen behind the dialogs: a shade pattern, so that shadows and what
// the dialogs put back show.
static void rfd_background(void) {
    for (int16_t row = 0; row < 25; ++row) {
        for (int16_t column = 0; column < 80; ++column) scr_putc(column, row, 0x31, 0xB0);
    }
}

static uint8_t rfd_block[65536];

// The answer of a dialog that edits a text: 0 when given up, otherwise the
// dialog's value and the text.
static int rfd_answer_text(int16_t r, const char* text) {
    if (r == 0) {
        rfd_print("0\n");
        return RFD_GAVE_UP;
    }
    rfd_print("%d %s\n", r, text);
    return RFD_DONE;
}

// Escape gives the box up, as it gives up every other dialog: a script
// then sees 0 and status 1 rather than a key code to tell apart.
static int rfd_run_msgbox(const RfdStep* s) {
    uint16_t answer = msg_box(s->argv[0], s->argv[1]);
    if ((answer & 0xFF) == CHAR_ESC) {
        rfd_print("0\n");
        return RFD_GAVE_UP;
    }
    rfd_print("%u\n", static_cast<unsigned>(answer));
    return RFD_DONE;
}

static int rfd_run_field(const RfdStep* s, int input) {
    const long* n = s->n;
    char text[82];
    snprintf(text, sizeof text, "%s", s->argc > 3 + input ? s->argv[3 + input] : "");
    int16_t x = static_cast<int16_t>(n[0]), y = static_cast<int16_t>(n[1]), m = static_cast<int16_t>(n[2]);
    int16_t r = input ? input_box(x, y, m, s->argv[3], text) : line_input(x, y, m, text);
    return rfd_answer_text(r, text);
}

static int rfd_run_line(const RfdStep* s) { return rfd_run_field(s, 0); }
static int rfd_run_input(const RfdStep* s) { return rfd_run_field(s, 1); }

static int rfd_run_menu(const RfdStep* s) {
    const long* n = s->n;
    int16_t x = static_cast<int16_t>(n[0]), y = static_cast<int16_t>(n[1]), w = static_cast<int16_t>(n[2]);
    int16_t items = static_cast<int16_t>(s->argc - 4);
    for (int16_t k = 0; k < items; ++k) {
        char row[81];
        snprintf(row, sizeof row, "%-*.*s", w, w, s->argv[4 + k]);
        scr_puts(x, static_cast<int16_t>(y + k), 0x1F, row);
    }
    int16_t r = menu_list(x, y, w, items, static_cast<int16_t>(n[3]));
    rfd_print("%d\n", r);
    return r == 0 ? RFD_GAVE_UP : RFD_DONE;
}

static int rfd_run_bar(const RfdStep* s) {
    const long* n = s->n;
    int16_t row = static_cast<int16_t>(n[0]);
    int c[MENU_BAR_MAX + 1];
    int items = s->argc - 2;
    c[0] = 0;
    scr_fill(0, row, 79, row, 0x70);
    for (int k = 0; k < items; ++k) {
        scr_puts(static_cast<int16_t>(c[k] + 1), row, 0x70, s->argv[2 + k]);
        c[k + 1] = c[k] + static_cast<int>(strlen(s->argv[2 + k])) + 2;
    }
    // The bar takes its column values as arguments; pass as many as the
    // longest bar has, the unused ones after the last are not read.
    for (int k = items + 1; k <= MENU_BAR_MAX; ++k) c[k] = c[items];
    int16_t r = menu_bar(static_cast<int16_t>(items), static_cast<int16_t>(n[1]), row, c[0], c[1], c[2], c[3], c[4],
                         c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16], c[17],
                         c[18], c[19], c[20], c[21], c[22], c[23], c[24], c[25], c[26], c[27], c[28], c[29], c[30],
                         c[31], c[32], c[33], c[34], c[35], c[36], c[37], c[38], c[39], c[40]);
    rfd_print("%d\n", r);
    return RFD_DONE;
}

static int rfd_run_select(const RfdStep* s) {
    char path[FSEL_PATH_MAX + FILE_EXT_MAX + 1];
    snprintf(path, sizeof path, "%s", s->argc > 4 ? s->argv[4] : "");
    int16_t r = file_select(static_cast<int16_t>(s->n[0]), static_cast<int16_t>(s->n[1]), s->argv[2], s->argv[3], path);
    return rfd_answer_text(r, path);
}

static int rfd_run_load(const RfdStep* s) {
    uint16_t size = static_cast<uint16_t>(s->n[0]);
    memset(rfd_block, 0, size);
    int16_t r = file_load(s->argv[0], s->argv[1], s->argv[2], size, rfd_block, s->argc > 5);
    rfd_print("%d\n", r);
    if (r == 0) return RFD_GAVE_UP;
    FILE* f = fopen(s->argv[4], "wb");
    int ok = f != 0 && fwrite(rfd_block, 1, size, f) == size;
    if (f != 0 && fclose(f) != 0) ok = 0;
    if (!ok) {
        snprintf(rfd_err, sizeof rfd_err, "load: cannot write %s", s->argv[4]);
        return RFD_USAGE;
    }
    return RFD_DONE;
}

static int rfd_run_save(const RfdStep* s) {
    FILE* f = fopen(s->argv[3], "rb");
    size_t size = 0;
    if (f != 0) {
        size = fread(rfd_block, 1, 65536, f);
        fclose(f);
    }
    if (f == 0 || size > 65535) {
        snprintf(rfd_err, sizeof rfd_err, "save: cannot read %s", s->argv[3]);
        return RFD_USAGE;
    }
    int16_t r = file_save(s->argv[0], s->argv[1], s->argv[2], static_cast<uint16_t>(size), rfd_block);
    rfd_print("%d\n", r);
    return r == 0 ? RFD_GAVE_UP : RFD_DONE;
}

// The delete dialog as file_delete runs it (the selector at column 8, row 10,
// then the question), taken step by step so that a delete that fails is told
// from one the user gave up: it is said on the screen and answered with -1.
static int rfd_run_delete(const RfdStep* s) {
    char path[FSEL_PATH_MAX + FILE_EXT_MAX + 1];
    char question[40 + sizeof path];
    snprintf(path, sizeof path, "%s", s->argv[2]);
    if (file_select(8, 10, s->argv[0], s->argv[1], path) == 0) {
        rfd_print("0\n");
        return RFD_GAVE_UP;
    }
    snprintf(question, sizeof question, "Are you sure you want to delete %s", path);
    uint8_t answer = static_cast<uint8_t>(msg_box(question, "         (D)elete    (E)xit") & 0xFF);
    if (answer != 'D' && answer != 'd') {
        rfd_print("0\n");
        return RFD_GAVE_UP;
    }
    if (path_delete(path, "") == 0) {
        msg_box("Unable to Delete!", "(C)ontinue");
        rfd_print("-1\n");
        snprintf(rfd_err, sizeof rfd_err, "delete: %s could not be deleted", path);
        return RFD_FAILED;
    }
    rfd_print("1\n");
    return RFD_DONE;
}

static const RfdStepKind rfd_kinds[] = {
    {"msgbox", 2, 0, rfd_check_msgbox, rfd_run_msgbox},
    {"line", 3, 1, rfd_check_line, rfd_run_line},
    {"input", 4, 1, rfd_check_input, rfd_run_input},
    {"menu", 4, -1, rfd_check_menu, rfd_run_menu},
    {"bar", 2, -1, rfd_check_bar, rfd_run_bar},
    {"select", 4, 1, rfd_check_select, rfd_run_select},
    {"load", 5, 1, rfd_check_load, rfd_run_load},
    {"save", 4, 0, rfd_check_save, rfd_run_save},
    {"delete", 3, 0, rfd_check_delete, rfd_run_delete},
};
enum { RFD_KINDS = sizeof rfd_kinds / sizeof rfd_kinds[0] };

static const RfdStepKind* rfd_kind(const char* word) {
    for (int k = 0; k < RFD_KINDS; ++k) {
        if (strcmp(word, rfd_kinds[k].name) == 0) return &rfd_kinds[k];
    }
    return 0;
}

int rfdialog_finish(int status, const char* answers, FILE* out, FILE* err) {
    bool written = fputs(answers, out) >= 0;
    if (fflush(out) != 0 || ferror(out)) written = false;
    if (written) return status;
    fprintf(err, "rfdialog: cannot write the answers to standard output\n");
    return RFD_USAGE;
}

int rfdialog_main(int argc, char** argv) {
    rfd_out[0] = '\0';
    rfd_out_len = 0;
    rfd_err[0] = '\0';
    if (rfd_read_steps(argc, argv, rfd_err, sizeof rfd_err) != 0) return RFD_USAGE;
    mouse_init();
    rfd_background();
    cursor_to(80, 25);  // parked: no dialog shows it but a line being typed
    int status = RFD_DONE;
    for (int k = 0; k < rfd_step_count && status == RFD_DONE; ++k) {
        // The menus leave the pointer confined to their items: each step
        // starts with the mouse free over the whole screen.
        mouse_limit(0, 0, 640, 400);
        status = rfd_steps[k].kind->run(&rfd_steps[k]);
    }
    // A menu chooses on a click's press: its release comes here, not to
    // whatever reads the terminal after the run.
    mouse_wait_release();
    return status;
}
