#!/usr/bin/env bash
# Plays sine players through audio-tone and measures what came out with sox:
#   tone_check.sh wav PROGRAM [RUNNER...]    the WAV-file output
#   tone_check.sh pulse PROGRAM [RUNNER...]  the system output, recorded from
#                                            the PulseAudio sink's monitor
# RUNNER runs the program (scripts/wine-run for the Windows build). Exits 77
# (skipped) when the tools or, for pulse, a PulseAudio server are missing.
set -euo pipefail
mode=$1 program=$2
shift 2
for tool in sox; do command -v "$tool" >/dev/null || exit 77; done
if [[ $mode == pulse ]]; then
  [[ -n ${PULSE_SERVER:-} ]] && command -v parec >/dev/null && pactl info >/dev/null 2>&1 || exit 77
fi
tmp=$(mktemp -d)
rec_pid=
trap '[[ -n $rec_pid ]] && kill "$rec_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() { echo "tone_check: $*" >&2; exit 1; }

# Runs one play and leaves its samples, 48 kHz stereo 16-bit, in $tmp/$1.raw.
play() {
  local name=$1
  shift
  if [[ $mode == wav ]]; then
    VESKEL_AUDIO_OUTPUT=wav:$tmp/$name.wav "$@" "$program" 2 "${tones[@]}" || fail "$name: the program failed"
    sox "$tmp/$name.wav" -t raw "$tmp/$name.raw"
  else
    parec --raw --format=s16le --rate=48000 --channels=2 -d "$(pactl get-default-sink).monitor" \
      >"$tmp/$name.raw" &
    rec_pid=$!
    sleep 0.5
    "$@" "$program" 2 "${tones[@]}" || fail "$name: the program failed"
    kill "$rec_pid"
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=
  fi
}

# The sox "stat" value `key` of channel `ch` over a steady second: leading
# silence cut, then 0.3 s skipped.
stat() {
  local name=$1 ch=$2 key=$3
  sox -t raw -r 48000 -c 2 -b 16 -e signed "$tmp/$name.raw" -n remix "$ch" silence 1 0.01 1% trim 0.3 1 stat 2>&1 |
    awk -F: -v k="$key" '$1 ~ k { gsub(/ /, "", $2); print $2 }'
}

near() {  # value want tolerance what
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { exit !(v != "" && v - w <= t && w - v <= t) }' ||
    fail "$4 is ${1:-missing}, want $2 +- $3"
}

runner=("$@")

# Two players in phase: 440 Hz on the left and 1250 Hz on the right, each
# 0.3 of full scale, sum to 0.6 (RMS 0.6 / sqrt 2 = 0.424).
tones=(440:0.3:1250:0.3 440:0.3:1250:0.3)
play sum "${runner[@]}"
near "$(stat sum 1 'RMS +amplitude')" 0.424 0.02 "left RMS"
near "$(stat sum 2 'RMS +amplitude')" 0.424 0.02 "right RMS"
near "$(stat sum 1 'Rough +frequency')" 440 10 "left frequency"
near "$(stat sum 2 'Rough +frequency')" 1250 20 "right frequency"

# Two players of 0.8 sum to 1.6, beyond full scale: clamped, the peak is
# full scale and the RMS that of a sine of 1.6 clipped at 1,
# sqrt((2/pi)(2.56 (a/2 - sin(2a)/4) + pi/2 - a)) = 0.850 with a = asin(1/1.6).
# Wrapped samples would give a far lower RMS.
tones=(440:0.8:440:0.8 440:0.8:440:0.8)
play clamp "${runner[@]}"
near "$(stat clamp 1 'Maximum +amplitude')" 1.0 0.001 "peak"
near "$(stat clamp 1 'Minimum +amplitude')" -1.0 0.001 "lowest sample"
near "$(stat clamp 1 'RMS +amplitude')" 0.850 0.02 "clamped RMS"
echo "tone_check: $mode output as expected"
