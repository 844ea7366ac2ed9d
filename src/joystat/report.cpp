// The report's arithmetic: the rest, the reach by direction, circularity and
// the suggested calibration, and the report as text.
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "joystat/joystat.h"
#include "joystick/calibrate.h"

// Rest spreads a threshold keeps between itself and the rest's mean.
enum { REPORT_SPREADS = 3 };

// One axis below JOY_MAX_POLLS is enough: a stick with X at 200 and Y at the limit still counts as
// plugged in. A negative count on either axis makes it false whatever the other reads.
bool report_plugged(int16_t x, int16_t y) {
    return x >= 0 && y >= 0 && (x < JOY_MAX_POLLS || y < JOY_MAX_POLLS);
}

// Sorts what was loaded into one of four sources. s->cal must already hold the bytes read, since
// cal_ordered checks them there; the size kept is capped at one calibration, so a longer file
// counts as a whole one.
void report_saved_from(ReportSaved* s, int16_t loaded, uint16_t bytes) {
    s->bytes = static_cast<int16_t>(bytes < sizeof s->cal ? bytes : sizeof s->cal);
    if (loaded != 1) s->source = REPORT_CAL_BUILT_IN;
    else if (bytes < sizeof s->cal) s->source = REPORT_CAL_SHORT;
    else s->source = cal_ordered(&s->cal) ? REPORT_CAL_FILE : REPORT_CAL_UNUSABLE;
    // A short read leaves only some fields filled, so the built-in values replace them all. An
    // unusable calibration stays as it was read: the report prints it, and report_usable keeps it
    // away from the classifying.
    if (s->source == REPORT_CAL_BUILT_IN || s->source == REPORT_CAL_SHORT) joy_default_calibration(&s->cal);
}

// The result points into s and lives no longer than it does. Callers must expect null, which here
// means that the file's thresholds are out of order.
const JoyCalibration* report_usable(const ReportSaved* s) { return s->source == REPORT_CAL_UNUSABLE ? 0 : &s->cal; }

// Null means there is nothing to tell, for the built-in calibration and for a good file. The
// short-file text is built in `out`, so that buffer must last as long as the pointer is used; the
// other text is a constant.
const char* report_saved_problem(const ReportSaved* s, char* out, uint16_t size) {
    if (s->source == REPORT_CAL_UNUSABLE) return "runeforg.opt holds no usable calibration: run the joystick setup";
    if (s->source != REPORT_CAL_SHORT) return 0;
    snprintf(out, size, "runeforg.opt is too short (%d bytes): built-in calibration", s->bytes);
    return out;
}

// Must run before the first reading. The zeroed rest count makes cal_rest_add take the first
// reading as both lowest and highest, and -1 marks an empty bin, which a reading at any distance
// beats.
void report_begin(ReportMeasure* m, int16_t stick) {
    memset(m, 0, sizeof *m);
    m->stick = stick;
    for (int i = 0; i < REPORT_BINS; ++i) m->bin_far[i] = -1;
}

void report_rest(ReportMeasure* m, int16_t x, int16_t y) { cal_rest_add(&m->rest, x, y); }

// Belongs between the last report_rest and the first report_sweep. Starting both ends of the reach
// at the centre ensures lowest <= centre <= highest later; left at zero, the lowest could never
// rise to the real counts.
void report_rest_done(ReportMeasure* m) {
    cal_rest_measure(&m->rest, m->centre, m->spread);
    for (int i = 0; i < 2; ++i) {
        m->sweep_lo[i] = m->centre[i];
        m->sweep_hi[i] = m->centre[i];
    }
}

// Which of four steps of 11.25 degrees the angle of (major, minor) lies in,
// counted from the major axis: tan 11.25, 22.5 and 33.75 degrees, times 10,000.
static int report_step(int32_t major, int32_t minor) {
    // Comparing products avoids both division and floating point, and an angle right on a boundary
    // goes to the lower step. For (100, 30), 300,000 is above 198,900 but within 414,200, so the
    // step is 1: about 16.7 degrees.
    if (minor * 10000 <= major * 1989) return 0;
    if (minor * 10000 <= major * 4142) return 1;
    if (minor * 10000 <= major * 6682) return 2;
    return 3;
}

