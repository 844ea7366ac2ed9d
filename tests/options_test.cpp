// The options file and the joystick setup routines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "joystick/joystick.h"
#include "support/scripted_machine.h"

using host::Record;
using host::ScriptedMachine;
namespace act = host::act;

namespace {

// A record whose every byte says where it is, with a seed to tell two apart.
OptionsRecord patterned(uint8_t seed) {
    // Byte i holds i * 7 + seed modulo 256, so with seed 1 byte 40 holds 281 - 256 = 25. The
    // pattern repeats after 256 bytes, but two records with different seeds differ at every byte,
    // which makes a byte left over from the wrong record show up.
    OptionsRecord r;
    uint8_t* b = reinterpret_cast<uint8_t*>(&r);
    for (std::size_t i = 0; i < sizeof r; ++i) b[i] = static_cast<uint8_t>(i * 7 + seed);
    return r;
}

// The length is passed along with the pointer, so zero bytes inside the record don't cut the
// string short and comparisons cover all 492 bytes.
std::string bytes_of(const OptionsRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// The step is 3 where patterned() uses 7. With seeds 0x40 and 1, as in the OptLoad length test,
// the two never agree at the same offset, since that would need 4 * i to equal 63 modulo 256.
std::string file_bytes(uint8_t seed, std::size_t length) {
    std::string s(length, '\0');
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>(i * 3 + seed);
    return s;
}

// File services whose writes report every byte done while only the first
// `lost_after` land (-1: all), with the bits of `garbled` flipped.
host::FileFaults lying(long lost_after, uint8_t garbled) {
    // The faults not set here keep their defaults, so creating, renaming and closing behave as on
    // a healthy disk and the lie about the data is the one thing wrong.
    host::FileFaults f;
    f.lost_after = lost_after;
    f.garbled = garbled;
    return f;
}

}  // namespace

TEST(OptionsRecordLayout, CalibrationFirstThenTheSuitesBytesLittleEndian) {
    EXPECT_EQ(sizeof(OptionsRecord), 492u);
    EXPECT_EQ(offsetof(OptionsRecord, suite_settings), 20u);
    EXPECT_EQ(offsetof(JoyCalibration, y_low), 12u);
    ScriptedMachine sm;
    // y_low = 0x0102 stored low byte first.
    std::string file(492, '\0');
    file[12] = 0x02;
    file[13] = 0x01;
    sm.write_file("runeforg.opt", file);
    // Offsets 12 and 13 start as 84 and 91, so y_low would read 0x5B54 if the load left them
    // alone.
    OptionsRecord r = patterned(0);
    ASSERT_EQ(opt_load(&r), 1);
    EXPECT_EQ(r.calibration.y_low, 0x0102);
}

TEST(OptLoad, TakesAFileOfAnyLengthAndLeavesTheRestOfTheRecord) {
    struct Case {
        const char* what;
        std::size_t length;
    } cases[] = {{"empty", 0}, {"odd bytes", 7}, {"calibration only", 20}, {"exact", 492}, {"longer", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMachine sm;
        std::string file = file_bytes(0x40, c.length);
        sm.write_file("RUNEFORG.OPT", file);  // names match without regard to case
        OptionsRecord r = patterned(1);
        std::string expected = bytes_of(r);
        // The file's bytes cover the front of the record and the old pattern stays behind them.
        // Length 7 replaces bytes 0 to 6 and keeps 7 to 491; length 700 fills the record and its
        // last 208 bytes are ignored; length 0 changes nothing, yet the load still returns 1.
        expected.replace(0, std::min<std::size_t>(c.length, 492), file.substr(0, 492));
        EXPECT_EQ(opt_load(&r), 1);
        EXPECT_EQ(bytes_of(r), expected);
        EXPECT_EQ(sm.pc().files.open_handles(), 0);
    }
}

TEST(OptLoad, WithoutAFileReturnsZeroAndLeavesTheRecord) {
    ScriptedMachine sm;
    OptionsRecord r = patterned(2);
    std::string before = bytes_of(r);
    EXPECT_EQ(opt_load(&r), 0);
    EXPECT_EQ(bytes_of(r), before);
    // The same record goes through a second failing load, so it must still hold its first pattern
    // afterwards.
    std::filesystem::create_directory(sm.host_path("runeforg.opt"));
    EXPECT_EQ(opt_load(&r), 0) << "a directory of that name is no options file";
    EXPECT_EQ(bytes_of(r), before);
}

TEST(OptSave, WritesTheWholeRecordThatLoadsBackTheSame) {
    ScriptedMachine sm;
    sm.write_file("runeforg.opt", file_bytes(9, 30));  // an old, short file is replaced
    OptionsRecord saved = patterned(3);
    EXPECT_EQ(opt_save(&saved), 1);
    std::string on_disk;
    ASSERT_TRUE(sm.read_file("runeforg.opt", on_disk));
    EXPECT_EQ(on_disk, bytes_of(saved));
    EXPECT_FALSE(sm.exists(opt_temp_name)) << "nothing is left beside it";
    // Seed 4 differs from seed 3 at every byte, so the match below can come from the load alone.
    OptionsRecord loaded = patterned(4);
    EXPECT_EQ(opt_load(&loaded), 1);
    EXPECT_EQ(bytes_of(loaded), bytes_of(saved));
    EXPECT_EQ(sm.pc().files.open_handles(), 0);
}

TEST(OptSave, AFailedSaveReportsZeroAndKeepsTheFileThatWasThere) {
    struct Case {
        const char* what;
        // The first number limits how many bytes get written, with -1 for no limit; the flags then
        // fail the create, the rename and the close in that order. A limit of 491 stops one byte
        // short of the 492-byte record.
        host::FileFaults faults;
    } cases[] = {
        {"nothing written", {0, false, false, false}},
        {"disk full midway", {100, false, false, false}},
        {"one byte short", {491, false, false, false}},
        {"cannot create", {-1, true, false, false}},
        {"cannot rename", {-1, false, true, false}},
        {"close reports an error", {-1, false, false, true}},
        // Writes reported done that did not land as written: only reading
        // the file back shows them.
        {"said written, nothing landed", lying(0, 0)},
        {"said written, the end lost", lying(300, 0)},
        {"said written, bytes changed", lying(-1, 0x40)},
    };
    for (const Case& c : cases) {
        for (bool had_file : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.what << (had_file ? ", old file" : ", no old file"));
            ScriptedMachine sm;
            std::string old = file_bytes(0x11, 492);
            if (had_file) sm.write_file("runeforg.opt", old);
            // The faults go in once the old file is in place and are cleared before the checks, so
            // opt_save() alone runs under them.
            sm.pc().files.faults = c.faults;
            OptionsRecord r = patterned(5);
            EXPECT_EQ(opt_save(&r), 0);
            sm.pc().files.faults = host::FileFaults();
            std::string now;
            // With no old file the name must stay absent: a failed save may not leave a partial
            // options file that a later opt_load() would accept, since that takes any length.
            EXPECT_EQ(sm.read_file("runeforg.opt", now), had_file);
            if (had_file) EXPECT_EQ(now, old);
            EXPECT_FALSE(sm.exists(opt_temp_name)) << "the half-written copy is removed";
            EXPECT_EQ(sm.pc().files.open_handles(), 0);
        }
    }
}

TEST(JoyCheckSetup, WithoutAPortNothingIsLoadedOrRun) {
    ScriptedMachine sm;
    sm.program("joysetup.exe", [](const std::vector<std::string>&) { return 0; });
    sm.write_file("runeforg.opt", file_bytes(0x22, 492));
    sm.now(act::stick(250, 250));
    OptionsRecord r = patterned(6);
    // This first call shows that the file loads while a stick is plugged in, so the zero after
    // unplugging is due to the port. It also leaves joy_present at 1, which the second call has to
    // reset.
    ASSERT_EQ(joy_check_setup(&r), 1);
    ASSERT_EQ(joy_present, 1);

    sm.now(act::unplug_stick());
    // The first call filled the record from the file, so it is patterned again to make another
    // load visible.
    r = patterned(6);
    std::string before = bytes_of(r);
    EXPECT_EQ(joy_check_setup(&r), 0);
    EXPECT_EQ(joy_present, 0);
    EXPECT_EQ(bytes_of(r), before) << "the options file was not read";
    // The record of calls spans both halves of the test, so the successful load started nothing
    // either.
    EXPECT_TRUE(sm.calls(Record::RUN_PROGRAM).empty());
}

TEST(JoyCheckSetup, WithAReadableFileLoadsItAndRunsNothing) {
    ScriptedMachine sm;
    std::string file = file_bytes(0x33, 492);
    sm.write_file("runeforg.opt", file);
    // A stick resting at 0, 0 still counts as present.
    sm.now(act::stick(0, 0));
    OptionsRecord r = patterned(7);
    EXPECT_EQ(joy_check_setup(&r), 1);
    EXPECT_EQ(joy_present, 1);
    EXPECT_EQ(bytes_of(r), file);
    EXPECT_TRUE(sm.calls(Record::RUN_PROGRAM).empty());
}

TEST(JoyCheckSetup, WithoutAFileRunsTheSetupOnceAndLoadsWhatItLeaves) {
    ScriptedMachine sm;
    sm.now(act::stick(250, 250));
    std::string made = file_bytes(0x44, 492);
    std::vector<std::vector<std::string>> runs;
    sm.program("joysetup.exe", [&](const std::vector<std::string>& args) {
        runs.push_back(args);
        // The file appears only while the utility runs, so the record can match it only if the
        // load is tried again afterwards.
        sm.write_file("runeforg.opt", made);
        return 3;  // its exit status does not matter
    });
    OptionsRecord r = patterned(8);
    EXPECT_EQ(joy_check_setup(&r), 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].empty()) << "the setup utility gets no arguments";
    auto starts = sm.calls(Record::RUN_PROGRAM);
    ASSERT_EQ(starts.size(), 1u);
    // Waiting matters because the options file isn't there to load until the utility has done its
    // work.
    EXPECT_EQ(starts[0].mode, RUN_WAIT);
    EXPECT_EQ(starts[0].file, "joysetup.exe");
    EXPECT_EQ(bytes_of(r), made);
}

