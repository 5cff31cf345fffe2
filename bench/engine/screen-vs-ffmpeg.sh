#!/usr/bin/env bash
# Screen recording at 1920x1080, 30 fps: our ktcapture against ffmpeg's
# x11grab at the same settings, MJPEG (quality 5, yuvj420p) and x264
# ultrafast (yuv420p), one after the other on the same private Xvfb showing
# the same moving test scene. Reports CPU seconds per recorded frame, frames
# dropped, and resident memory (peak, and first vs last sample to see whether
# it stays flat).
#
#   bench/engine/screen-vs-ffmpeg.sh [BUILD_DIR] [SECONDS]
#
# Run by hand; not part of the test suite.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$here/build}"
seconds="${2:-60}"
ktcapture="$build/bin/ktcapture"
scene="$build/bin/engine_scene"
for f in "$ktcapture" "$scene"; do
  [ -x "$f" ] || { echo "missing $f: build the targets ktcapture and engine_scene first" >&2; exit 1; }
done

work="$(mktemp -d)"
xvfb_pid="" scene_pid=""
cleanup() {
  [ -n "$scene_pid" ] && kill "$scene_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/fd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/fd" 2>/dev/null &
xvfb_pid=$!
read -r num <"$work/fd"
export DISPLAY=":$num"
"$scene" >"$work/scene.out" &
scene_pid=$!
for _ in $(seq 50); do grep -q ready "$work/scene.out" 2>/dev/null && break; sleep 0.1; done

# run NAME OUTPUT COMMAND...: runs the command, sampling its resident memory
# every second; prints "cpu_s peak_kb first_kb last_kb".
run() {
  local name="$1"; shift
  local out="$1"; shift
  /usr/bin/time -f "%U %S %M" -o "$work/$name.time" "$@" >"$work/$name.stdout" 2>"$work/$name.stderr" &
  local tpid=$!
  sleep 0.3
  local pid
  pid="$(pgrep -P "$tpid" | head -1 || true)"
  : >"$work/$name.rss"
  while kill -0 "$tpid" 2>/dev/null; do
    [ -n "$pid" ] && awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null >>"$work/$name.rss" || true
    sleep 1
  done
  wait "$tpid" || true
  read -r user sys peak <"$work/$name.time"
  local first last
  first="$(sed -n 3p "$work/$name.rss")"   # after start-up
  last="$(tail -n 2 "$work/$name.rss" | head -1)"
  frames="$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$out")"
  cpu="$(echo "$user + $sys" | bc -l)"
  printf "%s %s %s %s %s\n" "$cpu" "$peak" "${first:-0}" "${last:-0}" "$frames"
}

expected=$((seconds * 30))
printf "%-28s %9s %8s %13s %8s %10s %15s\n" "recorder" "cpu s" "frames" "cpu ms/frame" "dropped" "peak MB" "RSS first->last"
report() {
  local label="$1" dropped_note="$2"
  read -r cpu peak first last frames
  local per
  per="$(echo "scale=2; 1000 * $cpu / $frames" | bc -l)"
  printf "%-28s %9.2f %8d %13s %8s %10.1f %7.1f->%.1f MB\n" "$label" "$cpu" "$frames" "$per" "$dropped_note" \
    "$(echo "$peak / 1024" | bc -l)" "$(echo "${first:-0} / 1024" | bc -l)" "$(echo "${last:-0} / 1024" | bc -l)"
}

for codec in mjpeg x264; do
  if [ "$codec" = mjpeg ]; then
    ours=(--codec "MJPEG Compressor"); theirs=(-c:v mjpeg -q:v 5 -pix_fmt yuvj420p)
  else
    ours=(--codec "H.264 Video (x264)"); theirs=(-c:v libx264 -preset ultrafast -crf 23 -pix_fmt yuv420p)
  fi
  line="$(run "ours-$codec" "$work/ours-$codec.avi" "$ktcapture" --fps 30 --no-cursor --duration "$seconds" \
          "${ours[@]}" -o "$work/ours-$codec.avi")"
  dropped="$(sed -n 's/.*dropped=\([0-9]*\).*/\1/p' "$work/ours-$codec.stdout")"
  echo "$line" | report "ktcapture $codec" "${dropped:-?}"

  line="$(run "ffmpeg-$codec" "$work/ffmpeg-$codec.avi" ffmpeg -nostdin -y -loglevel info -f x11grab -framerate 30 \
          -video_size 1920x1080 -draw_mouse 0 -i "$DISPLAY" -t "$seconds" "${theirs[@]}" "$work/ffmpeg-$codec.avi")"
  # ffmpeg repeats or drops frames to keep the rate; its last progress line says how many.
  drop="$(tr '\r' '\n' <"$work/ffmpeg-$codec.stderr" | sed -n 's/.*drop=\s*\([0-9]*\).*/\1/p' | tail -1)"
  dup="$(tr '\r' '\n' <"$work/ffmpeg-$codec.stderr" | sed -n 's/.*dup=\s*\([0-9]*\).*/\1/p' | tail -1)"
  echo "$line" | report "ffmpeg x11grab $codec" "${drop:-0}+${dup:-0}dup"
done
echo "(expected frames: $expected; ffmpeg's column shows drop+dup from its own statistics)"