// The bin of the angle of (dx, dy), going round the quadrants in turn.
static int report_bin(int32_t dx, int32_t dy) {
    int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    // Within each quadrant, the angle from the edge it begins at.
    int q = dx >= 0 ? (dy >= 0 ? 0 : 3) : (dy >= 0 ? 1 : 2);
    // Quadrants 0 and 2 begin at the positive and the negative x axis, 1 and 3 at the positive and
    // the negative y axis. Measuring each from its own beginning makes the steps run on in one
    // sense all the way round.
    bool from_x = q == 0 || q == 2;
    int32_t major = from_x ? ax : ay, minor = from_x ? ay : ax;
    // Past 45 degrees the angle is taken from the far edge and counted back from 7. For (-100, 30)
    // the quadrant is 1, the y part is major, and the step is 7 - report_step(100, 30) = 6, which
    // gives bin 14 of 0 to 31.
    int step = major >= minor ? report_step(major, minor) : 7 - report_step(minor, major);
    return q * 8 + step;
}

// Widens the reach on each axis and keeps the farthest reading in each bin. It needs the centre
// from report_rest_done, as directions and distances are taken from there.
void report_sweep(ReportMeasure* m, int16_t x, int16_t y) {
    int16_t v[2] = {x, y};
    for (int i = 0; i < 2; ++i) {
        if (v[i] < m->sweep_lo[i]) m->sweep_lo[i] = v[i];
        if (v[i] > m->sweep_hi[i]) m->sweep_hi[i] = v[i];
    }
    // The count stops at its highest value instead of overflowing in a very long sweep.
    if (m->sweep_readings < INT32_MAX) ++m->sweep_readings;
    int32_t dx = x - m->centre[0], dy = y - m->centre[1];
    // A reading right on the centre has no direction to file it under, but it has been counted
    // above.
    if (dx == 0 && dy == 0) return;
    int bin = report_bin(dx, dy);
    // Squared distances order the readings as the distances would, without a root: an offset of
    // (30, 40) gives 2,500. At equal distance the earlier reading stays.
    int32_t far = dx * dx + dy * dy;
    if (far > m->bin_far[bin]) {
        m->bin_far[bin] = far;
        m->bin_x[bin] = x;
        m->bin_y[bin] = y;
    }
}

// An offset from the rest as thousandths of the reach on its side.
static int32_t report_scaled(int32_t d, int16_t below, int16_t above) {
    // Scaling each side by its own reach evens out an off-centre rest. With 200 counts below and
    // 300 above, offsets of -100 and +150 become -500 and +500. A side with no reach gives 0
    // instead of dividing by zero.
    int32_t side = d > 0 ? above : below;
    return side > 0 ? d * 1000 / side : 0;
}

// The direction a scaled offset points in: sectors of 45 degrees round each
// direction (tan 22.5 degrees is 0.4142).
static int report_sector(int32_t nx, int32_t ny) {
    int32_t ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny;
    // The axes are tried first and what remains is a diagonal: (1000, 400) is right, as 4,000,000
    // is within 4,142,000, while (1000, 500) is down-right. Callers must leave out (0, 0), which
    // would pass this test and come out as left.
    if (ay * 10000 <= ax * 4142) return nx > 0 ? JOY_RIGHT : JOY_LEFT;
    if (ax * 10000 <= ay * 4142) return ny > 0 ? JOY_DOWN : JOY_UP;
    if (ny < 0) return nx > 0 ? JOY_UP_RIGHT : JOY_UP_LEFT;
    return nx > 0 ? JOY_DOWN_RIGHT : JOY_DOWN_LEFT;
}

