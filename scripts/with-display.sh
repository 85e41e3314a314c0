#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb, through xvfb-run),
# large enough for the editor's largest window. The tests that open real
# windows and the main job's screenshots run through it. The search for a free
# display starts at a random number, so that runs started at once rarely meet.
set -euo pipefail
exec xvfb-run -n "$((100 + RANDOM % 20000))" -a -s "-screen 0 2560x1440x24" "$@"
