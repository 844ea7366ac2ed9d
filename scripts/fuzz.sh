#!/usr/bin/env bash
# Builds the fuzz targets (fuzz preset: clang, libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs them side by side for the given number
# of seconds (default 30), from the seed inputs (tests/fuzz/seeds.py) and
# what earlier runs kept in build/fuzz/corpus/<target>.  JOBS workers in all
# (default one a target): each target gets an equal share, at least one, and
# what is left over goes to dialog_fuzz, the slowest; a target with more than
# one worker runs them with libFuzzer's -jobs, sharing its corpus folder.
# Prints each target's executions and executions a second.  Fails on a finding; the input is left
# in build/fuzz/findings.
#
#   scripts/fuzz.sh [SECONDS] [JOBS] [TARGET...]
#
# With --coverage it fuzzes nothing: it builds the targets with clang's
# source-based coverage (the fuzz-coverage preset, in build/fuzz-coverage),
# runs every input of each target's corpus and the seeds once, and prints the
# line and branch coverage of each product source file that a target links
# (whatever is under src/) and the total.  The merged profile is left in
# build/fuzz-coverage/fuzz.profdata, for llvm-cov show.
#
#   scripts/fuzz.sh --coverage [TARGET...]
#
# Targets: every tests/fuzz/*_fuzz.cpp.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
need_packages cmake ninja-build clang libclang-rt-14-dev libsdl2-dev python3
all=()
for f in tests/fuzz/*_fuzz.cpp; do all+=("$(basename "$f" .cpp)"); done

if [ "${1:-}" = --coverage ]; then
    need_packages llvm-14
    targets=("${@:2}")
    [ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
    cmake --preset fuzz-coverage >/dev/null
    cmake --build --preset fuzz-coverage >/dev/null
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    python3 tests/fuzz/seeds.py "$work/seeds"
    objects=()
    for t in "${targets[@]}"; do
        mkdir -p "$work/seeds/$t" build/fuzz/corpus/"$t"
        # One run of every input; a finding here fails the command.
        LLVM_PROFILE_FILE="$work/profiles/$t-%p.profraw" build/fuzz-coverage/tests/fuzz/"$t" -runs=0 -timeout=60 \
            -rss_limit_mb=4096 build/fuzz/corpus/"$t" "$work/seeds/$t" >"$work/$t.log" 2>&1 ||
            { tail -30 "$work/$t.log" >&2; echo "$t failed on its corpus" >&2; exit 1; }
        echo "$t: $(ls build/fuzz/corpus/"$t" | wc -l) corpus inputs and $(ls "$work/seeds/$t" | wc -l) seeds" >&2
        objects+=(-object "build/fuzz-coverage/tests/fuzz/$t")
    done
    # The merged profile stays, for llvm-cov show on one file.
    llvm-profdata-14 merge -sparse -o build/fuzz-coverage/fuzz.profdata "$work"/profiles/*.profraw
    # The product files are the ones under src/ that the targets' coverage
    # maps name: whatever the targets link, and nothing of the test machinery.
    llvm-cov-14 export -summary-only -instr-profile=build/fuzz-coverage/fuzz.profdata "${objects[@]}" |
        python3 scripts/coverage_table.py .
    exit 0
fi

seconds=${1:-30}
targets=("${@:3}")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
jobs=${2:-${#targets[@]}}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
seeds=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$seeds" "$logs"' EXIT
python3 tests/fuzz/seeds.py "$seeds"
mkdir -p build/fuzz/findings

# The dialog fuzzer checks and puts back only the entries a dialog touched;
# the seeds once more with the whole folder read back after every run, and
# with both ways compared.
if [[ " ${targets[*]} " == *" dialog_fuzz "* ]]; then
    for how in whole both; do
        DIALOG_FUZZ_FOLDER=$how build/fuzz/tests/fuzz/dialog_fuzz -runs=0 "$seeds/dialog_fuzz" >"$logs/folder-$how.log" 2>&1 ||
            { tail -30 "$logs/folder-$how.log" >&2; echo "dialog_fuzz failed with DIALOG_FUZZ_FOLDER=$how" >&2; exit 1; }
    done
fi

share=$(( jobs / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
spare=$(( jobs - share * ${#targets[@]} ))
[ "$spare" -ge 0 ] || spare=0

# A worker's folders on /dev/shm are removed when it ends; those of workers
# that were killed are removed here, once nothing runs in them.  The worker's
# process number is the first part after "_fuzz.", whatever follows it (a
# copy of this script in another checkout may run workers that keep files
# named so beside their folders).
sweep() {
    local d pid
    for d in /dev/shm/*_fuzz.*; do
        [ -e "$d" ] || continue
        pid=${d#*_fuzz.}
        pid=${pid%%.*}
        [[ $pid =~ ^[0-9]+$ ]] || continue
        kill -0 "$pid" 2>/dev/null || rm -rf "$d"
    done
}

here=$(pwd)
pids=()
for t in "${targets[@]}"; do
    n=$share
    if [ "$t" = dialog_fuzz ]; then n=$(( share + spare )); fi
    corpus=build/fuzz/corpus/$t
    mkdir -p "$corpus"
    rm -f build/fuzz/findings/"$t"-*
    args=(-max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$here/build/fuzz/findings/$t-"
          -timeout=20 -rss_limit_mb=4096)
    # Inputs no longer than a target can use: longer ones only cost time.
    case $t in
        # 150 entries and 128 steps.  Its inputs differ a hundredfold in what
        # a run costs (a save the disk refuses, retried a hundred times, against
        # a message box), so libFuzzer gives the slow ones less of its time.
        dialog_fuzz) args+=(-max_len=2048 -entropic_scale_per_exec_time=1) ;;
        dos_path_fuzz) args+=(-max_len=512) ;;
        *) args+=(-max_len=1024) ;;             # past the options record too
    esac
    echo "$t: $n worker(s), $seconds s"
    mkdir "$logs/$t"
    if [ "$n" -gt 1 ]; then
        # Workers of their own that share the corpus folder, each logging
        # to fuzz-N.log in the folder it runs in.
        (cd "$logs/$t" && "$here/build/fuzz/tests/fuzz/$t" "${args[@]}" -jobs="$n" -workers="$n" \
            "$here/$corpus" "$seeds/$t" >/dev/null 2>&1) &
    else
        build/fuzz/tests/fuzz/$t "${args[@]}" "$corpus" "$seeds/$t" >"$logs/$t/fuzz-0.log" 2>&1 &
    fi
    pids+=($!)
done
status=0
for p in "${pids[@]}"; do wait "$p" || status=1; done
sweep

total=0
for t in "${targets[@]}"; do
    # Each worker's final figures, added up.
    runs=0
    for log in "$logs/$t"/fuzz-*.log; do
        n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        runs=$(( runs + ${n:-0} ))
        if grep -q 'ERROR: libFuzzer\|^finding:\|ERROR: AddressSanitizer\|runtime error' "$log"; then
            grep -A30 -m1 'ERROR: libFuzzer\|^finding:\|ERROR: AddressSanitizer\|runtime error' "$log" >&2 || true
        fi
    done
    total=$(( total + runs ))
    echo "$t: $runs executions, $(( runs / (seconds > 0 ? seconds : 1) )) a second"
done
echo "all targets: $total executions"
if compgen -G "build/fuzz/findings/*" >/dev/null; then
    echo "fuzzing found a fault: $(ls build/fuzz/findings)" >&2
    exit 1
fi
exit $status
