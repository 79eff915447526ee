#!/usr/bin/env bash
# Review sheets of the generated pictures (not part of the bundle):
#   contact_cards.png  every card art, labelled with its display name, by family
#   contact_items.png  items, family emblems and interface pictures on the item-cell ground
# Usage: contact.sh [OUTDIR]   (default /tmp)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-/tmp}
tex=bundle/textures
font=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null || true)

mapfile -t rows < <(python3 - <<'PY'
import json, sys
sys.path.insert(0, ".")
from check_bundle import snake, words
cat = json.load(open("catalogue.json"))
order = ["Hero", "Special", "Demon", "Human", "Orc", "Dragon", "Magical", "Peasant", "Royal", "Dead", "Elf"]
fam = lambda c: "Hero" if "Hero" in c["kinds"] else c["kinds"][0]
for c in sorted(cat["cards"], key=lambda c: (order.index(fam(c)), c["tier"])):
    name = c["name"] or " ".join(w.capitalize() for w in words(c["ty"]))
    print(f"{snake(c['ty'])}\t{name} (T{c['tier']})")
PY
)
args=()
for row in "${rows[@]}"; do args+=(-label "${row#*$'\t'}" "$tex/${row%%$'\t'*}.png"); done
montage "${args[@]}" ${font:+-font "$font"} -pointsize 12 -tile 10x -geometry 200x200+5+5 \
  -background '#1c1c22' -fill '#e8e8e8' -depth 8 "$out/contact_cards.png"

args=()
for f in "$tex"/item_*.png "$tex"/kind_*.png; do n=$(basename "$f" .png); args+=(-label "$n" "$f"); done
for n in medal coin coins pvp_icon loot_bag fireball upgrade hammer arrow sort_up sort_down cursor_active cursor_pick \
         border bg_wood_dark card_back; do
  args+=(-label "$n" "$tex/$n.png")
done
montage "${args[@]}" ${font:+-font "$font"} -pointsize 11 -tile 10x -geometry 128x128+6+6 \
  -background '#c08137' -depth 8 "$out/contact_items.png"
echo "$out/contact_cards.png $out/contact_items.png"
