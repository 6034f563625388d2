#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for SECONDS (default 60)
# on a copy of its seeds and regression inputs, so the checked-in corpus never grows. Runs as many
# targets at a time as there are cores (FUZZ_PARALLEL to change that). Fails when a fuzzer finds a
# crash, a leak, a timeout or a broken property; the input is left in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh

echo "== fuzzers (clang)"
scripts/build.sh fuzz

# Each target with the longest input it is given, from the one list of fuzz/targets.txt.
mapfile -t targets < <(awk '!/^#/ && NF { print $1, $3 }' fuzz/targets.txt)

# Runs one target; its log and its answer (0 or the fuzzer's exit status) land in its run folder.
run() {
    local name=$1 maxLength=$2
    local folder=build-fuzz/runs/$name
    rm -rf "$folder"
    mkdir -p "$folder/corpus" build-fuzz/artifacts
    cp -R "fuzz/corpus/$name/." "$folder/corpus/"
    if [ -d "fuzz/regressions/$name" ]; then
        cp -R "fuzz/regressions/$name/." "$folder/corpus/"
    fi
    local status=0
    "build-fuzz/bin/$name" -max_total_time="$seconds" -max_len="$maxLength" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name-" \
        "$folder/corpus" >"$folder/log" 2>&1 || status=$?
    echo "$status" >"$folder/status"
}

parallel=${FUZZ_PARALLEL:-$(nproc)}
for entry in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    # shellcheck disable=SC2086 # the entry is the name and the length
    run $entry &
done
wait

failed=0
for entry in "${targets[@]}"; do
    name=${entry%% *}
    folder=build-fuzz/runs/$name
    if [ "$(cat "$folder/status" 2>/dev/null || echo missing)" = 0 ]; then
        echo "$name: $(grep -E '^#[0-9]+' "$folder/log" | tail -1)"
    else
        echo "$name FAILED (log: $folder/log):"
        tail -40 "$folder/log"
        failed=1
    fi
done
exit "$failed"
