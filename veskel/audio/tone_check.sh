#!/usr/bin/env bash
# Plays sine players through audio-tone and measures what came out with sox:
#   tone_check.sh wav PROGRAM [RUNNER...]    the WAV-file output
#   tone_check.sh pulse PROGRAM [RUNNER...]  the system output, recorded from
#                                            the PulseAudio sink's monitor
# RUNNER runs the program (scripts/wine-run for the Windows build). Exits 77
# (skipped) when the tools or, for pulse, a PulseAudio server are missing.
#
# An output that falls behind under load puts silence into the stream and
# then goes on with the signal: gapless.py takes those gaps out before the
# measures, and the steps are measured within the stretches between them.
set -euo pipefail
mode=$1 program=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
for tool in sox /usr/bin/python3; do command -v "$tool" >/dev/null || exit 77; done
if [[ $mode == pulse ]]; then
  [[ -n ${PULSE_SERVER:-} ]] && command -v parec >/dev/null && pactl info >/dev/null 2>&1 || exit 77
fi
tmp=$(mktemp -d)
rec_pid=
trap '[[ -n $rec_pid ]] && kill "$rec_pid" 2>/dev/null; rm -rf "$tmp"' EXIT

fail() { echo "tone_check: $*" >&2; exit 1; }

# Runs one play and leaves its samples, 48 kHz stereo 16-bit, without the
# output's gaps, in $tmp/$1.raw.
play() {
  local name=$1
  shift
  if [[ $mode == wav ]]; then
    VESKEL_AUDIO_OUTPUT=wav:$tmp/$name.wav "$@" "$program" 3 "${tones[@]}" || fail "$name: the program failed"
    sox "$tmp/$name.wav" -t raw "$tmp/$name.rec"
  else
    : >"$tmp/$name.rec"
    parec --raw --format=s16le --rate=48000 --channels=2 -d "$(pactl get-default-sink).monitor" \
      >"$tmp/$name.rec" &
    rec_pid=$!
    # Recording once the monitor's silence arrives.
    for ((i = 0; i < 100; i++)); do
      [[ $(stat -c %s "$tmp/$name.rec") -gt 19200 ]] && break
      sleep 0.05
    done
    "$@" "$program" 3 "${tones[@]}" || fail "$name: the program failed"
    kill "$rec_pid"
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=
  fi
  local gaps
  gaps=$(/usr/bin/python3 "$here/gapless.py" cut "$tmp/$name.rec" "$tmp/$name.raw")
  [[ $gaps == 0 ]] || echo "tone_check: $name: gaps of the output taken out: $gaps"
}

# The sox "stat" value `key` of channel `ch` over a steady second (leading
# silence cut, then 0.5 s skipped), after the effects that follow.
measure() {
  local name=$1 ch=$2 key=$3
  shift 3
  sox -t raw -r 48000 -c 2 -b 16 -e signed "$tmp/$name.raw" -n remix "$ch" silence 1 0.01 1% trim 0.5 1 "$@" \
    stat 2>&1 | awk -F: -v k="$key" '$1 ~ k { gsub(/ /, "", $2); print $2 }'
}

near() {  # value want tolerance what
  awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { exit !(v != "" && v - w <= t && w - v <= t) }' ||
    fail "$4 is ${1:-missing}, want $2 +- $3"
}

# The largest step of channel `ch` between 0.5 s and 2.5 s, inside the
# players' 3 s: a stretch of a tone lost or repeated is a step.
largest_step() {
  /usr/bin/python3 "$here/gapless.py" step "$tmp/$1.raw" "$2" 0.5 2
}

at_most() {  # value bound what
  awk -v v="$1" -v b="$2" 'BEGIN { exit !(v != "" && v <= b) }' || fail "$3 is ${1:-missing}, want at most $2"
}

runner=("$@")
# Wine's system output can lose signal without leaving silence in its
# place, a step that cannot be told from one of ours: there (pulse under a
# runner) the sum's steps are not bounded, and the clamp's are only counted
# against a wrapped sum's.
native=1
[[ $mode == wav || ${#runner[@]} == 0 ]] || native=0

# The players start a few milliseconds apart (each fills its buffer when it
# starts), so the checks hold for any phase between them: tones of
# different frequencies, whose powers add.

# Two players of two tones each, 0.3 of full scale: every channel has an
# RMS of sqrt(2 x 0.3^2 / 2) = 0.3, and each tone alone (a band-pass around
# it) 0.3 / sqrt 2 = 0.212. Their steps stay below 0.3 x 2 pi (440 + 660)
# / 48000 = 0.043 on the left and 0.3 x 2 pi (1250 + 2000) / 48000 = 0.128
# on the right.
tones=(440:0.3:1250:0.3 660:0.3:2000:0.3)
play sum "${runner[@]}"
near "$(measure sum 1 'RMS +amplitude')" 0.300 0.015 "left RMS"
near "$(measure sum 2 'RMS +amplitude')" 0.300 0.015 "right RMS"
near "$(measure sum 1 'RMS +amplitude' sinc -n 4096 400-480)" 0.212 0.015 "left 440 Hz RMS"
near "$(measure sum 1 'RMS +amplitude' sinc -n 4096 620-700)" 0.212 0.015 "left 660 Hz RMS"
near "$(measure sum 2 'RMS +amplitude' sinc -n 4096 1200-1300)" 0.212 0.015 "right 1250 Hz RMS"
near "$(measure sum 2 'RMS +amplitude' sinc -n 4096 1950-2050)" 0.212 0.015 "right 2000 Hz RMS"
if ((native)); then
  at_most "$(largest_step sum 1)" 0.044 "left largest step"
  at_most "$(largest_step sum 2)" 0.129 "right largest step"
fi

# Two players of 0.8: their sum passes full scale. Clamped, the peaks sit
# at full scale and no step between samples is larger than the tones make
# (0.8 x 2 pi (440 + 660) / 48000 = 0.115); a wrapped sum would jump by
# more than 1 about 1700 times in the two seconds. A join where Wine lost
# signal can be such a step too (from full scale to the other side), but
# only a few times.
tones=(440:0.8:440:0.8 660:0.8:660:0.8)
play clamp "${runner[@]}"
near "$(measure clamp 1 'Maximum +amplitude')" 1.0 0.001 "peak"
near "$(measure clamp 1 'Minimum +amplitude')" -1.0 0.001 "lowest sample"
if ((native)); then
  near "$(largest_step clamp 1)" 0.1 0.1 "largest step"
else
  at_most "$(/usr/bin/python3 "$here/gapless.py" steps "$tmp/clamp.raw" 1 0.5 2 1.0)" 20 "steps above 1.0"
fi
echo "tone_check: $mode output as expected"
