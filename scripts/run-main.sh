#!/usr/bin/env bash
# Installs what is missing, builds what the main job runs and runs it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
source "$here/common.sh"

build="$top/build/release"
# Only what the job runs is built; the tests, benchmarks and other tools in
# this folder are built when asked for by target name.
configure "$build" -DCMAKE_BUILD_TYPE=Release -DGRELVANE_ON_REQUEST=ON
cmake --build "$build" -j "$jobs"

out="$top/out"
mkdir -p "$out"

# A sweep through the built GrelvaneVST3 bundle, loaded by our own host, at
# settings away from the defaults. Then the plug-in's window, opened in a real
# window on a virtual display while the sweep plays again, as the screen shows
# it at the size it opens with and at its largest.
"$here/with-display.sh" "$build/tools/host/grelvane_host" "$build/Grelvane_artefacts/Release/VST3/Grelvane.vst3" \
    --signal sweep --seconds 4 --level -6 --rate 96000 --block 256 --channels 2 \
    --set "Oversample=4x" --set "Tube In=18" --set "Tube Mix=100" --set "Tube Out=-6" \
    --set "Foldback In=9" --set "Foldback Mix=35" --set "Tone=20" --set "Low Cut=40" \
    --output "$out/grelvane-vst3.wav" \
    --screenshot "$out/editor.png" --screenshot-at 1920x1080 "$out/editor-1920x1080.png"

# The same sweep at the same settings through the built GrelvaneAAX bundle,
# loaded by our own AAX host, which prints the latency it was told and whether
# the output equals the VST3 render sample for sample.
"$build/tools/aaxhost/grelvane_aax_host" "$build/Grelvane_artefacts/Release/AAX/Grelvane.aaxplugin" \
    --signal sweep --seconds 4 --level -6 --rate 96000 --block 256 --channels 2 \
    --set "Oversample=4x" --set "Tube In=18" --set "Tube Mix=100" --set "Tube Out=-6" \
    --set "Foldback In=9" --set "Foldback Mix=35" --set "Tone=20" --set "Low Cut=40" \
    --output "$out/grelvane-aax.wav" --compare "$out/grelvane-vst3.wav"

# The editor's pictures as the bundle carries them: a contact sheet of every
# picture and previews of the whole window, for looking at the art.
"$build/tools/artgen/grelvane_artgen" --sheet \
    "$build/Grelvane_artefacts/Release/VST3/Grelvane.vst3/Contents/Resources" "$out"
