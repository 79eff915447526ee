#!/usr/bin/env bash
# Draws the six built-in textures with ImageMagick. Their outputs are committed,
# so the build does not need ImageMagick; run this again after changing a picture.
#
#   cursor.png              48 x 48  arrow, hot spot at the top-left pixel
#   gui.png                112 x 16  window sheet, 16 x 16 pieces from the left:
#                                    corners top-left, top-right, bottom-left,
#                                    bottom-right, close, minimise (x 80),
#                                    restore (x 96)
#   card_icon_<rarity>.png  16 x 16  gem in the rarity's colour
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert
OUT=(-strip -define png:exclude-chunks=date,time)

# ---- cursor: a brass arrow with a dark outline and a soft shadow -------------
arrow="2,2 2,37 11,29 17,43 23,40 17,27 28,27"
shadow="4,5 4,40 13,32 19,46 25,43 19,30 30,30"
$IM -size 48x48 xc:none \
  \( -size 48x48 xc:none -fill 'rgba(0,0,0,0.45)' -draw "polygon $shadow" -blur 0x1.2 \) -composite \
  \( -size 48x48 gradient:'#fbe7a9'-'#a8741f' \
     \( -size 48x48 xc:black -fill white -draw "polygon $arrow" \) \
     -alpha off -compose CopyOpacity -composite \) -compose Over -composite \
  -fill none -stroke '#fff6d8' -strokewidth 1 -draw "polyline 5,9 5,30" \
  -stroke '#2b2a28' -strokewidth 2 -draw "polygon $arrow" \
  "${OUT[@]}" PNG32:cursor.png

# ---- gui: frame corners and the window buttons -------------------------------
corner() {  # $1 = x of the piece; $2, $3 = where the rivet's highlight sits
  GUI+=(-fill '#393942' -draw "roundrectangle $1,0 $(($1 + 15)),15 3,3"
        -fill '#c08137' -draw "rectangle $(($1 + 3)),3 $(($1 + 12)),12"
        -fill '#f0e8d2' -draw "rectangle $(($1 + $2)),$3 $(($1 + $2 + 2)),$(($3 + 2))")
}
button() {  # $1 = x of the piece, $2 = rim, $3 = face
  GUI+=(-fill "$2" -draw "roundrectangle $1,0 $(($1 + 15)),15 3,3"
        -fill "$3" -draw "roundrectangle $(($1 + 1)),1 $(($1 + 14)),14 2,2")
}
GUI=()
corner 0 9 9; corner 16 4 9; corner 32 9 4; corner 48 4 4
button 64 '#7a1f12' '#c23f10'
GUI+=(-stroke white -strokewidth 2 -draw 'line 68,4 75,11' -draw 'line 75,4 68,11' -stroke none)
button 80 '#0d2a55' '#1a54ab'
GUI+=(-fill white -draw 'rectangle 84,10 91,11')
button 96 '#0d2a55' '#1a54ab'
GUI+=(-fill none -stroke white -strokewidth 1 -draw 'rectangle 100,4 107,11' -stroke none)
$IM -size 112x16 xc:none "${GUI[@]}" "${OUT[@]}" PNG32:gui.png

# ---- rarity gems ---------------------------------------------------------------
gem() {  # $1 = name, $2 = body, $3 = light facet, $4 = dark facet, $5 = outline
  $IM -size 16x16 xc:none \
    -fill "$5" -draw "polygon 7,0 8,0 15,7 15,8 8,15 7,15 0,8 0,7" \
    -fill "$2" -draw "polygon 7,2 8,2 13,7 13,8 8,13 7,13 2,8 2,7" \
    -fill "$3" -draw "polygon 7,2 7,7 2,7" \
    -fill "$4" -draw "polygon 8,8 13,8 8,13" \
    -fill white -draw "point 5,5" -draw "point 6,4" \
    "${OUT[@]}" PNG32:"card_icon_$1.png"
}
gem normal    '#8f8f9c' '#c9c9d3' '#5c5c68' '#26262c'
gem rare      '#0070dd' '#5aa8f5' '#004a94' '#00234a'
gem epic      '#a335ee' '#cf8af8' '#6c1ba6' '#35094f'
gem legendary '#ff8000' '#ffbf66' '#b35400' '#4d2400'
