#!/usr/bin/env bash
# Ends audio-tone while its system output is open, many times, four at a
# time, and fails on any run that does not exit cleanly:
#   exit_check.sh PROGRAM [RUNNER...]
# RUNNER runs the program (scripts/wine-run for the Windows build). Exits 77
# (skipped) without a PulseAudio server.
#
# audio-tone returns from main with the device still open (the engine's
# context lives as long as the process). Under Wine a stream still open
# when the process ended its threads crashed the program in its exit, after
# it had reported success to Windows, in about one run in ten: only the
# exit status of the process tells.
set -euo pipefail
program=$1
shift
runner=("$@")
[[ -n ${PULSE_SERVER:-} ]] && pactl info >/dev/null 2>&1 || exit 77
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

runs=24 at_once=4
# A quiet tone: the other output checks record the same sink, though never
# while this one runs.
one() { "${runner[@]}" "$program" 0.2 440:0.01:660:0.01 >"$tmp/$1.log" 2>&1; }

failed=0
for ((i = 0; i < runs; i += at_once)); do
  pids=()
  for ((j = i; j < i + at_once && j < runs; j++)); do
    one "$j" &
    pids+=("$!:$j")
  done
  for entry in "${pids[@]}"; do
    rc=0
    wait "${entry%%:*}" || rc=$?
    if [[ $rc != 0 ]]; then
      run=${entry##*:}
      echo "exit_check: run $run of $runs exited with status $rc:" >&2
      cat "$tmp/$run.log" >&2
      failed=1
    fi
  done
done
((failed == 0)) || exit 1
echo "exit_check: $runs runs exited cleanly"
