// The joystick report: its arithmetic on measured readings, and the program
// on the scripted machine from the live view to the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "joystat/joystat.h"
#include "joystick/calibrate.h"
#include "joystick/joystick.h"
#include "platform/codes.h"
#include "platform/host/sticks/stick_demo.h"
#include "support/fresh_start.h"
#include "support/scripted_machine.h"
#include "support/screen_rows.h"
#include "ui/filedlg.h"

using host::ScriptedMachine;
namespace act = host::act;

namespace {

// A reading in the game port's counts, where x grows to the right and y grows downwards: (390,
// 110) round a centre of (250, 250) is up-right. The members are plain int, so the geometry below
// can multiply before it divides; measure narrows them to int16_t when it hands a reading to the
// report.
struct Point {
    int x, y;
};

// The readings of a stick going straight from each point to the next, `steps`
// readings a leg, and back to the first: the edge of a gate.
std::vector<Point> round_the(const std::vector<Point>& corners, int steps) {
    std::vector<Point> out;
    for (size_t i = 0; i < corners.size(); ++i) {
        // The modulo joins the last corner to the first, so the path is closed without the caller
        // repeating its first corner.
        Point a = corners[i], b = corners[(i + 1) % corners.size()];
        // k stops one short of `steps`, so a corner comes in once, as the start of its own leg,
        // and not again as the end of the leg before. Four corners at 40 steps give 160 readings,
        // the count the text test expects as "sweep.readings 160". Multiplying before dividing
        // keeps the points between corners: 500 * 1 / 40 is 12, where 1 / 40 alone would be 0.
        for (int k = 0; k < steps; ++k) out.push_back({a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps});
    }
    return out;
}

// A circle of `radius` round (cx, cy), in `n` readings.
std::vector<Point> circle(int cx, int cy, int radius, int n) {
    std::vector<Point> out;
    for (int i = 0; i < n; ++i) {
        // The angle starts at the right and, as y grows downwards, turns towards the bottom.
        // lround gives the nearest whole count: at 45 degrees a radius of 250 puts 176.78 on each
        // axis, which becomes 177, so a diagonal reading can lie slightly outside the true circle.
        double a = 2 * M_PI * i / n;
        out.push_back({cx + static_cast<int>(std::lround(radius * std::cos(a))),
                       cy + static_cast<int>(std::lround(radius * std::sin(a)))});
    }
    return out;
}

// Flattens a calibration to ten values, X before Y and each axis from lowest to highest. The
// tables of expected suggestions are written in this order, and a vector compares and prints in
// one go when a check fails.
std::vector<int16_t> fields(const JoyCalibration& c) {
    return {c.x_min, c.x_low, c.x_centre, c.x_high, c.x_max, c.y_min, c.y_low, c.y_centre, c.y_high, c.y_max};
}

// Runs a whole measurement on given readings without the program: begin, the rest, the end of the
// rest, the sweep, then the result. The sweep's reaches are taken from the mean of the rest, so
// the rest has to be closed before the first sweep reading. Without `saved` the report works with
// the default calibration and is told that it is the built-in one.
ReportResult measure(int16_t stick, const std::vector<Point>& rest, const std::vector<Point>& sweep,
                     const JoyCalibration* saved = nullptr) {
    ReportMeasure m;
    report_begin(&m, stick);
    for (Point p : rest) report_rest(&m, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    report_rest_done(&m);
    for (Point p : sweep) report_sweep(&m, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    JoyCalibration def;
    joy_default_calibration(&def);
    ReportResult r;
    // The last value is the length of the options file in bytes: 20 is ten 16-bit values, a
    // calibration that is whole.
    ReportSaved s = {saved ? *saved : def, static_cast<int16_t>(saved ? REPORT_CAL_FILE : REPORT_CAL_BUILT_IN), 20};
    report_result(&m, &s, &r);
    return r;
}

// Copies slots 1 to 8, up first and then clockwise to up-left. Slot 0 is left out, so an index in
// the vector is one less than the direction it stands for.
std::vector<int16_t> reach(const ReportResult& r) { return std::vector<int16_t>(r.reach + 1, r.reach + 9); }

// A rest that wanders between lo and hi on X and Y in turn.
std::vector<Point> noisy_rest(int cx, int cy, int noise) {
    std::vector<Point> out;
    for (int i = 0; i < REPORT_REST_READINGS; ++i) {
        // The pattern repeats after five readings, and 120 readings are 24 whole turns of it, so
        // the offsets cancel and the mean is exactly (cx, cy).
        int d = (i % 5) - 2;  // -2 .. 2
        // X rises while Y falls. The division truncates towards zero, which keeps the offsets
        // symmetric: a noise of 31 gives -31, -15, 0, 15 and 31, a spread of 62, twice the noise.
        out.push_back({cx + d * noise / 2, cy - d * noise / 2});
    }
    return out;
}

// By default a complete rest; a smaller `n` makes a part of one, to which a test appends readings
// that differ.
std::vector<Point> still(int x, int y, int n = REPORT_REST_READINGS) { return std::vector<Point>(n, Point{x, y}); }

// `n` characters of ordinary text, as a paste brings them, without a letter
// that answers the report's screens.
std::string pasted_text(size_t n) {
    // The sentence has no a, b, n or w, the letters the tests type to answer the screens. A word
    // added here with one of them would start a measurement or open a dialog in the middle of a
    // paste.
    const std::string words = "The quick fox jumps over the idle dog, 0123456789 times; ";
    std::string out;
    while (out.size() < n) out += words;
    // The loop overshoots by up to a sentence, so the text is cut back to exactly `n` characters.
    return out.substr(0, n);
}

}  // namespace

// One table row is one complete measurement. An empty `reach` means that neither the reaches nor
// the circularity are checked for that row, and an empty `suggested` that no suggestion is
// checked, as for a range that is too small.
TEST(ReportArithmetic, RestReachCircularityAndSuggestionFromMeasuredReadings) {
    const std::vector<Point> square = round_the({{0, 0}, {500, 0}, {500, 500}, {0, 500}}, 40);
    struct Case {
        const char* what;
        std::vector<Point> rest, sweep;
        // Index 0 is X and index 1 is Y, as in the result. The spread is the highest reading less
        // the lowest, not a deviation from the mean.
        int16_t mean[2], spread[2];
        std::vector<int16_t> reach;  // up, up-right, ... up-left
        // How far the diagonals reach against the axes, in percent: about 100 for a round gate and
        // 141 for a square one, whose corners lie the square root of 2 further out. It is -1 when
        // a direction was not reached.
        int16_t circularity;
        // The axes whose range is too small, as a mask of CAL_AXIS_X and CAL_AXIS_Y; 0 means that
        // the range will do.
        uint8_t small;
        std::vector<int16_t> suggested;  // when the range will do
        // Judged by the built-in calibration, because these rows pass no saved one. Its thresholds
        // are 125 and 375, so a mean of (122, 121) lies below the low one on both axes and reads
        // up-left, and (100, 250) reads left.
        uint8_t rest_direction;
    } cases[] = {
        {"a square gate round a still centre", still(250, 250), square, {250, 250}, {0, 0},
         {100, 141, 100, 141, 100, 141, 100, 141}, 141, 0,
         {0, 125, 250, 375, 500, 0, 125, 250, 375, 500}, JOY_CENTRE},
        // Whole counts on a circle: a diagonal's 177 of 250 is a shade over
        // 1/sqrt 2, and the bins keep (225, 1) above the centre, 249 up.
        {"a round gate", still(250, 250), circle(250, 250, 250, 64), {250, 250}, {0, 0},
         {100, 100, 100, 100, 100, 100, 100, 100}, 101, 0,
         {0, 125, 250, 375, 500, 0, 125, 250, 375, 500}, JOY_CENTRE},
        // Noise of 10 counts each way: every threshold keeps 3 spreads (60)
        // from the mean, further out than halfway on a short range.
        {"a noisy rest on a short range", noisy_rest(250, 250, 10), circle(250, 250, 80, 64), {250, 250}, {20, 20},
         {100, 101, 100, 101, 100, 101, 100, 101}, 101, 0,
         {170, 190, 250, 310, 330, 170, 190, 250, 310, 330}, JOY_CENTRE},
        // The mean of a noisy rest, rounded: 100 readings at 120 and 20 at 131.
        {"a rest off the centre", [] {
             // The sum on X is 100 * 120 + 20 * 131 = 14620, and over 120 readings that is 121.83.
             // The expected 122 therefore shows rounding to the nearest count, where truncation
             // would give 121.
             std::vector<Point> r = still(120, 121, 100);
             for (int i = 0; i < 20; ++i) r.push_back({131, 121});
             return r;
         }(), square, {122, 121}, {11, 0}, {}, 0, 0,
         {0, 61, 122, 311, 500, 0, 60, 121, 310, 500}, JOY_UP_LEFT},
        // Corners 100 counts to the left but 300 to the right: each side is
        // scaled by its own reach, so the gate is still square.
        {"an uneven square gate", still(100, 250),
         round_the({{0, 0}, {400, 0}, {400, 500}, {0, 500}}, 40), {100, 250}, {0, 0},
         {100, 141, 100, 141, 100, 141, 100, 141}, 141, 0,
         {0, 50, 100, 250, 400, 0, 125, 250, 375, 500}, JOY_LEFT},
        // Its jitter in the sweep reaches nowhere: the setup's least reach
        // round the rest (a quarter of the centre's count) is not left.
        {"a stick that never leaves the centre", noisy_rest(250, 250, 2), noisy_rest(250, 250, 2), {250, 250}, {4, 4},
         {-1, -1, -1, -1, -1, -1, -1, -1}, -1, CAL_AXIS_X | CAL_AXIS_Y, {}, JOY_CENTRE},
        {"a stick that moves only up and down", still(250, 250),
         round_the({{250, 0}, {250, 500}}, 50), {250, 250}, {0, 0},
         {100, -1, -1, -1, 100, -1, -1, -1}, -1, CAL_AXIS_X, {}, JOY_CENTRE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportResult r = measure(REPORT_STICK_A, c.rest, c.sweep);
        EXPECT_EQ(r.mean[0], c.mean[0]);
        EXPECT_EQ(r.mean[1], c.mean[1]);
        EXPECT_EQ(r.spread[0], c.spread[0]);
        EXPECT_EQ(r.spread[1], c.spread[1]);
        // A reach is a percentage of the axis's own range on that side, and a direction the stick
        // never went to is -1. The check is skipped for the rest off the centre, whose sides have
        // uneven lengths.
        if (!c.reach.empty()) EXPECT_EQ(reach(r), c.reach);
        if (!c.reach.empty()) EXPECT_EQ(r.circularity, c.circularity);
        EXPECT_EQ(r.small, c.small);
        // A suggested threshold is halfway from the mean to the farthest reading, unless three
        // spreads of the rest lie further out. With a mean of 122 the low one is 122 / 2 = 61 and
        // the high one (122 + 500) / 2 = 311. On the short range halfway is 40 counts but three
        // spreads are 60, so the thresholds are 190 and 310.
        if (!c.suggested.empty()) EXPECT_EQ(fields(r.suggested), c.suggested);
        EXPECT_EQ(r.rest_direction, c.rest_direction);
        EXPECT_EQ(r.rest_readings, static_cast<int16_t>(c.rest.size()));
    }
}

// The diagonal corners lie 140 counts out on both axes where the straight ones lie 200 out. Each
// axis is thus at 0.7 of its reach, and 0.7 times the square root of 2 is 0.99, the 99 expected
// for the diagonals and for the circularity.
TEST(ReportArithmetic, TheFarthestReadingEachWayIsKeptWithItsCounts) {
    // An octagon: the diagonals cut at 70 % of the axes' reach.
    ReportResult r = measure(REPORT_STICK_A, still(250, 250),
                             round_the({{250, 50}, {390, 110}, {450, 250}, {390, 390}, {250, 450}, {110, 390},
                                        {50, 250}, {110, 110}},
                                       20));
    EXPECT_EQ(reach(r), (std::vector<int16_t>{100, 99, 100, 99, 100, 99, 100, 99}));
    EXPECT_EQ(r.circularity, 99);
    // The result keeps the raw counts of the farthest reading beside its percentage. The corner
    // itself is found again because round_the puts each corner in the sweep exactly.
    EXPECT_EQ(r.far_x[JOY_UP_RIGHT], 390);
    EXPECT_EQ(r.far_y[JOY_UP_RIGHT], 110);
    EXPECT_EQ(r.far_x[JOY_LEFT], 50);
    // These two are the extremes of an axis over the sweep, with 0 for X and 1 for Y, whatever
    // direction the stick was in at the time.
    EXPECT_EQ(r.reach_lo[0], 50);
    EXPECT_EQ(r.reach_hi[1], 450);
}

TEST(ReportArithmetic, ARestThatWandersAsFarAsTheSetupsLeastReachIsSaidToHaveMoved) {
    const std::vector<Point> square = round_the({{0, 0}, {500, 0}, {500, 500}, {0, 500}}, 40);
    // Half a rest at Y 250 and half at Y 100, so Y has a spread of 150. X moves by a single count
    // in the second half, far less than a quarter of its mean, which is why Y alone is reported as
    // moved.
    std::vector<Point> wandering = still(250, 250, 60);
    for (int i = 0; i < 60; ++i) wandering.push_back({250 + i % 2, 100});  // mean Y 175: 43 is a quarter
    ReportResult moved = measure(REPORT_STICK_A, wandering, square);
    EXPECT_EQ(moved.rest_moved, CAL_AXIS_Y);
    char text[REPORT_TEXT_MAX];
    // report_text returns the length without the closing zero. Both arguments are worked out
    // before the string copies anything, so the buffer is already filled when it is read.
    std::string t(text, report_text(&moved, "\n", text, sizeof text));
    EXPECT_NE(t.find("\nrest.steady no\n"), std::string::npos);
    EXPECT_NE(t.find("\nThe stick moved while it was to rest: let go of it and measure again.\n"), std::string::npos);

    // Jitter short of a quarter of the centre's count is noise, not a move.
    EXPECT_EQ(measure(REPORT_STICK_A, noisy_rest(250, 250, 30), square).rest_moved, 0);  // a spread of 60
    // A quarter of 250 is 62 in whole counts. A spread of 60 stays below it and 62 reaches it, so
    // the two checks pin the limit as inclusive: a spread equal to the quarter counts as a move.
    EXPECT_EQ(measure(REPORT_STICK_A, noisy_rest(250, 250, 31), square).rest_moved, CAL_AXIS_X | CAL_AXIS_Y);  // 62
}

// The format is a contract for programs as well as people: facts of a key and its value, one empty
// line, then sentences. The order of the facts is compared too, so a new fact in the report needs
// its place in `head`.
TEST(ReportText, OneFactALineThenSentencesWithTheMachinesLineEnd) {
    // Deliberately far from the stick's real range: its high thresholds are 160, so a rest near
    // 250 lies beyond them on both axes and reads down-right. That gives the sentence advising the
    // joystick setup something to say.
    JoyCalibration saved = {10, 60, 110, 160, 210, 10, 60, 110, 160, 210};
    // A noise of 4 puts X between 247 and 255 and Y between 245 and 253, each with a spread of 8.
    // Three spreads are 24, well short of halfway, so the suggested thresholds are the halfway
    // ones: 251 / 2 = 125 and (251 + 500) / 2 = 375 on X.
    ReportResult a = measure(REPORT_STICK_A, noisy_rest(251, 249, 4),
                             round_the({{0, 0}, {500, 0}, {500, 500}, {0, 500}}, 40), &saved);
    char text[REPORT_TEXT_MAX];
    uint16_t n = report_text(&a, "\r\n", text, sizeof text);
    // The count leaves out the closing zero, and the equality also shows that no zero stands
    // inside the text. The program can therefore use the returned number as the length to write.
    ASSERT_EQ(n, strlen(text));
    std::string t(text, n);
    std::vector<std::string> lines;
    // The loop ends only when `at` lands exactly on the end of the text, so the last line must
    // have its line end as well; a tail without one stops the test at the assertion.
    for (size_t at = 0; at < t.size();) {
        size_t end = t.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        lines.push_back(t.substr(at, end - at));
        at = end + 2;
    }
    // The empty string at the end is the blank line that separates the facts from the sentences. A
    // reader of the facts can stop there, as the demo test does.
    const std::vector<std::string> head = {
        "stick A", "calibration runeforg.opt", "rest.readings 120",
        "rest.x.mean 251", "rest.x.lowest 247", "rest.x.highest 255", "rest.x.spread 8",
        "rest.y.mean 249", "rest.y.lowest 245", "rest.y.highest 253", "rest.y.spread 8",
        "rest.direction down-right", "rest.steady yes", "sweep.readings 160",
        "reach.x.lowest 0", "reach.x.highest 500", "reach.y.lowest 0", "reach.y.highest 500",
        "reach.up 100", "reach.up-right 141", "reach.right 100", "reach.down-right 141",
        "reach.down 100", "reach.down-left 141", "reach.left 100", "reach.up-left 141",
        "circularity 141", "range ok",
        "suggested.x.min 0", "suggested.x.low 125", "suggested.x.centre 251", "suggested.x.high 375",
        "suggested.x.max 500", "suggested.y.min 0", "suggested.y.low 124", "suggested.y.centre 249",
        "suggested.y.high 374", "suggested.y.max 500",
        "saved.x.min 10", "saved.x.low 60", "saved.x.centre 110", "saved.x.high 160", "saved.x.max 210",
        "saved.y.min 10", "saved.y.low 60", "saved.y.centre 110", "saved.y.high 160", "saved.y.max 210",
        "",
    };
    // Strictly greater, so that begin() + head.size() stays inside the vector and at least one
    // sentence is left for front() and back().
    ASSERT_GT(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    const std::vector<std::string> sentences(lines.begin() + head.size(), lines.end());
    EXPECT_EQ(sentences.front(),
              "Stick A at rest, over 120 readings: X 251 (247 to 255, a spread of 8), Y 249 (245 to 253, a spread of 8).");
    EXPECT_EQ(sentences[1], "At rest it reads: down-right: run the joystick setup.");
    EXPECT_EQ(sentences.back(),
              "Saved calibration (RUNEFORG.OPT): X 10 60 110 160 210, Y 10 60 110 160 210 "
              "(lowest, threshold, centre, threshold, highest).");

    // Stick B, never moved: no saved calibration of its own, no suggestion,
    // and the setup's own words for a range too small.
    ReportResult b = measure(REPORT_STICK_B, still(300, 310), still(300, 310, 50));
    n = report_text(&b, "\n", text, sizeof text);
    t.assign(text, n);
    EXPECT_NE(t.find("stick B\ncalibration built-in\n"), std::string::npos);
    EXPECT_NE(t.find("\nrest.direction none\nrest.steady yes\n"), std::string::npos);
    EXPECT_NE(t.find("\nreach.up-left none\ncircularity none\nrange too-small x y\n\n"), std::string::npos) << t;
    // The keys are absent, not written with an empty value. Stick A lists its "saved." lines even
    // when it uses the built-in calibration, so their absence here belongs to stick B.
    EXPECT_EQ(t.find("suggested."), std::string::npos);
    EXPECT_EQ(t.find("saved."), std::string::npos);
    EXPECT_NE(t.find(std::string("\n") + cal_small_message(CAL_AXIS_X | CAL_AXIS_Y) + "\n"), std::string::npos);
    // Asked for LF, the report has no CR anywhere: its texts, the setup's message included, bring
    // no line ends of their own.
    EXPECT_EQ(t.find('\r'), std::string::npos);

    // A buffer too small for the report is filled and ended, never overrun.
    char small[64];
    // The filling makes an overrun visible. The report is told of 40 bytes: 39 characters and the
    // closing zero at index 39, so index 40 is the first byte it must not touch and has to be 'Z'
    // still.
    std::memset(small, 'Z', sizeof small);
    n = report_text(&a, "\n", small, 40);
    EXPECT_EQ(n, 39);
    EXPECT_EQ(small[39], '\0');
    EXPECT_EQ(small[40], 'Z');
}

// Goes through the combinations of stick, range, calibration source, rest direction and
// circularity, and measures the length each gives. A sentence or fact added to the report shows up
// here when REPORT_TEXT_MAX no longer holds it; since report_text cuts silently, a user would
// otherwise get a file without its end.
TEST(ReportText, TheLongestReportFitsItsBufferWhole) {
    // Every count as wide as it can be, every line in each of its forms.
    size_t longest = 0;
    for (int16_t stick : {REPORT_STICK_A, REPORT_STICK_B})
        for (uint8_t small : {0, CAL_AXIS_X | CAL_AXIS_Y})
            for (int16_t source = REPORT_CAL_BUILT_IN; source <= REPORT_CAL_UNUSABLE; ++source)
                for (uint8_t direction : {uint8_t(JOY_CENTRE), uint8_t(JOY_DOWN_RIGHT), uint8_t(JOY_NO_PORT)})
                    for (int16_t circularity : {-1, 32767}) {
                        ReportResult r;
                        // Gives a defined value to the members not set below, so the length found
                        // does not depend on what was on the stack.
                        std::memset(&r, 0, sizeof r);
                        r.stick = stick;
                        r.rest_readings = REPORT_REST_READINGS;
                        // The sweep's count is the one number here wider than 16 bits, and its
                        // largest value takes ten digits.
                        r.sweep_readings = INT32_MAX;
                        for (int i = 0; i < 2; ++i) {
                            r.mean[i] = r.rest_lo[i] = r.rest_hi[i] = r.spread[i] = JOY_MAX_POLLS;
                            r.reach_lo[i] = r.reach_hi[i] = JOY_MAX_POLLS;
                        }
                        for (int d = 1; d < REPORT_DIRS; ++d) r.reach[d] = 141;
                        r.circularity = circularity;
                        r.small = small;
                        // Relies on a calibration being ten int16_t members in a row from x_min to
                        // y_max; another member between them, or a change of type, would break the
                        // loop below.
                        int16_t* fields[2] = {&r.suggested.x_min, &r.saved.cal.x_min};
                        for (int16_t* f : fields)
                            for (int i = 0; i < 10; ++i) f[i] = -32768;
                        r.saved.source = source;
                        r.saved.bytes = 19;
                        r.rest_direction = direction;
                        r.rest_moved = CAL_AXIS_X;
                        // Twice the real size, so that a report too long for REPORT_TEXT_MAX is
                        // measured at its full length. In a buffer of the real size it would be
                        // cut and appear to fit.
                        static char text[2 * REPORT_TEXT_MAX];
                        size_t n = report_text(&r, "\r\n", text, sizeof text);
                        // A report that filled even this buffer would have been cut, and its
                        // length would say nothing. The 1 is for the closing zero, here and in the
                        // final check.
                        ASSERT_LT(n + 1, sizeof text);
                        longest = std::max(longest, n);
                    }
    EXPECT_LT(longest + 1, static_cast<size_t>(REPORT_TEXT_MAX)) << "the longest report would be cut";
    // Guards the test itself: if the result above stopped bringing out the long forms, the check
    // before this one would pass without having tested them.
    EXPECT_GT(longest, 1500u);  // the widest forms were reached
}

namespace {

// The report program driven by a timeline: the sticks, keys and looks at
// the screen at virtual times.
struct Report : ::testing::Test {
    ScriptedMachine sm;
    Report() {
        sm.poll_limit = 2'000'000;
        sm.poll_cost_us = 50;
        sm.pc().mouse.installed = true;
    }
    int run() { return sm.run_app(report_main, {"joystat.exe"}).status; }
    void at(uint64_t ms, host::Action a) { sm.at_ms(ms, std::move(a)); }
    // Inside row `row` of the window, from its second column.
    std::string row(int r, int length = REPORT_WIN_W - 1) const {
        return sm.text(REPORT_WIN_X + 1, REPORT_WIN_Y + r, length);
    }
    std::string screen_text() const {
        std::string all;
        // The newline after each row keeps a search from matching text that runs from the end of
        // one row into the start of the next.
        for (int r = 0; r < 25; ++r) all += sm.text(0, r, 80) + "\n";
        return all;
    }
    // Steps taken in turn, each once what the screen shows allows it: looked
    // at every 50 ms of the first `until_ms`, after which Esc is typed a few
    // times to leave whatever is left undone.
    struct Step {
        std::function<bool()> ready;
        host::Action act;
    };
    std::vector<Step> steps;
    size_t steps_taken = 0;
    // Queues the looks before the run, one every 50 ms, and takes at most one step at each look.
    // The program thus has time to redraw before the next step is judged. The steps are read while
    // the program runs, so `steps` must be left alone until run() returns.
    void take_steps(uint64_t until_ms) {
        for (uint64_t t = 50; t < until_ms; t += 50) {
            at(t, [this](host::Machine& m) {
                // The index moves on as the step is taken, so no step is taken twice. A step that
                // never becomes ready holds back those after it, and steps_taken then tells the
                // test where the run got stuck.
                if (steps_taken < steps.size() && steps[steps_taken].ready()) steps[steps_taken++].act(m);
            });
        }
        // Five presses 100 ms apart, because one Esc may only close a dialog and leave the program
        // running behind it. They also keep a failed run from going on without end.
        for (uint64_t t = until_ms; t < until_ms + 500; t += 100) at(t, act::key(KEY_ESC));
    }
    bool shows(const std::string& text) const { return screen_text().find(text) != std::string::npos; }
    // Whether the report file holds every one of `facts` as a line of its own.
    static ::testing::AssertionResult has_lines(const std::string& file, const std::vector<std::string>& facts) {
        for (const std::string& f : facts) {
            // A fact has to match a whole line: the newline on both sides keeps "reach.up 100"
            // from being found in a longer line. The first line of the file has no newline before
            // it, so rfind with position 0 tests whether the file begins with the fact.
            if (file.find("\n" + f + "\n") == std::string::npos && file.rfind(f + "\n", 0) != 0) {
                return ::testing::AssertionFailure() << "no line \"" << f << "\" in\n" << file;
            }
        }
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

// Both axes stay just below 768, so the stick counts as plugged in but its rest is close enough to
// the limit for the warning. The warning is looked for twice, because the screen and the file are
// made separately.
TEST_F(Report, ARestAtTheLimitOfTheCountIsSaidOnTheScreenAndInTheFile) {
    // Counts a machine too fast for the port reads at rest; 768 on both
    // axes would be a stick not plugged in, which cannot be measured.
    sm.now(act::stick(760, 757));
    at(100, act::type("a"));
    // The rest begins with the key at 100 ms and lasts about three seconds, so by 3600 ms the
    // program is in the sweep and Enter ends it. The other timelines here keep the same distance.
    at(3600, act::key(KEY_ENTER));  // the sweep: the stick never moved
    std::string shown;
    at(3800, [&](host::Machine&) { shown = row(5) + "\n" + row(6); });
    at(3900, act::type("w"));
    at(4000, act::key(KEY_ENTER));
    at(4200, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_WRITTEN);
    EXPECT_NE(shown.find(cal_limit_message), std::string::npos) << shown;
    EXPECT_NE(shown.find(cal_limit_dosbox), std::string::npos) << shown;
    std::string file;
    ASSERT_TRUE(sm.read_file("JOYSTAT.TXT", file));
    EXPECT_TRUE(has_lines(file, {"rest.x.mean 760", "rest.y.mean 757", cal_limit_message, cal_limit_dosbox}));
}

TEST_F(Report, AStickAtTheLimitNowAndThenCanBeMeasuredAndItsRestIsAtTheLimit) {
    // A machine too fast for the port reads the stick at the limit of the
    // count on both axes now and then, just short of it otherwise: a choice
    // made on such a reading still measures it.
    sm.now(act::stick(762, 760));
    // The reading at the limit is in force when "a" is typed at 150 ms and gone at 300 ms. The
    // choice thus falls on a reading that looks like a missing stick, while nearly the whole rest
    // is measured just short of the limit.
    at(100, act::stick(768, 768));
    at(150, act::type("a"));
    at(300, act::stick(762, 760));
    at(3800, act::key(KEY_ENTER));  // the sweep
    std::string shown;
    at(4000, [&](host::Machine&) { shown = screen_text(); });
    at(4100, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_NOT_WRITTEN);
    EXPECT_EQ(shown.find("not plugged in"), std::string::npos) << shown;
    EXPECT_NE(shown.find(cal_limit_message), std::string::npos) << shown;
}

TEST_F(Report, StickAMeasuredRoundASquareGateAndWrittenAsJoystatTxt) {
    // A pattern instead of an empty screen, so that a cell the program failed to put back differs
    // from what was there before.
    sm.fill_pattern();
    std::vector<uint8_t> before = sm.screen();
    sm.now(act::stick(250, 250));
    sm.now(act::stick_b(100, 400, 0));
    std::string live_a, live_b, resting, sweeping, report_title, report_rest, right_edge;
    at(50, [&](host::Machine&) {
        // Collects the column of the right frame, one character a row. Text in a row that ran too
        // long would overwrite it.
        for (int r = 0; r < REPORT_WIN_H; ++r) right_edge += sm.text(REPORT_WIN_X + REPORT_WIN_W, REPORT_WIN_Y + r, 1);
        live_a = row(2, 30);
        live_b = row(2 + 0, REPORT_WIN_W - 1).substr(39, 22);
    });
    at(100, act::type("a"));
    at(1000, [&](host::Machine&) { resting = row(2); });
    // The rest ends 3 seconds on; the stick then goes round the corners.
    uint64_t t = 3400;
    at(t - 100, [&](host::Machine&) { sweeping = row(2); });
    // Corners and the middles of the sides, so all eight directions are visited. Each position is
    // held for 100 ms, several times the roughly 25 ms between readings, so none of them falls
    // between two readings.
    for (Point p : std::vector<Point>{{0, 0}, {250, 0}, {500, 0}, {500, 250}, {500, 500}, {250, 500}, {0, 500}, {0, 250}}) {
        at(t, act::stick(p.x, p.y));
        t += 100;
    }
    // The stick is let go before Enter ends the sweep. Readings back at the centre do not lessen
    // the reaches, since the farthest one each way is kept.
    at(t, act::stick(250, 250));
    at(t + 100, act::key(KEY_ENTER));
    at(t + 300, [&](host::Machine&) {
        report_title = row(0);
        report_rest = row(3);
    });
    at(t + 400, act::type("w"));
    at(t + 500, act::key(KEY_ENTER));  // the name offered: JOYSTAT
    at(t + 700, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_WRITTEN);

    EXPECT_EQ(live_a, " Stick A  X:250  Y:250        ");
    // 0xBA is the double vertical line in the PC character set, here once for each row of the
    // window.
    EXPECT_EQ(right_edge, std::string(REPORT_WIN_H, '\xBA')) << "nothing drawn over the frame";
    EXPECT_EQ(live_b, "Stick B  X:100  Y:400 ");
    EXPECT_NE(resting.find("Let go of the stick"), std::string::npos) << resting;
    EXPECT_NE(sweeping.find("Move the stick round its edge"), std::string::npos) << sweeping;
    EXPECT_NE(report_title.find("Joystick report: stick A"), std::string::npos) << report_title;
    EXPECT_EQ(report_rest.substr(0, 46), "  X                 250    250     250       0");
    EXPECT_EQ(sm.screen(), before) << "the window is gone and the screen as it was";

    std::string file;
    ASSERT_TRUE(sm.read_file("JOYSTAT.TXT", file));
    EXPECT_EQ(file.find('\r'), std::string::npos) << "LF lines on Linux";
    EXPECT_TRUE(has_lines(file, {"stick A", "calibration built-in", "rest.readings 120", "rest.x.mean 250",
                                 "rest.x.spread 0", "rest.direction centre", "reach.x.lowest 0", "reach.y.highest 500",
                                 "reach.up 100", "reach.up-right 141", "reach.down-left 141", "circularity 141",
                                 "range ok", "suggested.x.low 125", "saved.y.max 500",
                                 "At rest it reads: centre."}));
    EXPECT_EQ(file.back(), '\n');
}

TEST_F(Report, StickBsSweepEndsWithButtonThreeAndEscLeavesWithoutAFile) {
    // An options file is there, and the report on stick B still has to say that this stick has no
    // saved calibration: the file's calibration is stick A's.
    sm.write_file("runeforg.opt", std::string(492, '\0'));
    sm.now(act::stick(250, 250));
    sm.now(act::stick_b(300, 300, 0));
    std::string sweeping, title, calibration_note;
    // A capital letter on purpose; other tests type it small, and both have to choose the stick.
    at(100, act::type("B"));
    uint64_t t = 3400;
    at(t - 100, [&](host::Machine&) { sweeping = row(3); });
    const std::vector<Point> round = circle(300, 300, 200, 32);
    // The comma makes both the call and the step of the clock part of the loop's body. 32
    // positions of 50 ms move t from 3400 to 5000, so the button events below come after the full
    // round.
    for (Point p : round) at(t, act::stick_b(p.x, p.y)), t += 50;
    at(t, act::stick(250, 250, 1));  // stick A's button 1 does not end stick B's sweep
    at(t + 100, act::stick(250, 250, 0));
    // Buttons 3 and 4 of a PC game port belong to the second stick, so its first button is the one
    // the screen calls button 3. It is pressed and released before the report appears and is read.
    at(t + 200, act::stick_b(300, 300, 1));  // button 3
    at(t + 300, act::stick_b(300, 300, 0));
    at(t + 500, [&](host::Machine&) {
        title = row(0);
        calibration_note = row(5);
    });
    at(t + 600, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_NOT_WRITTEN);
    EXPECT_NE(sweeping.find("button 3"), std::string::npos) << sweeping;
    EXPECT_NE(title.find("Joystick report: stick B"), std::string::npos) << title;
    EXPECT_NE(calibration_note.find("Stick B has no saved calibration"), std::string::npos) << calibration_note;
    EXPECT_FALSE(sm.exists("JOYSTAT.TXT"));
}

TEST_F(Report, AStickThatIsNotPluggedInCannotBeMeasuredAndAStillOneIsTooSmall) {
    sm.now(act::stick(250, 250));  // no stick B
    std::string message, live_b, report_range;
    at(100, act::type("b"));
    at(200, [&](host::Machine&) { message = sm.text(0, 8, 80); });
    // Enter closes the message about stick B; the live view is back before its row is read and "a"
    // is typed.
    at(250, act::key(KEY_ENTER));
    at(300, [&](host::Machine&) { live_b = row(2).substr(39, 34); });
    at(400, act::type("a"));
    // Stick A's readings end with its own one-shots, not after the 768
    // polls of stick B's, which never drop.
    unsigned polls_in_rest = 0;
    at(2000, [&](host::Machine& m) { polls_in_rest = m.port.reads_since_fire(); });
    at(3600, act::key(KEY_ENTER));  // the sweep: the stick never moved
    at(3800, [&](host::Machine&) { report_range = row(13); });
    at(3900, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_NOT_WRITTEN);
    EXPECT_NE(message.find("Stick B is not plugged in."), std::string::npos) << message;
    EXPECT_NE(live_b.find("X:768  Y:768"), std::string::npos) << live_b;
    // A stick at 250 is seen high for 250 polls and low at the next, which makes 251. Waiting for
    // the absent stick B as well would take the number to 768.
    EXPECT_EQ(polls_in_rest, 251u);
    EXPECT_NE(report_range.find(cal_small_message(CAL_AXIS_X | CAL_AXIS_Y)), std::string::npos) << report_range;
}

TEST_F(Report, WithoutAGamePortTheNoticeSaysWhatTheReportCannotDoAndTheStatusIsTwo) {
    // The test's notice, in the report's own words: it configures nothing.
    const struct {
        int row;
        std::string text;
        // A text-mode colour: the high digit is the background and the low one the text, so 0x1E
        // is yellow on blue and 0x1B light cyan on blue.
        uint8_t attr;
    } lines[] = {
        {9, "This machine does not have a game port installed!", 0x1E},
        {10, std::string(50, ' '), 0x1E},
        {11, "You cannot measure a joystick until you have", 0x1B},
        {12, "      installed a game port and joystick.", 0x1B},
        {13, std::string(50, ' '), 0x1E},
    };
    // The rows are compared while the notice is on the screen and judged after the run. The size
    // is checked first because an empty list, from a look that never ran, would otherwise pass.
    std::vector<::testing::AssertionResult> seen;
    at(1, [&](host::Machine&) {
        for (const auto& l : lines) seen.push_back(rows::reads(sm, 14, l.row, l.text, l.attr));
    });
    at(2, act::key(KEY_ENTER));
    EXPECT_EQ(run(), REPORT_NO_PORT);
    ASSERT_EQ(seen.size(), 5u);
    for (const auto& r : seen) EXPECT_TRUE(r);
}

TEST_F(Report, EscDuringTheRestOrTheSweepLeavesAtOnce) {
    // The rest lasts from 100 to about 3100 ms, so 1000 falls in it and 3800 in the sweep after
    // it.
    for (uint64_t esc_at : {1000u, 3800u}) {
        SCOPED_TRACE(esc_at);
        // A new machine for each time, so the clock starts again at zero and the screen of the
        // first run cannot pass for that of the second.
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.now(act::stick(250, 250));
        fresh.fill_pattern();
        std::vector<uint8_t> before = fresh.screen();
        fresh.at_ms(100, act::type("a"));
        fresh.at_ms(esc_at, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(report_main, {"joystat.exe"}).status, REPORT_NOT_WRITTEN);
        EXPECT_EQ(fresh.screen(), before);
        // The clock is in microseconds and esc_at in milliseconds. The 200 ms allowed are far less
        // than what is left of a rest at 1000 ms, so a program that finished its rest before it
        // looked at the key would fail.
        EXPECT_LT(fresh.now_us(), (esc_at + 200) * 1000) << "left soon after the key";
    }
}

TEST_F(Report, AClickOnALetterAnswersAsTypingItDoes) {
    sm.now(act::stick(250, 250));
    sm.now(act::stick_b(250, 250));
    // The mouse button is already down when the program starts: it answers
    // nothing until it has been let go.
    sm.now(act::buttons(host::MouseDriver::LEFT));
    std::string keys_row, resting_at_400, resting;
    int b_column = -1;
    at(100, [&](host::Machine&) {
        keys_row = sm.text(0, REPORT_WIN_Y + 18, 80);
        // The 1 steps from the bracket to the letter itself. If the text is not found, the
        // conversion gives -1 and the column becomes 0, which the ASSERT_GT after the run reports
        // together with the row that was read.
        b_column = static_cast<int>(keys_row.find("(B)")) + 1;
    });
    // A mouse driver in text mode counts eight units a character cell in both directions, hence
    // the factor. The column is read when this action runs, 100 ms after the look that found it.
    at(200, [&](host::Machine& m) { m.mouse.move_to(b_column * 8, (REPORT_WIN_Y + 18) * 8); });
    // By now the button has been held over the letter for 200 ms, long enough for a wrong answer
    // to show on the screen.
    at(400, [&](host::Machine&) { resting_at_400 = row(2); });
    at(500, act::buttons(0));
    // The first press seen after a release: this one is a click and answers as the letter would.
    at(600, act::buttons(host::MouseDriver::LEFT));
    at(700, act::buttons(0));
    at(1000, [&](host::Machine&) { resting = row(0) + row(2); });
    at(1100, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_NOT_WRITTEN);
    ASSERT_GT(b_column, 0) << keys_row;
    EXPECT_EQ(resting_at_400.find("Let go"), std::string::npos) << "the held button answered";
    EXPECT_NE(resting.find("stick B"), std::string::npos) << resting;
    EXPECT_NE(resting.find("Let go of the stick"), std::string::npos) << resting;
}

TEST_F(Report, LeftToTheDemoStickBothSticksGiveAFullReport) {
    host::DemoStick demo;  // as the terminal and the page play it
    sm.follow(&demo);
    std::string shown_a, shown_b;
    auto report_rows = [this] { return row(5) + "\n" + row(6) + "\n" + row(8) + "\n" + row(9) + "\n" + row(10) + "\n" + row(13); };
    // Makes the test that waits for one stick's report. It asks for the keys' row as well as the
    // title, so that the next key is not typed before the report's own keys are shown. The letter
    // is captured by value because the test outlives the call that made it.
    auto is_report = [this](char stick) {
        return [this, stick] { return row(0).find(std::string("report: stick ") + stick) != std::string::npos && shows("(N)ew"); };
    };
    // A comes two seconds in, B a while after the first report, whatever the
    // demo was doing then.
    uint64_t new_at = 0;
    // Each step waits for the screen rather than for a time, since the length of the demo's moves
    // is not the test's business. For stick B, seven backspaces erase the JOYSTAT the dialog
    // offers before the new name is typed, and the report adds the ending .TXT.
    steps = {
        {[this] { return sm.now_us() >= 2'000'000; }, act::type("a")},
        {is_report('A'), [&](host::Machine& m) { shown_a = report_rows(); act::type("w")(m); }},
        {[this] { return shows("Write the report to:"); }, act::key(KEY_ENTER)},
        {[this] { return shows("Written to JOYSTAT.TXT."); }, [&](host::Machine& m) { new_at = sm.now_us(); act::type("n")(m); }},
        {[&] { return shows("Measure a stick:") && sm.now_us() >= new_at + 3'500'000; }, act::type("b")},
        {is_report('B'), [&](host::Machine& m) { shown_b = report_rows(); act::type("w")(m); }},
        {[this] { return shows("Write the report to:"); }, act::type("\b\b\b\b\b\b\bSTICKB\r")},
        {[this] { return shows("Written to STICKB.TXT."); }, act::key(KEY_ESC)},
    };
    take_steps(60000);
    EXPECT_EQ(run(), REPORT_WRITTEN);
    // Compared before the results, because a run that stopped early leaves shown_b empty, and the
    // searches below for things that must not be there would then pass.
    ASSERT_EQ(steps_taken, steps.size()) << screen_text();

    for (const std::string& shown : {shown_a, shown_b}) {
        EXPECT_EQ(shown.find(" - "), std::string::npos) << "a direction not reached:\n" << shown;
        EXPECT_EQ(shown.find("moved"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("not measured"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("too small"), std::string::npos) << shown;
    }
    EXPECT_NE(shown_a.find("At rest it reads: centre"), std::string::npos) << shown_a;
    std::string a, b;
    ASSERT_TRUE(sm.read_file("JOYSTAT.TXT", a));
    ASSERT_TRUE(sm.read_file("STICKB.TXT", b));
    // Stick A's gate is square, stick B's round; each rest is still at 250.
    const std::vector<std::string> both = {"rest.x.mean 250", "rest.y.spread 0", "rest.steady yes", "reach.x.lowest 0",
                                           "reach.x.highest 500", "reach.y.lowest 0", "reach.y.highest 500",
                                           "reach.up 100", "reach.right 100", "reach.down 100", "reach.left 100",
                                           "range ok", "suggested.x.low 125", "suggested.y.high 375"};
    EXPECT_TRUE(has_lines(a, both));
    EXPECT_TRUE(has_lines(b, both));
    EXPECT_TRUE(has_lines(a, {"stick A", "rest.direction centre", "reach.up-right 141", "reach.down-left 141",
                              "circularity 141"}));
    EXPECT_TRUE(has_lines(b, {"stick B", "reach.up-right 100", "reach.down-left 100", "circularity 100"}));
    for (const std::string* file : {&a, &b}) {
        std::istringstream lines(*file);
        // Stops at the blank line, so only the facts are searched; the sentences after it are free
        // to use the word.
        for (std::string line; std::getline(lines, line) && !line.empty();) {
            // Stick B has no saved calibration to judge its rest by, so its direction is rightly
            // "none". In another fact the word would mean something the demo's sweep failed to
            // reach.
            if (line != "rest.direction none") EXPECT_EQ(line.find("none"), std::string::npos) << line;
        }
    }
    // What the demo was asked, in order: free in the live view, then the
    // measured stick still, round its edge, and free again.
    std::vector<std::pair<int16_t, int16_t>> asked;
    for (const host::Record& r : sm.calls(host::Record::STICK_ASK)) asked.push_back({r.stick, r.move});
    // Stick 0 is A and stick 1 is B. The whole list is compared, so an extra or repeated request
    // fails just as a missing one does.
    EXPECT_EQ(asked, (std::vector<std::pair<int16_t, int16_t>>{{0, STICK_ANY}, {1, STICK_ANY}, {0, STICK_REST},
                                                              {0, STICK_SWEEP}, {0, STICK_ANY}, {1, STICK_ANY},
                                                              {1, STICK_REST}, {1, STICK_SWEEP}}));
}

TEST(ReportKeys, EscAfterAPasteLeavesWithinHalfASecondWhereverItComes) {
    struct Case {
        const char* where;
        bool measure;       // A typed at 100 ms
        uint64_t paste_at;  // ms
    };
    // The rest begins at 100 ms and takes about three seconds, so 1000 ms is inside it and 3800 ms
    // is in the sweep, which waits for a key. The live view needs no letter first.
    const Case cases[] = {{"the live view", false, 500}, {"the rest", true, 1000}, {"the sweep", true, 3800}};
    for (const Case& c : cases) {
        for (size_t n : {400u, 2000u}) {
            SCOPED_TRACE(testing::Message() << c.where << ", " << n << " characters");
            ScriptedMachine sm;
            sm.poll_cost_us = 50;
            sm.now(act::stick(250, 250));
            if (c.measure) sm.at_ms(100, act::type("a"));
            // Esc is the last character, behind all the text. To leave in time the program has to
            // take in the whole paste quickly, not one key with each reading: at 25 ms a reading,
            // 400 characters would need ten seconds.
            sm.at_ms(c.paste_at, [&](host::Machine&) { sm.paste(pasted_text(n) + "\x1b"); });
            EXPECT_EQ(sm.run_app(report_main, {"joystat.exe"}).status, REPORT_NOT_WRITTEN);
            EXPECT_LT(sm.now_us(), (c.paste_at + 500) * 1000) << "Esc took effect late";
            EXPECT_EQ(sm.paste_left(), 0u);
        }
    }
}

TEST(ReportKeys, WithoutEscTheFirstKeyThatActsActsAndThePastedRestIsDropped) {
    ScriptedMachine sm;
    sm.poll_cost_us = 50;
    sm.now(act::stick(250, 250));
    sm.now(act::stick_b(250, 250));
    // "b" comes before "a" in the paste: stick B is measured, and nothing
    // of the paste is left for the steps after.
    sm.at_ms(100, [&](host::Machine&) { sm.paste("xz;b" + pasted_text(600)); });
    std::string title, keys_left;
    // Starts at 1, so that the check for 0 fails if the look at 400 ms never ran.
    size_t left = 1;
    sm.at_ms(400, [&](host::Machine& m) {
        title = sm.text(REPORT_WIN_X + 1, REPORT_WIN_Y, REPORT_WIN_W - 1);
        // Characters can wait in two places, in the paste not yet delivered and in the keyboard's
        // own buffer, so both are counted.
        left = sm.paste_left() + m.keyboard.size();
    });
    sm.at_ms(3400 + 300, act::key(KEY_ENTER));  // the sweep ends: the report
    sm.at_ms(3400 + 500, [&](host::Machine&) {
        keys_left = sm.text(REPORT_WIN_X + 1, REPORT_WIN_Y + REPORT_ROW_KEYS, REPORT_WIN_W - 1);
    });
    sm.at_ms(3400 + 600, act::key(KEY_ESC));
    EXPECT_EQ(sm.run_app(report_main, {"joystat.exe"}).status, REPORT_NOT_WRITTEN);
    EXPECT_NE(title.find("Joystick report: stick B"), std::string::npos) << title;
    EXPECT_EQ(left, 0u);
    EXPECT_NE(keys_left.find("(W)rite report"), std::string::npos) << "the report was reached: " << keys_left;
}

TEST_F(Report, TheScreenSaysWhenAWriteWillReplaceTheLastFileWithoutAsking) {
    // A file of that name from before the run is asked about; the one this
    // run wrote is written over without a question, as the screen says.
    for (bool there_before : {false, true}) {
        SCOPED_TRACE(there_before ? "JOYSTAT.TXT there before" : "no JOYSTAT.TXT");
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.pc().mouse.installed = true;
        // What the dialogs remember of files written outlasts a ScriptedMachine, because both
        // turns of the loop are one process. Without this the second turn would treat JOYSTAT.TXT
        // as its own and not ask.
        file_dialogs_reset();  // a new run
        if (there_before) fresh.write_file("JOYSTAT.TXT", "old");
        auto inside = [&](int r) { return fresh.text(REPORT_WIN_X + 1, REPORT_WIN_Y + r, REPORT_WIN_W - 1); };
        std::string first_keys, question, after_keys, after_note, second_keys, second_note, second_question;
        fresh.now(act::stick(250, 250));
        fresh.at_ms(100, act::type("a"));
        fresh.at_ms(3500, act::key(KEY_ENTER));
        fresh.at_ms(3700, [&](host::Machine& m) {
            first_keys = inside(REPORT_ROW_KEYS);
            // The w opens the dialog and the Enter behind it accepts the name offered there.
            act::type("w\r")(m);
        });
        fresh.at_ms(3800, [&](host::Machine& m) {
            question = fresh.text(0, 8, 80);
            // The answer is typed only when there is a question to take it; with no earlier file
            // the write has already been made and no key is due.
            if (there_before) act::type("c")(m);
        });
        fresh.at_ms(4000, [&](host::Machine& m) {
            after_keys = inside(REPORT_ROW_KEYS);
            after_note = inside(REPORT_ROW_WRITE);
            act::type("n")(m);
            // Moves the rest from (250, 250) to (200, 300), so the second report has other means
            // than the first and the file's contents tell which of the two was kept.
            act::stick(200, 300)(m);
        });
        fresh.at_ms(4100, act::type("a"));
        fresh.at_ms(7500, act::key(KEY_ENTER));
        fresh.at_ms(7700, [&](host::Machine& m) {
            second_keys = inside(REPORT_ROW_KEYS);
            second_note = inside(REPORT_ROW_WRITE);
            act::type("w\r")(m);
        });
        fresh.at_ms(7800, [&](host::Machine&) { second_question = fresh.text(0, 8, 80); });
        fresh.at_ms(8000, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(report_main, {"joystat.exe"}).status, REPORT_WRITTEN);

        EXPECT_EQ(first_keys.find("(W)rite report   (N)ew measurement"), 0u) << first_keys;
        // Compares two truth values, so the question has to appear when the file was there before
        // and must not appear when it was not.
        EXPECT_EQ(question.find("This file already exists!") != std::string::npos, there_before) << question;
        for (const std::string& keys : {after_keys, second_keys}) {
            EXPECT_EQ(keys.find("(W)rite again   (N)ew measurement   Esc quits"), 0u) << keys;
        }
        for (const std::string& note : {after_note, second_note}) {
            EXPECT_EQ(note.find("(W)rite again replaces JOYSTAT.TXT without asking."), 0u) << note;
        }
        EXPECT_EQ(second_question.find("already exists"), std::string::npos) << second_question;
        std::string file;
        ASSERT_TRUE(fresh.read_file("JOYSTAT.TXT", file));
        EXPECT_TRUE(has_lines(file, {"rest.x.mean 200", "rest.y.mean 300"})) << "the second report replaced the first";
    }
}

TEST_F(Report, APathPastedIntoTheSaveDialogArrivesWholeUpToTheField) {
    // The directories must exist before the run, since the test is about the name arriving whole
    // and not about making a path.
    std::filesystem::create_directories(sm.dir() + "/REPORTS/2026/DECEMBER");
    // 60 characters; the dialog's field takes 30 of them.
    const std::string path = "REPORTS\\2026\\DECEMBER\\STICK-AB\\AND-THE-REST-OF-A-LONG-PATH.X";
    ASSERT_EQ(path.size(), 60u);
    sm.now(act::stick(250, 250));
    std::string written, keys;
    at(100, act::type("a"));
    at(3500, act::key(KEY_ENTER));
    at(3700, act::type("w"));
    // Seven backspaces remove the offered JOYSTAT, so the path starts at the beginning of the
    // field. The first 30 characters end exactly after STICK-AB; the rest has to be dropped
    // without disturbing the Enter that closes the paste.
    at(3800, [&](host::Machine&) { sm.paste(std::string(7, '\b') + path + "\r"); });
    at(4000, [&](host::Machine&) {
        written = row(REPORT_ROW_WRITTEN);
        keys = row(REPORT_ROW_KEYS);
    });
    at(4100, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_WRITTEN);
    std::string file;
    // The same path as the host sees it: the backslashes have become slashes, and .TXT was added
    // because the cut name has no ending.
    EXPECT_TRUE(sm.read_file("REPORTS/2026/DECEMBER/STICK-AB.TXT", file)) << "saved under the field's 30 characters";
    EXPECT_TRUE(has_lines(file, {"stick A"}));
    EXPECT_EQ(sm.paste_left(), 0u);
    // Too long for the dialog to offer again: the next write asks for a name.
    EXPECT_EQ(written.find("Written; the name is too long to be offered again."), 0u) << written;
    EXPECT_EQ(keys.find("(W)rite report"), 0u) << keys;
}

TEST(ReportArithmetic, ASweepLongerThanSixteenBitsIsCountedWhole) {
    // About 17 minutes of readings one every 25 ms.
    ReportMeasure m;
    report_begin(&m, REPORT_STICK_A);
    for (int i = 0; i < REPORT_REST_READINGS; ++i) report_rest(&m, 250, 250);
    report_rest_done(&m);
    const std::vector<Point> edge = circle(250, 250, 250, 64);
    // 40000 readings are 625 whole rounds of the 64 points. The number lies above 32767, the most
    // an int16_t can hold, so a count kept in one would come out negative in the report.
    for (int i = 0; i < 40000; ++i) report_sweep(&m, static_cast<int16_t>(edge[i % 64].x), static_cast<int16_t>(edge[i % 64].y));
    JoyCalibration def;
    joy_default_calibration(&def);
    ReportSaved saved = {def, REPORT_CAL_BUILT_IN, 0};
    ReportResult r;
    report_result(&m, &saved, &r);
    char text[REPORT_TEXT_MAX];
    std::string t(text, report_text(&r, "\n", text, sizeof text));
    EXPECT_NE(t.find("\nsweep.readings 40000\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nRound the edge, over 40000 readings: "), std::string::npos) << t;
}

namespace {

// An options file of `length` bytes: `cal` little-endian, then a pattern.
std::string options_file(const std::vector<int16_t>& cal, size_t length) {
    std::string bytes;
    for (int16_t v : cal) {
        // The low byte goes first: 160 becomes A0 00. Masking each half keeps the result the same
        // whatever the byte order of the machine running the test.
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>((v >> 8) & 0xFF);
    }
    while (bytes.size() < length) bytes += static_cast<char>('a' + bytes.size() % 26);
    // Cuts as well as fills: a length of 5 leaves two whole values and the low byte of the third,
    // and a length of 0 an empty file. The letters used as filling would be noticed if they were
    // read as calibration values.
    return bytes.substr(0, length);
}

}  // namespace

// The line between usable and too short is at 20 bytes, so 19 and 20 are both tried, along with
// longer files whose extra bytes must not matter. A short file has to give the built-in values
// throughout: had the 5 bytes been used in part, saved.x.min would be 10 and not 0.
TEST_F(Report, TheCalibrationSaysWhereItComesFromAndAShortFileIsNeverMixedIn) {
    // Unlike the built-in calibration in all ten values, so a fact shows which of the two was
    // used. Its high thresholds are 160 and 170, so the stick resting at 250 reads down-right.
    const std::vector<int16_t> good = {10, 60, 110, 160, 210, 20, 70, 120, 170, 220};
    const std::vector<int16_t> unordered = {10, 160, 110, 60, 210, 20, 70, 120, 170, 220};  // low above the centre
    const char* const lines_file = "Lines: stick A's thresholds from RUNEFORG.OPT.";
    const char* const unusable = "runeforg.opt holds no usable calibration: run the joystick setup";
    struct Case {
        const char* what;
        // Tells a missing file from an empty one. Both have no bytes, but the program describes
        // them in different words.
        bool file;
        std::string bytes;
        std::string live;                 // the live view's line under the plots
        std::string words;                // the report screen's line under the calibration
        std::vector<std::string> facts;   // lines of the written report
    } cases[] = {
        {"no file", false, "", "Lines: the built-in calibration (no RUNEFORG.OPT).", "(built-in: there is no RUNEFORG.OPT",
         {"calibration built-in", "saved.x.min 0", "saved.x.low 125", "saved.y.max 500"}},
        {"0 bytes", true, options_file(good, 0), "runeforg.opt is too short (0 bytes): built-in calibration",
         "(runeforg.opt is too short (0 bytes): built-in calibration)",
         {"calibration built-in short-file 0", "saved.x.min 0", "saved.y.max 500",
          "runeforg.opt is too short (0 bytes): built-in calibration: X 0 125 250 375 500, Y 0 125 250 375 500 "
          "(lowest, threshold, centre, threshold, highest)."}},
        {"5 bytes", true, options_file(good, 5), "runeforg.opt is too short (5 bytes): built-in calibration",
         "(runeforg.opt is too short (5 bytes): built-in calibration)",
         {"calibration built-in short-file 5", "saved.x.min 0", "saved.x.low 125",
          "saved.x.centre 250", "rest.direction centre"}},
        {"19 bytes", true, options_file(good, 19), "runeforg.opt is too short (19 bytes): built-in calibration",
         "(runeforg.opt is too short (19 bytes): built-in calibration)",
         {"calibration built-in short-file 19", "saved.x.min 0", "saved.y.high 375",
          "saved.y.max 500"}},
        {"20 bytes", true, options_file(good, 20), lines_file, "(saved: stick A's calibration in RUNEFORG.OPT)",
         {"calibration runeforg.opt", "saved.x.min 10", "saved.y.max 220",
          "rest.direction down-right"}},
        {"492 bytes", true, options_file(good, 492), lines_file, "(saved: stick A's calibration in RUNEFORG.OPT)",
         {"calibration runeforg.opt", "saved.x.low 60", "saved.y.centre 120"}},
        {"600 bytes", true, options_file(good, 600), lines_file, "(saved: stick A's calibration in RUNEFORG.OPT)",
         {"calibration runeforg.opt", "saved.x.high 160", "saved.y.max 220"}},
        {"values out of order", true, options_file(unordered, 492), unusable, std::string("(") + unusable + ")",
         {"calibration unusable-file", "rest.direction none", "saved.x.low 160",
          std::string(unusable) + "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        if (c.file) fresh.write_file("runeforg.opt", c.bytes);
        fresh.now(act::stick(250, 250));
        std::string live, rest_line, words;
        // Read at 50 ms, before "a" replaces the live view.
        fresh.at_ms(50, [&](host::Machine&) { live = fresh.text(REPORT_WIN_X + 1, REPORT_WIN_Y + 16, REPORT_WIN_W - 1); });
        fresh.at_ms(100, act::type("a"));
        fresh.at_ms(3600, act::key(KEY_ENTER));  // the sweep ends where it began
        fresh.at_ms(3800, [&](host::Machine&) {
            rest_line = fresh.text(REPORT_WIN_X + 1, REPORT_WIN_Y + 5, REPORT_WIN_W - 1);
            words = fresh.text(REPORT_WIN_X + 1, REPORT_WIN_Y + 15, REPORT_WIN_W - 1);
        });
        fresh.at_ms(3900, act::type("w"));
        fresh.at_ms(4000, act::key(KEY_ENTER));
        fresh.at_ms(4200, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(report_main, {"joystat.exe"}).status, REPORT_WRITTEN);
        EXPECT_NE(live.find(c.live), std::string::npos) << live;
        EXPECT_NE(words.find(c.words), std::string::npos) << words;
        // With values out of order no direction can be worked out, so the rest's line gives the
        // reason in its place. The other rows of the table do have a direction to show there.
        if (std::string(c.what) == "values out of order") EXPECT_NE(rest_line.find(unusable), std::string::npos) << rest_line;
        std::string file;
        ASSERT_TRUE(fresh.read_file("JOYSTAT.TXT", file));
        EXPECT_TRUE(has_lines(file, c.facts));
    }
}

TEST_F(Report, APortThatGoesAwayIsNotPluggedInAndCannotBeMeasured) {
    sm.now(act::stick(250, 250));
    sm.now(act::stick_b(250, 250));
    std::string live_a, live_b, message;
    // The port goes away after the program has started, so this is not the start without a port,
    // which shows a notice and ends with its own status. Here the live view stays and marks both
    // sticks.
    at(50, act::unplug_stick());
    at(200, [&](host::Machine&) {
        live_a = row(3, 30);
        live_b = row(3).substr(39, 30);
    });
    at(300, act::type("a"));
    at(400, [&](host::Machine&) { message = sm.text(0, 8, 80); });
    // Enter closes the message; the Esc after it then ends the program from the live view.
    at(500, act::key(KEY_ENTER));
    at(600, act::key(KEY_ESC));
    EXPECT_EQ(run(), REPORT_NOT_WRITTEN);
    EXPECT_NE(live_a.find("(not plugged in)"), std::string::npos) << live_a;
    EXPECT_NE(live_b.find("(not plugged in)"), std::string::npos) << live_b;
    EXPECT_NE(message.find("Stick A is not plugged in."), std::string::npos) << message;
}

// The port gone (a js_event stream whose FIFO was removed, a pad's device
// that went away) while a stick is measured.
TEST_F(Report, AStickThatGoesAwayDuringItsMeasurementEndsItWithAMessage) {
    struct Case {
        const char* what;
        uint64_t at_ms;  // the rest lasts from 100 to about 3,100 ms
        int16_t stick;
        host::Action away;
        // Counted from the moment the port goes away, in virtual time. 600 ms is far shorter than
        // the rest, so the message cannot simply be waiting for the rest to run out.
        uint64_t told_within_ms;
    } cases[] = {
        {"stick A, during the rest", 1000, REPORT_STICK_A, act::unplug_stick(), 600},
        {"stick A, during the sweep", 3800, REPORT_STICK_A, act::unplug_stick(), 600},
        {"stick B, during the rest", 1000, REPORT_STICK_B, act::unplug_stick(), 600},
        {"stick B, during the sweep", 3800, REPORT_STICK_B, act::unplug_stick(), 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine fresh;
        fresh.poll_cost_us = 50;
        fresh.poll_limit = 200'000;
        fresh.now(act::stick(250, 250));
        fresh.now(act::stick_b(250, 250));
        fresh.at_ms(100, act::type(c.stick == REPORT_STICK_A ? "a" : "b"));
        fresh.at_ms(c.at_ms, c.away);
        uint64_t told_at = 0;
        std::string message, live;
        // Looked for every 10 ms from the moment it went away.
        for (uint64_t t = c.at_ms; t < c.at_ms + 1000; t += 10) {
            // t is captured by value because each look needs its own time; the loop's variable
            // will have moved on and gone by the time the looks run.
            fresh.at_ms(t, [&, t](host::Machine&) {
                std::string r = fresh.text(0, 8, 80);
                // Keeps the first sighting only. Zero can stand for "not seen yet" because the
                // looks start at 1000 ms at the earliest.
                if (told_at == 0 && r.find("went away") != std::string::npos) told_at = t, message = r;
            });
        }
        // Enter closes the message after the last look at it. The row read 200 ms later therefore
        // shows the live view, to which the program has to return instead of ending.
        fresh.at_ms(c.at_ms + 1100, act::key(KEY_ENTER));
        fresh.at_ms(c.at_ms + 1300, [&](host::Machine&) { live = fresh.text(0, REPORT_WIN_Y + 3, 80); });
        fresh.at_ms(c.at_ms + 1400, act::key(KEY_ESC));
        EXPECT_EQ(fresh.run_app(report_main, {"joystat.exe"}).status, REPORT_NOT_WRITTEN);
        ASSERT_NE(told_at, 0u) << "no message";
        // Both times are unsigned, but no look comes before c.at_ms, and the assertion above has
        // ruled out the zero, so the difference cannot wrap round.
        EXPECT_LE(told_at - c.at_ms, c.told_within_ms);
        EXPECT_NE(message.find(c.stick == REPORT_STICK_A ? "Stick A went away during its measurement."
                                                          : "Stick B went away during its measurement."),
                  std::string::npos)
            << message;
        EXPECT_NE(live.find("(not plugged in)"), std::string::npos) << "back in the live view: " << live;
    }
}
