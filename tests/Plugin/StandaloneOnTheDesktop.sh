#!/usr/bin/env bash
# The built standalone program, started with a fresh data folder holding a stored interface size, opens its
# editor at that size and, asked to end with SIGTERM, closes normally and keeps its settings.
#   StandaloneOnTheDesktop.sh PATH-TO-STANDALONE
set -euo pipefail
exe="$1"

if [ -z "${DISPLAY:-}" ]; then
    command -v xvfb-run > /dev/null || { echo "no display and no xvfb-run"; exit 77; }
    exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi
command -v xwininfo > /dev/null || { echo "xwininfo (x11-utils) is missing"; exit 77; }

data=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null; rm -rf "$data"; }
trap cleanup EXIT

# 80 percent: an editor of 1200 x 805.
settings="$data/data/.config/Orvella/settings.xml"
mkdir -p "$(dirname "$settings")"
cat > "$settings" << 'XML'
<?xml version="1.0" encoding="UTF-8"?>
<OrvellaSettings version="1">
  <UiSettings interfaceSizePercent="80" interfaceSizePreferenceSet="1" interfaceSizePersistenceVersion="2"/>
</OrvellaSettings>
XML

# Without a display it says so and ends; --help and --version answer without one and touch nothing.
status=0
env DISPLAY=:987 HOME="$data/bare" "$exe" > "$data/out.txt" 2> "$data/err.txt" || status=$?
[ "$status" -eq 1 ] || { echo "without a display the program ended with $status"; cat "$data/err.txt"; exit 1; }
grep -q "no display" "$data/err.txt" || { echo "without a display it did not say so:"; cat "$data/err.txt"; exit 1; }
env -u DISPLAY HOME="$data/bare" "$exe" --help > "$data/out.txt" || { echo "--help failed"; exit 1; }
grep -q "^usage: orvella" "$data/out.txt" || { echo "--help printed:"; cat "$data/out.txt"; exit 1; }
[ "$(env -u DISPLAY HOME="$data/bare" "$exe" --version)" = "orvella $(cat "$(dirname "$0")/../../VERSION")" ] ||
    { echo "--version is wrong"; exit 1; }
[ -z "$(find "$data/bare" -iname '*orvella*' 2> /dev/null)" ] || { echo "it wrote settings:"; find "$data/bare"; exit 1; }

export ORVELLA_DATA_DIR="$data/data" HOME="$data/home" XDG_CONFIG_HOME="$data/home/.config" \
    TMPDIR="$data/tmp" XDG_RUNTIME_DIR="$data/run"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
"$exe" > "$data/program.log" 2>&1 &
pid=$!

size=""
for _ in $(seq 200); do
    kill -0 "$pid" 2> /dev/null || { echo "the program ended early:"; cat "$data/program.log"; exit 1; }
    size=$(xwininfo -root -tree | sed -n 's/.*"Orvella": ("Orvella" "Orvella")  *\([0-9]*x[0-9]*\)+.*/\1/p' | head -1)
    [ -n "$size" ] && break
    sleep 0.1
done
[ -n "$size" ] || { echo "no Orvella window appeared"; exit 1; }
sleep 1 # the first polls run
size=$(xwininfo -root -tree | sed -n 's/.*"Orvella": ("Orvella" "Orvella")  *\([0-9]*x[0-9]*\)+.*/\1/p' | head -1)
width=${size%x*}
height=${size#*x}
# The window adds its own title bar (32) and thin borders around the editor.
if [ "$width" -lt 1200 ] || [ "$width" -gt 1212 ] || [ "$height" -lt 837 ] || [ "$height" -gt 849 ]; then
    echo "window $size does not hold a 1200 x 805 editor"
    exit 1
fi

kill -TERM "$pid"
for _ in $(seq 200); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
    echo "the program did not end after SIGTERM"
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || { echo "the program ended with status $status"; cat "$data/program.log"; exit 1; }

# A normal close: the wrapper wrote the plug-in state, and the interface size is still the stored one.
# The window's own settings live in the program's settings folder too, not loose in ~/.config.
window_settings="$(dirname "$settings")/standalone.settings"
grep -q 'name="filterState"' "$window_settings" || { echo "the plug-in state was not saved"; exit 1; }
[ ! -e "$HOME/.config/Orvella.settings" ] || { echo "the window's settings went to ~/.config"; exit 1; }
grep -q 'interfaceSizePercent="80"' "$settings" || { echo "the stored size was lost:"; cat "$settings"; exit 1; }
# With an audio device open, its set-up is kept in the program's own settings too.
if grep -q 'name="audioSetup" val="[^"]' "$window_settings"; then
    grep -q '<AudioDeviceState' "$settings" || { echo "the device set-up was not saved"; exit 1; }
fi
echo "window $size; settings kept"
