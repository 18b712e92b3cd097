#!/usr/bin/env bash
# Plays audio-loop and measures what came out with sox:
#   loop_check.sh wav PROGRAM [RUNNER...]    the WAV-file output
#   loop_check.sh pulse PROGRAM [RUNNER...]  the system output, recorded from
#                                            the PulseAudio sink's monitor
# About 440 Hz in the intro, about 880 Hz after it and after each jump back
# to the loop start, and no step between samples at the jumps larger than
# the 880 Hz tone makes elsewhere. Exits 77 (skipped) when the tools or,
# for pulse, a PulseAudio server are missing.
#
# An output that falls behind under load puts silence into the stream and
# then goes on with the signal where it stopped: gapless.py takes those gaps
# out, which leaves the loop player's signal as it was mixed, so the times
# below hold and no step at a gap may be larger than the tone's either.
set -euo pipefail
mode=$1 program=$2
shift 2
runner=("$@")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in sox /usr/bin/python3; do command -v "$tool" >/dev/null || exit 77; done
if [[ $mode == pulse ]]; then
  [[ -n ${PULSE_SERVER:-} ]] && command -v parec >/dev/null && pactl info >/dev/null 2>&1 || exit 77
fi
tmp=$(mktemp -d)
rec_pid=
trap '[[ -n $rec_pid ]] && kill "$rec_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() { echo "loop_check: $*" >&2; exit 1; }

if [[ $mode == wav ]]; then
  VESKEL_AUDIO_OUTPUT=wav:$tmp/out.wav "${runner[@]}" "$program" 6 || fail "the program failed"
  sox "$tmp/out.wav" -t raw "$tmp/out.rec"
else
  : >"$tmp/out.rec"
  parec --raw --format=s16le --rate=48000 --channels=2 -d "$(pactl get-default-sink).monitor" >"$tmp/out.rec" &
  rec_pid=$!
  for ((i = 0; i < 100; i++)); do
    [[ $(stat -c %s "$tmp/out.rec") -gt 19200 ]] && break
    sleep 0.05
  done
  "${runner[@]}" "$program" 6 || fail "the program failed"
  kill "$rec_pid"
  wait "$rec_pid" 2>/dev/null || true
  rec_pid=
fi
gaps=$(/usr/bin/python3 "$here/gapless.py" cut "$tmp/out.rec" "$tmp/out.raw")
[[ $gaps == 0 ]] || echo "loop_check: gaps of the output taken out: $gaps"

# The sox "stat" value `key` of the left channel from `start` for `length`
# seconds.
measure() {
  local start=$1 length=$2 key=$3
  sox -t raw -r 48000 -c 2 -b 16 -e signed "$tmp/out.raw" -n remix 1 trim "$start" "$length" \
    stat 2>&1 | awk -F: -v k="$key" '$1 ~ k { gsub(/ /, "", $2); print $2 }'
}

# The largest step of the left channel from `start` for `length` seconds,
# across the joins too.
largest_step() {
  /usr/bin/python3 "$here/gapless.py" step "$tmp/out.raw" 1 "$1" "$2" 0
}

near() {  # value want tolerance what
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { exit !(v != "" && v - w <= t && w - v <= t) }' ||
    fail "$4 is ${1:-missing}, want $2 +- $3"
}

# The intro is 1 s, the loop 1.0071 s: jumps at 2.0071 s and 3.0142 s.
near "$(measure 0.05 0.4 'Rough +frequency')" 440 15 "intro frequency"
near "$(measure 1.1 0.8 'Rough +frequency')" 880 25 "loop frequency"
near "$(measure 2.1 0.8 'Rough +frequency')" 880 25 "frequency after the jump"
steady=$(largest_step 1.1 0.8)
for seam in 1.9571 2.9642; do
  step=$(largest_step "$seam" 0.1)
  awk -v s="$step" -v e="$steady" 'BEGIN { exit !(s != "" && e != "" && s <= e + 0.001) }' ||
    fail "largest step around the jump at $seam s + 0.05 is $step, elsewhere $steady"
done
echo "loop_check: $mode output as expected (largest step $steady)"