// Whether an offset from the rest lies on or outside the ellipse through
// need_x and need_y on the axes.
static bool report_beyond(int32_t dx, int16_t need_x, int32_t dy, int16_t need_y) {
    // Each offset becomes thousandths of its own radius, so the ellipse turns into a circle of
    // 1000. With both radii 60, (45, 45) gives 750 each and a sum of 1,125,000, which is beyond;
    // (40, 40) gives 887,112, which is not. Both radii must be above zero.
    int32_t ex = dx * 1000 / need_x, ey = dy * 1000 / need_y;
    if (ex < 0) ex = -ex;
    if (ey < 0) ey = -ey;
    // Besides answering early, this keeps the squares below small: each part is then at most 999,
    // whatever the counts were.
    if (ex >= 1000 || ey >= 1000) return true;
    return ex * ex + ey * ey >= 1000000;
}

// Moves a threshold away from the centre until it is at least at `bound`, then holds it within
// `end`. The end comes last so that it wins when the bound lies outside the measured reach.
// `below` says which side of the centre the threshold is on.
static int16_t report_out(int16_t threshold, int16_t bound, int16_t end, bool below) {
    if (below ? threshold > bound : threshold < bound) threshold = bound;
    if (below ? threshold < end : threshold > end) threshold = end;
    return threshold;
}