// A setup that could not be started is said, and why; the port still
// answers and the record is untouched.
TEST(JoyCheckSetup, APortAnswersEvenWhenTheSetupLeavesNoFileOrCannotStartAndWhyIsSaid) {
    struct Case {
        const char* name;
        std::function<void(ScriptedMachine&, int&)> make;
        const char* said;  // on row 8, or nullptr for no message
    };
    const Case cases[] = {
        {"setup writes nothing",
         [](ScriptedMachine& sm, int& runs) {
             // The comma expression counts the run and then returns 1 as the exit status.
             sm.program("joysetup.exe", [&runs](const std::vector<std::string>&) { return ++runs, 1; });
         },
         nullptr},
        {"no setup utility", [](ScriptedMachine&, int&) {}, "Unable to start joysetup.exe!"},
        {"not enough memory", [](ScriptedMachine& sm, int&) { sm.program_fails("joysetup.exe", RUN_NO_MEMORY); },
         "Not enough memory to start joysetup.exe."},
        {"not a program", [](ScriptedMachine& sm, int&) { sm.program_fails("joysetup.exe", RUN_NOT_PROGRAM); },
         "joysetup.exe is not a program."},
        {"ended at once by a signal",
         [](ScriptedMachine& sm, int&) { sm.program_fails("joysetup.exe", RUN_ENDED_SIGNAL, 11); },
         "Unable to start joysetup.exe: it was ended at once by signal 11."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMachine sm;
        sm.poll_limit = 100000;
        sm.now(act::stick(250, 250));
        int runs = 0;
        c.make(sm, runs);
        std::string message;
        // Row 8 is captured one poll before Enter arrives, because the key dismisses the message.
        // Where no message is expected, the captured text must not mention joysetup, and an empty
        // capture passes too.
        sm.at_poll(10, [&](host::Machine&) { message = sm.text(0, 8, 80); });
        sm.at_poll(11, act::key(KEY_ENTER));
        OptionsRecord r = patterned(9);
        std::string before = bytes_of(r);
        EXPECT_EQ(joy_check_setup(&r), 1);
        EXPECT_EQ(joy_present, 1);
        EXPECT_EQ(bytes_of(r), before);
        // A start that fails is recorded as well, so this also shows that it isn't retried.
        EXPECT_EQ(sm.calls(Record::RUN_PROGRAM).size(), 1u);
        if (c.said) {
            EXPECT_NE(message.find(c.said), std::string::npos) << message;
            EXPECT_TRUE(sm.pc().keyboard.empty()) << "the message took the key";
        } else {
            EXPECT_EQ(runs, 1);
            EXPECT_EQ(message.find("joysetup"), std::string::npos) << message;
        }
    }
}

TEST(JoyWaitRelease, ReturnsWithinTwoPausesOfTheRelease) {
    ScriptedMachine sm;
    sm.now(act::stick(250, 250, 1));
    sm.at_ms(100, act::stick(250, 250, 0));
    joy_wait_release();
    EXPECT_GE(sm.now_us(), 100000u);
    // Readings come every 5 ms. If the one at 100 ms still finds the button held, the one at 105
    // ms sees the release, and the pause that follows it ends at 110 ms.
    EXPECT_LE(sm.now_us(), 110000u);
    for (const Record& d : sm.calls(Record::DELAY)) EXPECT_EQ(d.ms, 5);
    EXPECT_EQ(sm.calls(Record::PORT_OUT).size(), sm.calls(Record::DELAY).size()) << "a reading before each pause";
}

TEST(JoyWaitRelease, WithNoButtonOrNoPortOneReadingAndOnePause) {
    for (bool port : {true, false}) {
        SCOPED_TRACE(port ? "no button held" : "no game port");
        ScriptedMachine sm;
        if (port) sm.now(act::stick(250, 250, 0));
        joy_wait_release();
        auto delays = sm.calls(Record::DELAY);
        ASSERT_EQ(delays.size(), 1u);
        EXPECT_EQ(delays[0].ms, 5);
        // One 5 ms pause is all the time that passes, so nothing else in the routine waits.
        EXPECT_EQ(sm.now_us(), 5000u);
        // Without a port no write is recorded, yet the pause is still taken.
        EXPECT_EQ(sm.calls(Record::PORT_OUT).size(), port ? 1u : 0u);
    }
}
