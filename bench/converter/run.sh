#!/usr/bin/env bash
# Converter benchmark, run by hand (not part of ./test):
#
#   bench/converter/run.sh [runs]
#
# Makes a 10-minute stereo 44.1 kHz MP3 and a 10-minute AAC-in-MP4 and times,
# side by side in one run, pelmora (job file prepared before each run)
# against `ffmpeg -i SRC DST.wav`, `sox SRC DST.wav` (MP3 only: sox cannot
# read AAC) and a GStreamer decodebin ! audioconvert ! wavenc pipeline.
# Wall and CPU time come from hyperfine, peak memory from /usr/bin/time.
# Tools missing for the comparison are installed with apt-get.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${BUILD_DIR:-$root/build}"
runs="${1:-10}"

need=(hyperfine sox libsox-fmt-mp3 gstreamer1.0-tools gstreamer1.0-plugins-good gstreamer1.0-libav ffmpeg time python3)
missing=()
for p in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target pelmora -j 2 >/dev/null
pelmora="$(find "$build" -name pelmora -type f -perm -u+x | head -n 1)"

work="$(mktemp -d "${TMPDIR:-/tmp}/pelmora-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/pf/tmp"
cp "$pelmora" "$work/pf/pelmora"

echo "generating sources in $work ..." >&2
ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:duration=600:sample_rate=44100" \
  -f lavfi -i "sine=frequency=660:duration=600:sample_rate=44100" -filter_complex amerge=inputs=2 \
  -c:a libmp3lame -b:a 192k "$work/src.mp3"
ffmpeg -nostdin -v error -y -f lavfi -i "sine=frequency=440:duration=600:sample_rate=44100" \
  -f lavfi -i "sine=frequency=660:duration=600:sample_rate=44100" -filter_complex amerge=inputs=2 \
  -c:a aac -b:a 192k "$work/src.m4a"

# The job file, UTF-16LE with a byte-order mark, as the host writes it.
job() {
  printf '<Wave src="%s" dst="%s"/>' "$1" "$2" | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; }
}

# Peak resident memory (KiB) of a command, the largest of three runs.
peak() {
  local best=0 m
  for _ in 1 2 3; do
    [ -n "${PREPARE:-}" ] && sh -c "$PREPARE"
    m=$(/usr/bin/time -f '%M' sh -c "exec $1" 2>&1 >/dev/null | tail -n 1)
    [ "$m" -gt "$best" ] && best=$m
  done
  echo "$best"
}

samples() { ffprobe -v error -select_streams a:0 -show_entries stream=duration_ts -of csv=p=0 "$1" 2>/dev/null || echo "?"; }

for kind in mp3 m4a; do
  src="$work/src.$kind"
  job "$src" "$work/pelmora.wav" > "$work/job-$kind.xml"
  prep="cp $work/job-$kind.xml $work/pf/tmp/wavecov.xml"
  cmds=("$work/pf/pelmora" "ffmpeg -nostdin -v error -y -i $src $work/ffmpeg.wav")
  names=(pelmora ffmpeg)
  if [ "$kind" = mp3 ]; then
    cmds+=("sox $src $work/sox.wav"); names+=(sox)
  fi
  cmds+=("gst-launch-1.0 -q filesrc location=$src ! decodebin ! audioconvert ! wavenc ! filesink location=$work/gstreamer.wav")
  names+=(gstreamer)

  echo
  echo "=== 10-minute stereo 44.1 kHz $kind ($(du -h "$src" | cut -f1)) ==="
  hargs=()
  for i in "${!cmds[@]}"; do
    if [ "${names[$i]}" = pelmora ]; then hargs+=(--prepare "$prep"); else hargs+=(--prepare true); fi
    hargs+=(-n "${names[$i]}" "${cmds[$i]}")
  done
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/$kind.json" "${hargs[@]}" >/dev/null 2>&1 ||
    hyperfine --warmup 1 --runs "$runs" --export-json "$work/$kind.json" "${hargs[@]}" >/dev/null

  mem=()
  for i in "${!cmds[@]}"; do
    if [ "${names[$i]}" = pelmora ]; then PREPARE="$prep"; else PREPARE=""; fi
    mem+=("${names[$i]}=$(peak "${cmds[$i]}")")
  done
  lengths=()
  for n in "${names[@]}"; do lengths+=("$n=$(samples "$work/$n.wav")"); done

  python3 - "$work/$kind.json" "${mem[*]}" "${lengths[*]}" <<'PY'
import json, sys
res = json.load(open(sys.argv[1]))["results"]
mem = dict(x.split("=") for x in sys.argv[2].split())
length = dict(x.split("=") for x in sys.argv[3].split())
base = next(r for r in res if r["command"] == "ffmpeg")
print(f"{'tool':<10} {'wall s':>14} {'user s':>8} {'sys s':>7} {'peak MiB':>9} {'x ffmpeg':>9} {'samples':>10}")
for r in res:
    n = r["command"]
    print(f"{n:<10} {r['mean']:>7.3f} ± {r['stddev']:<5.3f} {r['user']:>8.3f} {r['system']:>7.3f} "
          f"{int(mem[n]) / 1024:>9.1f} {r['mean'] / base['mean']:>9.2f} {length.get(n, '?'):>10}")
PY
  if cmp -s <(ffmpeg -nostdin -v error -i "$work/pelmora.wav" -f s16le -) <(ffmpeg -nostdin -v error -i "$src" -f s16le -); then
    echo "pelmora's samples are identical to ffmpeg's decoding"
  else
    echo "pelmora's samples DIFFER from ffmpeg's decoding"
  fi
done