// Works out the whole report from a finished measurement, so report_rest_done must have run and
// the sweep be over. The rest and the reach are copied first because the steps after them read
// them from r. The measurement itself is not changed.
void report_result(const ReportMeasure* m, const ReportSaved* saved, ReportResult* r) {
    memset(r, 0, sizeof *r);
    r->stick = m->stick;
    r->rest_readings = m->rest.readings;
    r->sweep_readings = m->sweep_readings;
    for (int i = 0; i < 2; ++i) {
        r->mean[i] = m->centre[i];
        r->rest_lo[i] = m->rest.lo[i];
        r->rest_hi[i] = m->rest.hi[i];
        r->spread[i] = m->spread[i];
        r->reach_lo[i] = m->sweep_lo[i];
        r->reach_hi[i] = m->sweep_hi[i];
    }

    // The bins' farthest readings, scaled by the reach on their side, each
    // count for the direction they then point in, by how far they go along
    // it: a square gate's corners reach 141 % of the axes, its edges 100 %.
    int32_t best[REPORT_DIRS];
    // -1 stands for a direction that nothing reached. The centre's entry keeps it, since the
    // percentages are filled in from direction 1 on.
    for (int d = 0; d < REPORT_DIRS; ++d) {
        best[d] = -1;
        r->reach[d] = -1;
    }
    // Readings nearer the rest than the setup asks an end to be (inside the
    // ellipse through that distance on each axis) are the stick resting or
    // jittering, not reaching anywhere.
    int16_t need_x = cal_need(r->mean[0], r->spread[0]), need_y = cal_need(r->mean[1], r->spread[1]);
    for (int b = 0; b < REPORT_BINS; ++b) {
        if (m->bin_far[b] < 0) continue;
        if (!report_beyond(m->bin_x[b] - r->mean[0], need_x, m->bin_y[b] - r->mean[1], need_y)) continue;
        // Neither side can be negative, as the reach began at the centre and only ever grew
        // outwards.
        int32_t nx = report_scaled(m->bin_x[b] - r->mean[0], static_cast<int16_t>(r->mean[0] - r->reach_lo[0]),
                                   static_cast<int16_t>(r->reach_hi[0] - r->mean[0]));
        int32_t ny = report_scaled(m->bin_y[b] - r->mean[1], static_cast<int16_t>(r->mean[1] - r->reach_lo[1]),
                                   static_cast<int16_t>(r->reach_hi[1] - r->mean[1]));
        // Whole thousandths can round a tiny offset, or one on a side without reach, down to
        // nothing, and report_sector has no answer for that.
        if (nx == 0 && ny == 0) continue;
        int d = report_sector(nx, ny);
        // How far it goes along the direction itself: a diagonal's share of
        // each axis is 1/sqrt 2 (7071 / 10,000).
        int32_t ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny;
        // Odd directions are the four along the axes, even ones the diagonals. A square gate's
        // corner at (1000, 1000) measures 2000 * 7071 / 10000 = 1414 along its diagonal, while
        // (1000, 300) counts as 1000 to the right.
        int32_t length = d % 2 ? (d == JOY_UP || d == JOY_DOWN ? ay : ax) : (ax + ay) * 7071 / 10000;
        // Several bins can end up in one direction after the scaling; the longest gives both the
        // reach and the reading kept as its farthest point.
        if (length > best[d]) {
            best[d] = length;
            r->far_x[d] = m->bin_x[b];
            r->far_y[d] = m->bin_y[b];
        }
    }
    int32_t axes = 0, diagonals = 0;
    bool every = true;
    for (int d = 1; d < REPORT_DIRS; ++d) {
        if (best[d] < 0) {
            every = false;
            continue;
        }
        // Thousandths become rounded per cent: 1414 gives 141. The sums below keep the finer
        // values, so this rounding does not enter the circularity.
        r->reach[d] = static_cast<int16_t>((best[d] + 5) / 10);
        if (d % 2) axes += best[d];
        else diagonals += best[d];
    }
    // Four diagonals against four axis directions, so the ratio of the sums is that of the
    // averages. Corners of 1414 and axes of 1000 give (565,600 + 2,000) / 4,000 = 141. One missing
    // direction would make the ratio lopsided, so then there is none.
    r->circularity = every && axes > 0 ? static_cast<int16_t>((diagonals * 100 + axes / 2) / axes) : -1;

    // The suggestion is filled in even when an axis is flagged too small; readers must look at
    // `small` before they offer it.
    r->small = cal_fit(&r->suggested, r->mean, r->spread, r->reach_lo, r->reach_hi);
    JoyCalibration& s = r->suggested;
    int16_t keep_x = static_cast<int16_t>(REPORT_SPREADS * r->spread[0]);
    int16_t keep_y = static_cast<int16_t>(REPORT_SPREADS * r->spread[1]);
    // A threshold halfway to the end can still be within the rest's jitter. With a centre of 250,
    // a lowest of 50 and a spread of 40, halfway is 150, but three spreads put the bound at 130,
    // so x_low becomes 130.
    s.x_low = report_out(s.x_low, static_cast<int16_t>(s.x_centre - keep_x), s.x_min, true);
    s.x_high = report_out(s.x_high, static_cast<int16_t>(s.x_centre + keep_x), s.x_max, false);
    s.y_low = report_out(s.y_low, static_cast<int16_t>(s.y_centre - keep_y), s.y_min, true);
    s.y_high = report_out(s.y_high, static_cast<int16_t>(s.y_centre + keep_y), s.y_max, false);

    for (int i = 0; i < 2; ++i) {
        // The spread is passed as 0 on purpose: cal_need asks for at least three spreads, so given
        // the real one this test could never be true for a stick that moved.
        if (r->spread[i] >= cal_need(r->mean[i], 0)) r->rest_moved |= i == 0 ? CAL_AXIS_X : CAL_AXIS_Y;
    }
    r->rest_at_limit = cal_rest_at_limit(&m->rest);
    r->saved = *saved;
    r->rest_direction = JOY_NO_PORT;
    const JoyCalibration* usable = report_usable(saved);
    // The saved calibration is stick A's, so only that stick is classified by it. Otherwise the
    // direction stays JOY_NO_PORT.
    if (m->stick == REPORT_STICK_A && usable) joy_classify(&r->rest_direction, r->mean[0], r->mean[1], usable);
}

// ---------------------------------------------------------------------------
// The text.

struct ReportOut {
    // The place of the last NUL, which the next line overwrites. It moves up by as much as `left`
    // goes down.
    char* at;
    uint16_t left;  // room, the NUL's included
    const char* eol;
};

