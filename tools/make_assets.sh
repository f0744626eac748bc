#!/usr/bin/env bash
# Makes the game's sound clips and copies its fonts into assets/. The output is committed,
# so players and CI never need espeak-ng or sox; rerun this after changing a recipe.
#
# Every clip is mono, 22050 Hz, 16-bit WAV. A clip is named after the sound-player field
# that holds it (buttonClickSound.wav is what PlayButtonSound plays); the looping sources
# of a scene (engine, cockpit, wind, music) have plain names.
#
#   tools/make_assets.sh            make everything
#   tools/make_assets.sh --check    only list what would be made
set -euo pipefail
cd "$(dirname "$0")/.."

out=assets/audio
fonts=assets/fonts
mkdir -p "$out" "$fonts"

if [[ "${1:-}" == "--check" ]]; then
  echo "would write clips to $out and fonts to $fonts"
  exit 0
fi

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "make_assets: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fmt=(-r 22050 -c 1 -b 16)
# Clipping warnings from the filters are expected (every clip is normalised last).
export SOX_OPTS="-V1 -R"

# sox NAME SECONDS EFFECTS... : one synthesised clip, options before -n as sox wants.
synth() {
  local name=$1
  shift
  sox -n "${fmt[@]}" "$out/$name.wav" "$@"
}

# Normalise, trim silence at both ends and write in the common format.
finish() {
  local src=$1 name=$2
  sox "$src" "$tmp/$name.trim.wav" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
  local len
  len=$(soxi -D "$tmp/$name.trim.wav")
  sox "$tmp/$name.trim.wav" "${fmt[@]}" "$out/$name.wav" fade q 0.005 "$len" 0.02 norm -1
}

# ---- voice prompts ---------------------------------------------------------------------
voice() {
  local name=$1 text=$2
  espeak-ng -v en-us -s 150 -p 45 -a 180 -w "$tmp/$name.raw.wav" "$text"
  # A touch of radio colour: the prompts come from the tower.
  sox "$tmp/$name.raw.wav" "$tmp/$name.fx.wav" gain -10 highpass 250 lowpass 4200 compand 0.02,0.2 -60,-60,-30,-15,0,-6 0 -90 0.1
  finish "$tmp/$name.fx.wav" "$name"
}

voice LandedSuccessfully "Landed successfully"
voice follow_route_line "Follow the route line"
voice out_of_route "You are out of the route"
voice pass_through_squares "Pass through the squares"
voice slow_speed_down "Slow down your speed"
voice increase_speed "Increase your speed"
voice Welldone "Well done"
voice lovely_seaside "What a lovely seaside"
voice dont_worry "Don't worry"
voice oh_my_gosh "Oh my gosh"
voice the_engine_is_almost_to_blow "The engine is almost to blow"
voice i_will_try_my_best "I will try my best"
# The ground-proximity warning: called twice, the way cockpit warnings are.
voice pull_up "Pull up. Pull up."

# ---- interface clicks ------------------------------------------------------------------
synth buttonClickSound synth 0.012 square 2500 fade q 0 0.012 0.010 vol 0.6
synth menubtnClickSound synth 0.05 sine 1400-900 fade q 0.001 0.05 0.04 vol 0.8
synth storebtnClickSound synth 0.09 pluck 880 fade q 0.001 0.09 0.06 vol 0.8
synth levelbtnClickSound synth 0.09 pluck 1175 fade q 0.001 0.09 0.06 vol 0.8

# Dialogues slide in and out with a short filtered whoosh.
sox -n "${fmt[@]}" "$tmp/whoosh.wav" synth 0.35 pinknoise fade q 0.12 0.35 0.2 bandpass 1800 1.2q
sox "$tmp/whoosh.wav" "${fmt[@]}" "$out/dialogInsound.wav" speed 1.1 norm -4
sox "$tmp/whoosh.wav" "${fmt[@]}" "$out/dialogoutsound.wav" reverse speed 0.9 norm -6

# ---- event sounds ----------------------------------------------------------------------
# Explosion: a noise burst through a falling low-pass, with a low thump underneath.
sox -n "${fmt[@]}" "$tmp/boom_noise.wav" synth 1.6 brownnoise fade q 0.005 1.6 1.4 lowpass 900 vol 0.9
sox -n "${fmt[@]}" "$tmp/boom_thump.wav" synth 0.6 sine 70-30 fade q 0.003 0.6 0.5
sox -m "$tmp/boom_noise.wav" "$tmp/boom_thump.wav" "$tmp/boom.wav"
finish "$tmp/boom.wav" explosionSound

synth splashSound synth 0.9 whitenoise fade q 0.01 0.9 0.8 highpass 600 lowpass 5000 tremolo 14 40 norm -3

# Coin: two bright notes.
sox -n "${fmt[@]}" "$tmp/coin1.wav" synth 0.07 square 988 vol 0.4
sox -n "${fmt[@]}" "$tmp/coin2.wav" synth 0.25 square 1319 fade q 0 0.25 0.22 vol 0.4
sox "$tmp/coin1.wav" "$tmp/coin2.wav" "$out/collectSound.wav" lowpass 6000

synth star_Sound synth 0.45 sine 1760-2640 fade q 0.002 0.45 0.4 tremolo 24 60 norm -3

