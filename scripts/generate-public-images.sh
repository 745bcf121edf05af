#!/usr/bin/env bash
# Regenerates the splash backgrounds, logo and web-app icons in public/ (ImageMagick 6).
# Every file is written with 8-bit channels (ImageMagick Q16 would otherwise write 16-bit PNGs,
# twice the size for nothing); the 64-colour backgrounds as palette PNGs.
set -euo pipefail
cd "$(dirname "$0")/../public"
mkdir -p boot-splash icons
W=1600 H=1000

# Top-view aircraft silhouette, centred on (256,256) in a 512 box.
PLANE="polygon 256,40 272,70 276,200 470,300 470,330 276,290 272,400 330,448 330,468 256,452 182,468 182,448 240,400 236,290 42,330 42,300 236,200 240,70"

logo() {
  convert -size 512x512 xc:none \
    \( -size 512x512 gradient:'#1d4ed8'-'#0a1628' \) -compose over -composite \
    \( -size 512x512 xc:black -fill white -draw "roundrectangle 0,0 511,511 112,112" \) -alpha off -compose copy_opacity -composite \
    -fill none -stroke 'rgba(255,255,255,0.35)' -strokewidth 10 -draw "circle 256,256 256,70" \
    -stroke none -fill white -draw "translate 256,256 rotate 35 translate -256,-256 scale 1,1 $PLANE" \
    -fill '#fc2f70' -draw "circle 404,120 404,100" \
    -depth 8 "PNG32:$1"
}

logo logo.png
for s in 32 180 192 512; do convert logo.png -resize ${s}x${s} -depth 8 PNG32:icons/icon-$s.png; done
# The splash shows the logo at 92 CSS px: twice that covers high-density screens.
convert logo.png -resize 184x184 -depth 8 PNG32:splash-logo.png

# A cubic Bezier as separate line segments (IM6 closes stroked open paths).
curve() {
  awk -v p="$*" 'BEGIN { split(p, c, /[ ,]+/);
    for (i = 0; i <= 48; i++) { t = i / 48; u = 1 - t;
      x = u*u*u*c[1] + 3*u*u*t*c[3] + 3*u*t*t*c[5] + t*t*t*c[7];
      y = u*u*u*c[2] + 3*u*u*t*c[4] + 3*u*t*t*c[6] + t*t*t*c[8];
      if (i > 0) printf "line %.1f,%.1f %.1f,%.1f ", px, py, x, y; px = x; py = y } }'
}

# 1: runway at dusk
convert \( -size ${W}x600 gradient:'#0a1628'-'#f59e0b' \) \( -size ${W}x400 gradient:'#111827'-'#020617' \) -append \
  -fill '#1f2937' -draw "polygon 700,600 900,600 1250,1000 350,1000" \
  -fill '#e5e7eb' -draw "polygon 797,610 803,610 806,640 794,640" -draw "polygon 795,680 805,680 809,730 791,730" -draw "polygon 792,790 808,790 814,870 786,870" -draw "polygon 789,920 811,920 818,1000 782,1000" \
  -fill '#fde68a' -draw "$(for i in $(seq 0 12); do y=$((600 + i*i*3)); xl=$((700 - (y-600)*350/400)); xr=$((900 + (y-600)*350/400)); r=$((2 + i/3)); printf 'circle %d,%d %d,%d circle %d,%d %d,%d ' $xl $y $((xl+r)) $y $xr $y $((xr+r)) $y; done)" \
  -resize 1280x800 +dither -colors 64 PNG8:boot-splash/1.png

# 2: cruise above the clouds at night
convert \( -size ${W}x${H} gradient:'#020617'-'#1e3a8a' \) \
  \( -size ${W}x${H} xc:black -seed 11 +noise Random -channel G -threshold 99.7% -channel RGB -separate -delete 0,2 -blur 0x0.6 \) -compose screen -composite \
  \( -seed 3 -size 800x250 plasma:fractal -blur 0x14 -colorspace Gray -auto-level +level-colors '#1e293b','#cbd5e1' -resize ${W}x330! \
     \( -size ${W}x330 gradient:'#000000'-'#ffffff' -level 0%,35% \) -alpha off -compose copy_opacity -composite \) \
  -geometry +0+670 -compose over -composite \
  -fill '#f8fafc' -draw "circle 1260,200 1260,160" -resize 1280x800 +dither -colors 64 PNG8:boot-splash/2.png

# 3: approach lights converging on the threshold
convert -size ${W}x${H} gradient:'#0b1220'-'#172554' \
  -fill '#fef3c7' -draw "$(for i in $(seq 1 14); do y=$((1000 - i*28)); spread=$((700 - i*45)); for k in -3 -2 -1 0 1 2 3; do x=$((800 + k*spread/3)); r=$((8 - i/2)); printf 'circle %d,%d %d,%d ' $x $y $((x+r)) $y; done; done)" \
  -fill '#ef4444' -draw "circle 760,590 764,590" -draw "circle 840,590 844,590" \
  -blur 0x1.2 -resize 1280x800 +dither -colors 64 PNG8:boot-splash/3.png

# 4: route on a chart grid
convert -size ${W}x${H} gradient:'#0a1628'-'#0f2f5c' -stroke 'rgba(148,163,184,0.18)' -strokewidth 1 \
  -draw "$(for x in $(seq 0 100 $W); do printf 'line %d,0 %d,%d ' $x $x $H; done; for y in $(seq 0 100 $H); do printf 'line 0,%d %d,%d ' $y $W $y; done)" \
  -fill none -stroke '#38bdf8' -strokewidth 4 -draw "$(curve 220,760 700,160 1100,220 1400,420)" \
  -stroke none -fill '#fc2f70' -draw "circle 220,760 232,760" -draw "circle 1400,420 1412,420" \
  -fill '#e2e8f0' -draw "polygon 700,290 716,318 684,318" -draw "polygon 1020,232 1036,260 1004,260" \
  -resize 1280x800 +dither -colors 64 PNG8:boot-splash/4.png

# 5: dawn contrails
convert -size ${W}x${H} gradient:'#312e81'-'#fb923c' -fill none -stroke 'rgba(255,255,255,0.65)' -strokewidth 3 \
  -draw "$(curve -50,700 500,420 1000,300 1700,260)" -strokewidth 2 -draw "$(curve -50,740 520,470 1040,350 1700,320)" \
  -stroke none -fill white -draw "translate 1500,268 rotate 84 scale 0.09,0.09 translate -256,-256 $PLANE" \
  -blur 0x0.8 -resize 1280x800 +dither -colors 64 PNG8:boot-splash/5.png

ls -l logo.png splash-logo.png boot-splash icons
