#!/usr/bin/env bash
# Renders the PNGs from their SVG sources (needs rsvg-convert from Debian's librsvg2-bin).
# The PNGs are committed; the build uses them as they are.
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert -w 1024 -h 1024 Images/OrvellaLogo.svg -o Images/OrvellaLogo.png
rsvg-convert -w 1734 -h 237 Images/OrvellaWideLogo.svg -o Images/OrvellaWideLogo.png
rsvg-convert -w 512 -h 512 Images/TW_Icon.svg -o Images/TW_Icon.png
rsvg-convert -w 512 -h 512 Icons/OrvellaAppIcon.svg -o Icons/OrvellaAppIcon.png
for size in 16 24 32 48 64 128 256 512; do
    dir="Linux/icons/hicolor/${size}x${size}/apps"
    mkdir -p "$dir"
    rsvg-convert -w "$size" -h "$size" Icons/OrvellaAppIcon.svg -o "$dir/orvella.png"
done
mkdir -p Linux/icons/hicolor/scalable/apps
cp Icons/OrvellaAppIcon.svg Linux/icons/hicolor/scalable/apps/orvella.svg
