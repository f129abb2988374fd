#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, KEL_FUZZ=ON, in build-fuzz) and runs
# one of them, or all of them side by side, for the given number of seconds.
#   fuzz/run.sh NAME[,NAME...]|all [SECONDS]
# The harnesses change into private directories, so every path handed to
# libFuzzer is absolute. Each run starts from the seed corpus fuzz/corpus/NAME/ and grows a working
# corpus in build-fuzz/corpus/NAME/; findings are saved as
# build-fuzz/findings/NAME/crash-* (and the like), its log as
# build-fuzz/logs/NAME.log, whose last lines hold the final stats.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ]; then
  echo "usage: fuzz/run.sh NAME[,NAME...]|all [SECONDS]" >&2
  exit 2
fi
target=$1
seconds=${2:-60}

scripts/install-deps.sh clang libclang-rt-14-dev cmake ninja-build pkg-config libncurses-dev
# The fuzz preset of CMakePresets.json: clang, KEL_FUZZ=ON, in build-fuzz.
build=build-fuzz
cmake --preset fuzz >/dev/null

if [ "$target" = all ]; then
  names=()
  for harness in fuzz/*_fuzzer.cpp; do
    name=$(basename "$harness" _fuzzer.cpp)
    names+=("$name")
  done
else
  IFS=, read -r -a names <<<"$target"
fi
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

run_one() {
  local name=$1
  local corpus=$build/corpus/$name findings=$build/findings/$name
  mkdir -p "$corpus" "$findings" "$build/logs"
  # The harnesses print what kel prints; only libFuzzer's own lines are kept.
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 \
    -artifact_prefix="$(realpath "$findings")/" \
    "$(realpath "$corpus")" "$(realpath "fuzz/corpus/$name")" >"$build/logs/$name.log" 2>&1
}

pids=()
for name in "${names[@]}"; do
  run_one "$name" &
  pids+=($!)
done
status=0
for i in "${!names[@]}"; do
  if wait "${pids[$i]}"; then result=ok; else result=FINDING; status=1; fi
  name=${names[$i]}
  stats=$(grep -E "^(stat::number_of_executed_units|#[0-9]+.*DONE)" "$build/logs/$name.log" | tr '\n' ' ' || true)
  echo "$name: $result  $stats"
done
exit $status