// The attribute lets the compiler check each call's arguments against its format, as it does for
// printf.
static void report_put(ReportOut* o, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Builds one line with its ending in a local buffer and appends as much as there is room for.
// Nothing reports a cut, so the caller must bring a buffer large enough for the whole report.
static void report_put(ReportOut* o, const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    strncat(line, o->eol, sizeof line - strlen(line) - 1);
    uint16_t n = static_cast<uint16_t>(strlen(line));
    // One byte is kept for the NUL, so `left` never falls below 1. Once the text is full, n is 0
    // and further calls add nothing.
    if (n >= o->left) n = static_cast<uint16_t>(o->left - 1);
    memcpy(o->at, line, n);
    o->at += n;
    o->left = static_cast<uint16_t>(o->left - n);
    *o->at = '\0';
}

static const char report_axis_names[2] = {'x', 'y'};

// "251" or "none" for a value of -1.
static const char* report_value(int16_t v, char* buffer) {
    // The result may point into `buffer`, which needs 8 bytes. report_text uses one buffer for
    // several values, which works because each is printed before the next is made.
    if (v < 0) return "none";
    snprintf(buffer, 8, "%d", v);
    return buffer;
}

static void report_calibration_facts(ReportOut* o, const char* name, const JoyCalibration* c) {
    static const char* const fields[5] = {"min", "low", "centre", "high", "max"};
    // Reads the calibration as ten numbers in a row, so the fields' order in the structure
    // matters: X's five, then Y's five. Index 7, for example, is axis 7 / 5 = y and field 7 % 5 =
    // centre.
    const int16_t* v = &c->x_min;
    for (int i = 0; i < 10; ++i) {
        report_put(o, "%s.%c.%s %d", name, report_axis_names[i / 5], fields[i % 5], v[i]);
    }
}

static void report_calibration_sentence(ReportOut* o, const char* what, const JoyCalibration* c) {
    report_put(o, "%s: X %d %d %d %d %d, Y %d %d %d %d %d (lowest, threshold, centre, threshold, highest).", what,
               c->x_min, c->x_low, c->x_centre, c->x_high, c->x_max, c->y_min, c->y_low, c->y_centre, c->y_high,
               c->y_max);
}

// Writes the results twice: first as lines of a name and its value, then as sentences for a
// person. `size` must be at least 1, as the NUL is stored before anything else, and the length
// returned leaves it out.
uint16_t report_text(const ReportResult* r, const char* eol, char* out, uint16_t size) {
    ReportOut o = {out, size, eol};
    *out = '\0';
    char v[8];
    char stick = r->stick == REPORT_STICK_A ? 'A' : 'B';
    report_put(&o, "stick %c", stick);
    static const char* const sources[4] = {"built-in", "runeforg.opt", "built-in short-file", "unusable-file"};
    const ReportSaved* saved = &r->saved;
    int16_t source = saved->source;
    // The source picks entries from two tables of four, here and at the end, so a value outside
    // them is taken as the built-in one.
    if (source < 0 || source > REPORT_CAL_UNUSABLE) source = REPORT_CAL_BUILT_IN;
    if (source == REPORT_CAL_SHORT) report_put(&o, "calibration %s %d", sources[source], saved->bytes);
    else report_put(&o, "calibration %s", sources[source]);
    report_put(&o, "rest.readings %d", r->rest_readings);
    for (int i = 0; i < 2; ++i) {
        char a = report_axis_names[i];
        report_put(&o, "rest.%c.mean %d", a, r->mean[i]);
        report_put(&o, "rest.%c.lowest %d", a, r->rest_lo[i]);
        report_put(&o, "rest.%c.highest %d", a, r->rest_hi[i]);
        report_put(&o, "rest.%c.spread %d", a, r->spread[i]);
    }
    bool a_stick = r->stick == REPORT_STICK_A;
    // The names end with up-left; any direction above it, which would read past the table, is
    // shown as none.
    const char* rest_name = r->rest_direction <= JOY_UP_LEFT ? cal_direction_names[r->rest_direction] : "none";
    report_put(&o, "rest.direction %s", a_stick ? rest_name : "none");
    report_put(&o, "rest.steady %s", r->rest_moved ? "no" : "yes");
    // The cast matches %ld on every platform, whichever type int32_t stands for there.
    report_put(&o, "sweep.readings %ld", static_cast<long>(r->sweep_readings));
    for (int i = 0; i < 2; ++i) {
        report_put(&o, "reach.%c.lowest %d", report_axis_names[i], r->reach_lo[i]);
        report_put(&o, "reach.%c.highest %d", report_axis_names[i], r->reach_hi[i]);
    }
    for (int d = 1; d < REPORT_DIRS; ++d) {
        report_put(&o, "reach.%s %s", cal_direction_names[d], report_value(r->reach[d], v));
    }
    report_put(&o, "circularity %s", report_value(r->circularity, v));
    if (r->small == 0) report_put(&o, "range ok");
    else report_put(&o, "range too-small%s%s", r->small & CAL_AXIS_X ? " x" : "", r->small & CAL_AXIS_Y ? " y" : "");
    // With a range too small there are no suggested lines at all, so whoever reads the values must
    // allow for their absence.
    if (r->small == 0) report_calibration_facts(&o, "suggested", &r->suggested);
    if (a_stick) report_calibration_facts(&o, "saved", &saved->cal);

    // An empty line parts the named values from the sentences.
    report_put(&o, "%s", "");
    report_put(&o, "Stick %c at rest, over %d readings: X %d (%d to %d, a spread of %d), Y %d (%d to %d, a spread of %d).",
               stick, r->rest_readings, r->mean[0], r->rest_lo[0], r->rest_hi[0], r->spread[0], r->mean[1],
               r->rest_lo[1], r->rest_hi[1], r->spread[1]);
    if (r->rest_at_limit) {
        report_put(&o, "%s", cal_limit_message);
        report_put(&o, "%s", cal_limit_dosbox);
    }
    if (r->rest_moved) report_put(&o, "The stick moved while it was to rest: let go of it and measure again.");
    char problem_text[REPORT_WIN_W + 1];
    const char* problem = report_saved_problem(saved, problem_text, sizeof problem_text);
    if (!a_stick) report_put(&o, "Stick B has no saved calibration: only stick A is calibrated.");
    else if (source == REPORT_CAL_UNUSABLE) report_put(&o, "%s.", problem);
    else if (r->rest_direction == JOY_CENTRE) report_put(&o, "At rest it reads: centre.");
    else report_put(&o, "At rest it reads: %s: run the joystick setup.", rest_name);
    report_put(&o, "Round the edge, over %ld readings: X %d to %d, Y %d to %d.", static_cast<long>(r->sweep_readings), r->reach_lo[0],
               r->reach_hi[0], r->reach_lo[1], r->reach_hi[1]);
    char reach[8 * 24 + 1] = "";  // eight of `one` and their commas
    for (int d = 1; d < REPORT_DIRS; ++d) {
        char one[24];
        if (r->reach[d] < 0) snprintf(one, sizeof one, "%s none", cal_direction_names[d]);
        else snprintf(one, sizeof one, "%s %d %%", cal_direction_names[d], r->reach[d]);
        if (d > 1) strcat(reach, ", ");
        strcat(reach, one);
    }
    report_put(&o, "Reach: %s.", reach);
    if (r->circularity < 0) report_put(&o, "Circularity: not measured, the stick did not go every way.");
    else report_put(&o, "Circularity: %d %% (about 100 %% for a round gate, about 141 %% for a square one).", r->circularity);
    if (r->small != 0) report_put(&o, "%s", cal_small_message(r->small));
    else report_calibration_sentence(&o, "Suggested calibration", &r->suggested);
    if (a_stick) {
        // The 0 belongs to the short file: its label is then `problem`, which report_saved_problem
        // has set for that source.
        static const char* const what[4] = {"Built-in calibration", "Saved calibration (RUNEFORG.OPT)", 0,
                                            "In runeforg.opt"};
        report_calibration_sentence(&o, what[source] ? what[source] : problem, &saved->cal);
    }
    return static_cast<uint16_t>(o.at - out);
}
