#!/usr/bin/env bash
# Builds the skin loader fuzz target with clang/libFuzzer and runs it.
#   fuzz/skinui/run.sh [seconds]       (default 600)
# Output: build-fuzz-skinui/ (binary, corpus, log). Installs clang and its
# runtimes if missing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build-fuzz-skinui}"
seconds="${1:-600}"

# clang and its sanitizer and libFuzzer runtimes (a recommendation of clang,
# so not there after an install without recommendations).
missing=()
for p in clang libclang-rt-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
cmake -S "$here" -B "$build" -DFUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target fuzz_skin_loader >/dev/null
mkdir -p "$build/corpus" "$build/dist/skin"
cp -r "$root"/skin/btn "$build/dist/skin/"  # images the seeds name
cp -n "$here"/seeds/* "$build/corpus/" 2>/dev/null || true
cp -n "$root"/skin/mainwnd.xml "$build/corpus/" 2>/dev/null || true
cd "$build"
export KTWIN_BACKEND=memory
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
./dist/fuzz_skin_loader -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/skin.dict" -print_final_stats=1 corpus 2>&1 | tee fuzz.log | tail -40