# Gear: an electric motor whine ending in a clunk; out is the same run the other way.
sox -n "${fmt[@]}" "$tmp/motor.wav" synth 1.1 sawtooth 110-150 fade q 0.05 1.1 0.1 lowpass 1200 tremolo 18 30 vol 0.5
sox -n "${fmt[@]}" "$tmp/clunk.wav" synth 0.18 brownnoise fade q 0.002 0.18 0.16 lowpass 400
sox "$tmp/motor.wav" "$tmp/clunk.wav" "$tmp/gear_in.wav"
finish "$tmp/gear_in.wav" landing_in
sox -n "${fmt[@]}" "$tmp/motor_out.wav" synth 1.1 sawtooth 150-110 fade q 0.05 1.1 0.1 lowpass 1200 tremolo 18 30 vol 0.5
sox "$tmp/motor_out.wav" "$tmp/clunk.wav" "$tmp/gear_out.wav"
finish "$tmp/gear_out.wav" landing_out

# Tyre squeal on touch-down.
synth brake synth 1.0 whitenoise fade q 0.02 1.0 0.6 bandpass 2600 3q tremolo 35 50 norm -4

# Results: a rising major arpeggio and a falling minor one.
notes() {
  local name=$1 len=$2
  shift 2
  local parts=()
  local i=0
  for f in "$@"; do
    sox -n "${fmt[@]}" "$tmp/$name.$i.wav" synth "$len" pluck "$f" fade q 0.002 "$len" 0.05
    parts+=("$tmp/$name.$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$tmp/$name.seq.wav"
}
notes complete 0.14 523.25 659.25 783.99 1046.5
sox -n "${fmt[@]}" "$tmp/complete.tail.wav" synth 0.7 pluck 1046.5 fade q 0.002 0.7 0.6
sox "$tmp/complete.seq.wav" "$tmp/complete.tail.wav" "$tmp/complete.wav"
finish "$tmp/complete.wav" mission_complete
notes failed 0.22 392 349.23 311.13
sox -n "${fmt[@]}" "$tmp/failed.tail.wav" synth 0.8 pluck 261.63 fade q 0.002 0.8 0.7
sox "$tmp/failed.seq.wav" "$tmp/failed.tail.wav" "$tmp/failed.wav"
finish "$tmp/failed.wav" mission_failed

# Warning beeps for the limit alerts.
synth alarm synth 0.5 square 880 tremolo 8 100 lowpass 3000 vol 0.4

# ---- loops -----------------------------------------------------------------------------
# Each loop holds a whole number of periods of every tone in it, so it repeats without a
# click. No noise in the loops for the same reason.
loop() {
  local name=$1 len=$2
  shift 2
  local parts=()
  local i=0
  for tone in "$@"; do
    # shellcheck disable=SC2086 # each tone is "type freq [vol]"
    set -- $tone
    sox -n "${fmt[@]}" "$tmp/$name.$i.wav" synth "$len" "$1" "$2" vol "${3:-1}"
    parts+=("$tmp/$name.$i.wav")
    i=$((i + 1))
  done
  sox -m "${parts[@]}" "$tmp/$name.mix.wav"
}
# Engine (outside view): a propeller drone, 1 s.
loop engine 1 "sawtooth 90 0.5" "sawtooth 135 0.3" "square 45 0.25" "sine 270 0.2"
sox "$tmp/engine.mix.wav" "${fmt[@]}" "$out/engine.wav" lowpass 900 tremolo 30 35 norm -3
# Cockpit: the same engine, muffled by the cabin.
sox "$tmp/engine.mix.wav" "${fmt[@]}" "$out/plane_fly.wav" lowpass 350 tremolo 30 20 norm -5
# Wind over the airframe, pitched with speed by the flight code.
loop wind 1 "sine 300 0.3" "sine 301 0.3" "sine 450 0.2" "sine 602 0.15"
sox "$tmp/wind.mix.wav" "${fmt[@]}" "$out/wind.wav" tremolo 2 40 norm -8

# Music: four bars of a bright pluck progression, 8 s at 120 beats a minute.
chord() {
  local name=$1
  shift
  local parts=()
  local i=0
  for f in "$@"; do
    sox -n "${fmt[@]}" "$tmp/$name.$i.wav" synth 0.5 pluck "$f" fade q 0.002 0.5 0.3 vol 0.5
    parts+=("$tmp/$name.$i.wav")
    i=$((i + 1))
  done
  sox -m "${parts[@]}" "$tmp/$name.wav"
}
chord C 261.63 329.63 392.00
chord G 246.94 293.66 392.00
chord Am 261.63 329.63 440.00
chord F 261.63 349.23 440.00
bar() { for _ in 1 2 3 4; do echo "$tmp/$1.wav"; done; }
mapfile -t beats < <(bar C; bar G; bar Am; bar F)
sox "${beats[@]}" "$tmp/chords.wav"
# 65.5 Hz (a hair above C2) fits 131 whole periods in a bar pair.
sox -n "${fmt[@]}" "$tmp/bass.wav" synth 2 sine 65.5 vol 0.4
sox "$tmp/bass.wav" "$tmp/bass.wav" "$tmp/bass.wav" "$tmp/bass.wav" "$tmp/bass4.wav"
sox -m "$tmp/chords.wav" "$tmp/bass4.wav" "$tmp/music.mix.wav"
sox "$tmp/music.mix.wav" "${fmt[@]}" "$out/music.wav" trim 0 8 norm -6

# ---- fonts -----------------------------------------------------------------------------
dejavu=/usr/share/fonts/truetype/dejavu
if [[ -f $dejavu/DejaVuSans.ttf && -f $dejavu/DejaVuSans-Bold.ttf ]]; then
  cp "$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSans-Bold.ttf" "$fonts/"
  cp /usr/share/doc/fonts-dejavu-core/copyright "$fonts/LICENSE.DejaVu"
else
  echo "make_assets: fonts-dejavu-core is missing; fonts not copied" >&2
fi

du -sh "$out" "$fonts"
