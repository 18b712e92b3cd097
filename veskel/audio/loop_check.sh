#!/usr/bin/env bash
# Plays audio-loop and measures what came out:
#   loop_check.sh wav PROGRAM [RUNNER...]    the WAV-file output
#   loop_check.sh pulse PROGRAM [RUNNER...]  the system output, recorded from
#                                            the PulseAudio sink's monitor
# About 440 Hz in the intro, about 880 Hz after it and after each jump back
# to the loop start, and no step between samples at the jumps larger than
# the 880 Hz tone makes elsewhere. Exits 77 (skipped) when the tools or,
# for pulse, a PulseAudio server are missing.
#
# An output that falls behind under load puts silence into the stream and
# then goes on with the signal: gapless.py takes those gaps out, and the
# checks hold whether or not the output dropped signal at its gaps (Wine's
# does): frequencies in windows, in order, and steps within the stretches.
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

# The left channel in windows of at most 0.1 s, each "start length Hz" (the
# start in the recording's time): 440 Hz until the intro ends (one window may
# hold the change), 880 Hz from then on. The source ends 1.1071 s after the
# intro: 880 Hz still coming 4 s after the start shows the jumps back.
# Wine's system output drops signal at its gaps, so it leaves the intro
# unbounded from below.
/usr/bin/python3 "$here/gapless.py" tones "$tmp/out.raw" >"$tmp/tones"
min_intro=0.8
[[ $mode == wav || ${#runner[@]} == 0 ]] || min_intro=0
awk -v min_intro="$min_intro" '
  function abs(v) { return v < 0 ? -v : v }
  function fail(m) { print "loop_check: " m > "/dev/stderr"; bad = 1; exit 1 }
  NR == 1 { first = $1 }
  abs($3 - 440) <= 15 {
    if (loop) fail("440 Hz at " $1 " s, after the loop began")
    intro += $2
    next
  }
  abs($3 - 880) <= 25 { loop = 1; looped += $2; last = $1 + $2; next }
  !loop && intro > 0 && !changed { changed = 1; loop = 1; next }
  { fail("a window at " $1 " s is at " $3 " Hz, neither 440 nor 880 Hz") }
  END {
    if (bad) exit 1
    if (intro == 0) fail("no 440 Hz intro")
    if (intro > 1.05 || intro < min_intro) fail("the intro lasts " intro " s, want 1")
    if (last - first < 4) fail("the 880 Hz loop ends " last - first " s after the start, want it to go on")
  }
' "$tmp/tones" || exit 1

# No step between samples, the cross-fades at the jumps included, larger
# than the 880 Hz tone makes: 0.5 x 2 pi 880 / 48000 = 0.0576. Not for the
# system output under a runner: Wine's can lose signal without leaving
# silence in its place, a step that cannot be told from one of ours.
step=$(/usr/bin/python3 "$here/gapless.py" step "$tmp/out.raw" 1 0 3600)
if [[ $mode == wav || ${#runner[@]} == 0 ]]; then
  awk -v s="$step" 'BEGIN { exit !(s != "" && s <= 0.0586) }' || fail "the largest step is $step, want at most 0.0586"
fi
echo "loop_check: $mode output as expected (largest step $step)"
