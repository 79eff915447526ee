#!/usr/bin/env python3
"""Data-level check of the server's content and of the assets bundle sources.

Verifies that
  * catalogue.json and round_abilities.json have the shapes the server loads
    (field order, variant names, payload fields and types, references between
    cards, items, recipes and the starter kit);
  * every texture the client looks up is present: the fixed names, one card art
    per card type, one item_<type> per item type, and none of the reserved or
    built-in names; every PNG decodes (ImageMagick `identify`) with a sensible shape;
  * every sound is a non-empty, well-formed Ogg Vorbis stream with audio frames;
  * every language carries every key, with the same placeholders as English,
    and placeholders appear only where the client fills them in.

Usage: check_bundle.py [--assets DIR] [--max-bytes N]
Exits 0 when everything holds, 1 otherwise; every fault is printed.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys

CARD_FIELDS = ["ty", "attack", "attack_bonus", "attack_ids", "debuff", "debuff_bonus", "debuff_ids",
               "rarity", "name", "effect", "trigger", "tier", "kinds", "recipe", "opt_flag", "listed"]
ITEM_FIELDS = ["ty", "tier", "recipe"]
KINDS = ["Special", "Demon", "Human", "Orc", "Dragon", "Magical", "Peasant", "Royal", "Dead", "Elf", "Hero"]
RARITIES = ["Normal", "Rare", "Epic", "Legendary"]
TRIGGERS = ["OnPlay", "OnEnemyPlay", "EachTurn", "OnTouch", "OnRoundStart", "EachTurnCalculate"]

# Payload fields in wire order; None for a variant without data.
EFFECTS = {
    "ReturnEnemyPlayedToDeck": [("count", "u64")],
    "ReturnEnemyHandToDeck": [("count", "u64")],
    "ExchangeEnemyPlayed": None,
    "StealFromHand": None,
    "StealFromDeck": None,
    "BuffAllOfType": [("ty", "card"), ("amount", "i64")],
    "BuffSameKindAttack": [("amount", "i64")],
    "BuffSameKindDebuff": [("amount", "i64")],
    "BuffRandomAttack": [("count", "u64"), ("amount", "i64")],
    "BuffRandomDebuff": [("count", "u64"), ("amount", "i64")],
    "AttackFromTotalDebuff": [("factor", "f32")],
    "DebuffFromTotalAttack": [("factor", "f32")],
    "DrawCards": [("count", "u64")],
    "StealPlayFromHand": None,
    "StealPlayFromDeck": None,
    "Summon": [("ty", "card")],
    "ChanceSummon": [("ty", "card"), ("chance", "f32")],
    "ChanceBuffKindAttack": [("kind", "kind"), ("amount", "i64"), ("chance", "f32")],
    "ChanceBuffKindDebuff": [("kind", "kind"), ("amount", "i64"), ("chance", "f32")],
    "AttackPerKindOnTable": [("kind", "kind"), ("amount", "i64")],
    "DebuffPerKindOnTable": [("kind", "kind"), ("amount", "i64")],
    "AttackPerKindOnEnemySide": [("kind", "kind"), ("amount", "i64")],
    "DebuffPerKindOnEnemySide": [("kind", "kind"), ("amount", "i64")],
    "AttackPerEnemyCard": [("amount", "i64")],
    "DebuffPerEnemyCard": [("amount", "i64")],
    "ChanceSelfAttack": [("amount", "i64"), ("chance", "f32")],
    "ChanceSelfDebuff": [("amount", "i64"), ("chance", "f32")],
    "ChanceChangeRarity": [("rarity", "rarity"), ("chance", "f32")],
    "MultiplyBank": [("factor", "f32")],
}
ROUND_ABILITIES = {
    "BuffAttackRandomCard": [("bonus", "i64")],
    "BuffDebuffRandomCard": [("bonus", "i64")],
    "BuffAttackKind": [("kind", "kind"), ("bonus", "i64")],
    "BuffDebuffKind": [("kind", "kind"), ("bonus", "i64")],
    "MultiplyBank": [("multiplier", "f32")],
    "DrawCardsToHands": [("num", "u64")],
    "ReduceHands": [("num", "u64")],
    "ReduceDecks": [("num", "u64")],
    "BuffAttackTier": [("tier", "i16"), ("bonus", "i64")],
    "BuffDebuffTier": [("tier", "i16"), ("bonus", "i64")],
    "SetAttackKind": [("kind", "kind"), ("bonus", "i64")],
    "SetDebuffKind": [("kind", "kind"), ("bonus", "i64")],
    "DrawCardsIfScoreReached": [("score", "i64"), ("num", "u64")],
    # The pair (ty, rarity) travels after score; in JSON its two halves are named fields.
    "SummonCardIfScoreReached": [("score", "i64"), ("ty", "card"), ("rarity", "rarity")],
}

PLACEHOLDER = re.compile(r"\{([^{}]*)\}")


def words(text):
    """Word split of a type key, as the client derives display and texture names."""
    out, cur = [], ""
    for i, c in enumerate(text):
        if c in "_- ":
            if cur:
                out.append(cur)
            cur = ""
            continue
        if cur:
            p = text[i - 1]
            n = text[i + 1] if i + 1 < len(text) else ""
            lo, up, dg = str.islower, str.isupper, str.isdigit
            if ((lo(p) and up(c)) or (lo(p) and dg(c)) or (up(p) and dg(c)) or (dg(p) and lo(c))
                    or (dg(p) and up(c)) or (up(p) and up(c) and n != "" and lo(n))):
                out.append(cur)
                cur = ""
        cur += c
    if cur:
        out.append(cur)
    return out


def snake(ty):
    return "_".join(w.lower() for w in words(ty))


class Report:
    def __init__(self):
        self.faults = []
        self.checks = 0

    def expect(self, ok, message):
        self.checks += 1
        if not ok:
            self.faults.append(message)
        return ok


def is_int(v, lo, hi):
    return isinstance(v, int) and not isinstance(v, bool) and lo <= v <= hi


def check_value(r, where, kind, v, card_types):
    if kind == "u64":
        return r.expect(is_int(v, 0, 2**64 - 1), f"{where}: {v!r} is not an unsigned count")
    if kind == "i64":
        return r.expect(is_int(v, -2**63, 2**63 - 1), f"{where}: {v!r} is not a 64-bit integer")
    if kind == "i16":
        return r.expect(is_int(v, -2**15, 2**15 - 1), f"{where}: {v!r} is not a tier (16-bit integer)")
    if kind == "f32":
        ok = isinstance(v, (int, float)) and not isinstance(v, bool) and abs(v) < 3.4e38
        return r.expect(ok, f"{where}: {v!r} is not a number")
    if kind == "kind":
        return r.expect(v in KINDS, f"{where}: {v!r} is not a card family")
    if kind == "rarity":
        return r.expect(v in RARITIES, f"{where}: {v!r} is not a rarity")
    if kind == "card":
        return r.expect(isinstance(v, str) and v in card_types, f"{where}: {v!r} names no catalogue card")
    raise ValueError(kind)


def check_variant(r, where, value, schema, card_types):
    """serde's enum shape: "Name" for a variant without data, {"Name": {fields}} otherwise."""
    if isinstance(value, str):
        if not r.expect(value in schema, f"{where}: unknown variant {value!r}"):
            return None
        r.expect(schema[value] is None, f"{where}: variant {value} needs its fields")
        return value
    if not r.expect(isinstance(value, dict) and len(value) == 1, f"{where}: {value!r} is not a variant"):
        return None
    (name, payload), = value.items()
    if not r.expect(name in schema, f"{where}: unknown variant {name!r}"):
        return None
    fields = schema[name]
    if fields is None:
        r.expect(False, f"{where}: variant {name} carries no data, write it as the string \"{name}\"")
        return name
    if not r.expect(isinstance(payload, dict), f"{where}: {name} payload is not an object"):
        return name
    r.expect(list(payload) == [f for f, _ in fields],
             f"{where}: {name} fields are {list(payload)}, expected {[f for f, _ in fields]}")
    for f, kind in fields:
        if f in payload:
            check_value(r, f"{where}.{name}.{f}", kind, payload[f], card_types)
    return name


def recipe_items(recipe):
    """Item types named by the well-formed entries of a recipe."""
    if not isinstance(recipe, list):
        return []
    return [p[0] for p in recipe if isinstance(p, list) and len(p) == 2 and isinstance(p[0], str)]


def check_recipe(r, where, recipe, item_types):
    if recipe is None:
        return
    if not r.expect(isinstance(recipe, list), f"{where}: recipe is not a list"):
        return
    for i, pair in enumerate(recipe):
        ok = isinstance(pair, list) and len(pair) == 2
        if r.expect(ok, f"{where}: recipe entry {i} is not an [item, count] pair"):
            r.expect(pair[0] in item_types, f"{where}: recipe needs unknown item {pair[0]!r}")
            r.expect(is_int(pair[1], 1, 2**64 - 1), f"{where}: recipe count {pair[1]!r} is not positive")


def check_catalogue(r, cat, abilities):
    cards = cat.get("cards", [])
    items = cat.get("items", [])
    r.expect(list(cat) == ["cards", "items", "starter"], f"catalogue keys are {list(cat)}")
    card_types = {c.get("ty") for c in cards}
    item_types = {i.get("ty") for i in items}
    r.expect(len(card_types) == len(cards), "two catalogue cards share a type")
    r.expect(len(item_types) == len(items), "two catalogue items share a type")
    tex = {}
    for c in cards:
        ty = c.get("ty")
        where = f"card {ty}"
        r.expect(list(c) == CARD_FIELDS, f"{where}: fields are {list(c)}, expected {CARD_FIELDS}")
        r.expect(isinstance(ty, str) and re.fullmatch(r"[A-Z][A-Za-z0-9]*", ty or "") is not None,
                 f"{where}: type is not one CamelCase word")
        name = snake(ty or "")
        r.expect(name not in tex, f"{where}: texture name {name} already used by {tex.get(name)}")
        tex[name] = ty
        for f in ("attack", "attack_bonus", "debuff", "debuff_bonus"):
            check_value(r, f"{where}.{f}", "i64", c.get(f), card_types)
        r.expect(c.get("attack_ids") == [] and c.get("debuff_ids") == [], f"{where}: id lists are not empty")
        r.expect(c.get("rarity") == "Normal", f"{where}: the catalogue holds Normal base cards")
        r.expect(c.get("name") is None or (isinstance(c["name"], str) and c["name"]), f"{where}: bad name")
        r.expect(c.get("opt_flag") is None, f"{where}: opt_flag is set")
        r.expect(isinstance(c.get("listed"), bool), f"{where}: listed is not a bool")
        check_value(r, f"{where}.tier", "i16", c.get("tier"), card_types)
        kinds = c.get("kinds")
        if r.expect(isinstance(kinds, list) and kinds, f"{where}: no families"):
            r.expect(len(set(kinds)) == len(kinds), f"{where}: a family is listed twice")
            for k in kinds:
                check_value(r, f"{where}.kinds", "kind", k, card_types)
        effect, trigger = c.get("effect"), c.get("trigger")
        r.expect((effect is None) == (trigger is None), f"{where}: an effect needs a trigger and a trigger an effect")
        if trigger is not None:
            r.expect(trigger in TRIGGERS, f"{where}: unknown trigger {trigger!r}")
        if effect is not None:
            check_variant(r, f"{where}.effect", effect, EFFECTS, card_types)
        check_recipe(r, where, c.get("recipe"), item_types)
    penalty = [c for c in cards if c.get("ty") == "Penalty"]
    if r.expect(len(penalty) == 1, "the catalogue has no Penalty card"):
        r.expect(penalty[0]["listed"] is False, "the Penalty card is listed")
    r.expect({k for c in cards for k in c.get("kinds", [])} == set(KINDS), "not every family has a card")
    used = {check_variant(Report(), "", c["effect"], EFFECTS, card_types) for c in cards if c.get("effect")}
    missing = [v for v in EFFECTS if v not in used]
    r.expect(not missing, f"no card has the effect variants {missing}")

    tiers = {i.get("ty"): i.get("tier") for i in items}
    for it in items:
        where = f"item {it.get('ty')}"
        r.expect(list(it) == ITEM_FIELDS, f"{where}: fields are {list(it)}, expected {ITEM_FIELDS}")
        r.expect(re.fullmatch(r"[A-Z][A-Za-z0-9]*", it.get("ty") or "") is not None, f"{where}: type is not CamelCase")
        check_value(r, f"{where}.tier", "i16", it.get("tier"), card_types)
        check_recipe(r, where, it.get("recipe"), item_types)
        for ing in recipe_items(it.get("recipe")):
            if ing in tiers and is_int(tiers[ing], -2**15, 2**15) and is_int(it.get("tier"), -2**15, 2**15):
                r.expect(tiers[ing] < it["tier"], f"{where}: crafted from {ing}, which is not of a lower tier")

    st = cat.get("starter", {})
    r.expect(list(st) == ["gold", "deck", "backpack", "items"], f"starter keys are {list(st)}")
    check_value(r, "starter.gold", "i64", st.get("gold"), card_types)
    for part in ("deck", "backpack"):
        for e in st.get(part, []):
            ok = isinstance(e, list) and len(e) == 3
            if r.expect(ok, f"starter.{part}: {e!r} is not [type, rarity, count]"):
                check_value(r, f"starter.{part}", "card", e[0], card_types)
                check_value(r, f"starter.{part}", "rarity", e[1], card_types)
                r.expect(is_int(e[2], 1, 2**64 - 1), f"starter.{part}: count {e[2]!r}")
                r.expect(e[0] != "Penalty", f"starter.{part}: holds the Penalty card")
    deck = st.get("deck", [])
    r.expect(sum(e[2] for e in deck if isinstance(e, list) and len(e) == 3 and isinstance(e[2], int)) == 32,
             "the starter deck does not hold exactly 32 cards")
    r.expect(all(e[1] == "Normal" for e in deck if isinstance(e, list) and len(e) == 3),
             "the starter deck holds a card that is not Normal")
    for e in st.get("items", []):
        if r.expect(isinstance(e, list) and len(e) == 2, f"starter.items: {e!r} is not [item, count]"):
            r.expect(e[0] in item_types, f"starter.items: unknown item {e[0]!r}")
            r.expect(is_int(e[1], 1, 2**64 - 1), f"starter.items: count {e[1]!r}")

    seen = set()
    if r.expect(isinstance(abilities, list) and abilities, "round_abilities.json is not a non-empty list"):
        for i, a in enumerate(abilities):
            seen.add(check_variant(r, f"round ability {i}", a, ROUND_ABILITIES, card_types))
    missing = [v for v in ROUND_ABILITIES if v not in seen]
    r.expect(not missing, f"the round-ability pool lacks {missing}")
    return cards, items


def check_textures(r, tex_dir, names, cards, items):
    present = {f[:-4]: os.path.join(tex_dir, f) for f in os.listdir(tex_dir) if f.endswith(".png")}
    others = [f for f in os.listdir(tex_dir) if not f.endswith(".png")]
    r.expect(not others, f"textures/: files that are not PNG: {others}")
    art = {snake(c["ty"]) for c in cards}
    item_tex = {"item_" + snake(i["ty"]) for i in items}
    for c in cards:
        for ing in recipe_items(c.get("recipe")):
            item_tex.add("item_" + snake(ing))
    required = set(names["textures"]) | art | item_tex
    for n in sorted(required):
        r.expect(n in present, f"texture {n} is missing")
    for n in sorted(present):
        r.expect(not n.startswith(names["reserved_texture_prefix"]), f"texture {n} uses the reserved face prefix")
        r.expect(n not in names["built_in_textures"], f"texture {n} is built into the client; the bundle must not carry it")
        r.expect(n != "", "a texture has an empty name")

    square = art | item_tex | {n for n in names["textures"] if n.startswith("kind_")} | {
        "medal", "coin", "coins", "pvp_icon", "loot_bag", "item_unknown", "upgrade", "hammer", "arrow",
        "bg_wood_dark", "cursor_active", "cursor_pick", "sort_up", "sort_down", "fireball"}
    identify = shutil.which("identify")
    r.expect(identify is not None, "ImageMagick identify is not installed")
    pngs = {}
    for n, p in sorted(present.items()):
        with open(p, "rb") as fh:
            head = fh.read(8)
        if r.expect(head == b"\x89PNG\r\n\x1a\n", f"texture {n}: not a PNG file"):
            pngs[n] = p
    decoded = {}
    if identify is not None and pngs:
        # One run for all files; a file that fails is run again alone for its message.
        res = subprocess.run([identify, "-regard-warnings", "-format", "%i|%m %w %h\n", *pngs.values()],
                             capture_output=True, text=True)
        by_path = dict(line.rsplit("|", 1) for line in res.stdout.splitlines() if "|" in line)
        for n, p in pngs.items():
            suspect = p not in by_path or (res.returncode != 0 and p in res.stderr)
            if suspect:
                one = subprocess.run([identify, "-regard-warnings", "-format", "%m %w %h\n", p],
                                     capture_output=True, text=True)
                if not r.expect(one.returncode == 0, f"texture {n}: does not decode: {one.stderr.strip()}"):
                    continue
                by_path[p] = one.stdout
            decoded[n] = by_path[p]
    for n, info in decoded.items():
        fmt, w, h = info.split()[:3]
        w, h = int(w), int(h)
        r.expect(fmt == "PNG" and w > 0 and h > 0, f"texture {n}: decodes as {fmt} {w}x{h}")
        if n in square:
            r.expect(w == h, f"texture {n}: {w}x{h}, drawn into a square")
        if n == "card_back":
            r.expect(w * 392 == h * 256, f"texture card_back: {w}x{h}, drawn at 256:392")
        if n == "border":
            r.expect(w >= 4 * h, f"texture border: {w}x{h}, drawn as a wide bar")
        if n == "bg_wood_dark":
            r.expect(w == 128, f"texture bg_wood_dark: {w}x{h}, tiled every 128 px")
    return present


OGG_CRC = []
for i in range(256):
    c = i << 24
    for _ in range(8):
        c = ((c << 1) ^ 0x04C11DB7) if c & 0x80000000 else (c << 1)
    OGG_CRC.append(c & 0xFFFFFFFF)


def ogg_crc(data):
    crc = 0
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ OGG_CRC[((crc >> 24) & 0xFF) ^ b]
    return crc


def ogg_vorbis_fault(data):
    """None when data is a whole Ogg Vorbis stream with audio, else what is wrong."""
    if not data:
        return "empty file"
    pos, pages, first, last_granule, eos = 0, 0, b"", 0, False
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or len(data) < pos + 27:
            return f"no Ogg page at byte {pos}"
        nseg = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + nseg]
        end = pos + 27 + nseg + sum(lacing)
        if len(lacing) != nseg or end > len(data):
            return f"truncated page at byte {pos}"
        page = bytearray(data[pos:end])
        stored = int.from_bytes(page[22:26], "little")
        page[22:26] = b"\0\0\0\0"
        if ogg_crc(page) != stored:
            return f"bad page checksum at byte {pos}"
        granule = int.from_bytes(data[pos + 6:pos + 14], "little", signed=True)
        if granule >= 0:
            last_granule = granule
        if pages == 0:
            first = data[pos + 27 + nseg:end]
        eos = bool(data[pos + 5] & 4)
        pages += 1
        pos = end
    if not first.startswith(b"\x01vorbis") or len(first) < 30:
        return "first packet is not a Vorbis identification header"
    channels = first[11]
    rate = int.from_bytes(first[12:16], "little")
    if channels == 0 or rate == 0:
        return f"{channels} channels at {rate} Hz"
    if pages < 3 or last_granule <= 0:
        return "no audio frames"
    if not eos:
        return "stream has no end"
    return None


def check_sounds(r, snd_dir, names):
    present = {f[:-4]: os.path.join(snd_dir, f) for f in os.listdir(snd_dir) if f.endswith(".ogg")}
    others = [f for f in os.listdir(snd_dir) if not f.endswith(".ogg")]
    r.expect(not others, f"sounds/: files that are not Ogg: {others}")
    for n in names["sounds"]:
        r.expect(n in present, f"sound {n} is missing")
    for n, p in sorted(present.items()):
        with open(p, "rb") as fh:
            fault = ogg_vorbis_fault(fh.read())
        r.expect(fault is None, f"sound {n}: {fault}")
    return present


def placeholders(text):
    return set(PLACEHOLDER.findall(text))


def well_formed(text):
    """Braces pair up, never nest, and hold a plain name."""
    depth = 0
    for c in text:
        if c == "{":
            depth += 1
            if depth > 1:
                return False
        elif c == "}":
            depth -= 1
            if depth < 0:
                return False
    return depth == 0 and all(re.fullmatch(r"[a-z_]+", p) for p in PLACEHOLDER.findall(text))


def check_translations(r, tr_dir, names, cards):
    tiers = sorted({c["tier"] for c in cards if c["listed"] and c["ty"] != "Penalty"})
    ra = names["round_ability_placeholders"]
    required = list(names["translation_keys"]) + [f"t{t}" for t in tiers]
    for v in ra:
        required += [f"round_ability.{v}.title", f"round_ability.{v}.desc"]
    r.expect(set(ra) == set(ROUND_ABILITIES), "placeholder table and round-ability variants differ")
    for v, fields in ROUND_ABILITIES.items():
        r.expect(sorted(ra.get(v, [])) == sorted(f for f, _ in fields),
                 f"round ability {v}: placeholders {ra.get(v)} are not its payload fields")
    tables = {}
    for lang in names["languages"]:
        p = os.path.join(tr_dir, f"{lang}.json")
        if not r.expect(os.path.exists(p), f"translations/{lang}.json is missing"):
            continue
        try:
            with open(p, encoding="utf-8") as fh:
                table = json.load(fh)
        except (ValueError, UnicodeDecodeError) as e:
            r.expect(False, f"translations/{lang}.json: {e}")
            continue
        if not r.expect(isinstance(table, dict) and all(isinstance(v, str) for v in table.values()),
                        f"translations/{lang}.json is not a flat object of texts"):
            continue
        tables[lang] = table
        for k in required:
            r.expect(k in table, f"{lang}: key {k!r} is missing")
        for k, text in table.items():
            r.expect(text.strip() != "", f"{lang}: {k!r} is empty")
            r.expect("\0" not in text, f"{lang}: {k!r} holds a NUL")
            m = re.fullmatch(r"round_ability\.(\w+)\.desc", k)
            if m:
                r.expect(well_formed(text), f"{lang}: {k!r} is not a well-formed template: {text!r}")
                allowed = set(ra.get(m.group(1), []))
                extra = placeholders(text) - allowed
                r.expect(not extra, f"{lang}: {k!r} names {sorted(extra)}, the client supplies only {sorted(allowed)}")
            else:
                r.expect("{" not in text and "}" not in text,
                         f"{lang}: {k!r} holds braces, which the client shows literally")
                if k not in names["multi_line_keys"]:
                    r.expect("\n" not in text, f"{lang}: {k!r} spans several lines")
    en = tables.get("en")
    if en is not None:
        for lang, table in tables.items():
            if lang == "en":
                continue
            r.expect(set(table) == set(en), f"{lang}: keys differ from English: "
                     f"missing {sorted(set(en) - set(table))}, extra {sorted(set(table) - set(en))}")
            for k in set(table) & set(en):
                r.expect(placeholders(table[k]) == placeholders(en[k]),
                         f"{lang}: {k!r} placeholders {sorted(placeholders(table[k]))} differ from English "
                         f"{sorted(placeholders(en[k]))}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--assets", default=here, help="the server/assets directory")
    ap.add_argument("--max-bytes", type=int, default=15 * 1024 * 1024,
                    help="upper bound for all bundle files together (default 15 MiB)")
    a = ap.parse_args()
    r = Report()

    def load(name):
        with open(os.path.join(a.assets, name), encoding="utf-8") as fh:
            return json.load(fh)

    names = load("bundle_names.json")
    cards, items = check_catalogue(r, load("catalogue.json"), load("round_abilities.json"))
    bundle = os.path.join(a.assets, "bundle")
    textures = check_textures(r, os.path.join(bundle, "textures"), names, cards, items)
    sounds = check_sounds(r, os.path.join(bundle, "sounds"), names)
    check_translations(r, os.path.join(bundle, "translations"), names, cards)

    total = sum(os.path.getsize(p) for p in list(textures.values()) + list(sounds.values()))
    total += sum(os.path.getsize(os.path.join(bundle, "translations", f))
                 for f in os.listdir(os.path.join(bundle, "translations")))
    r.expect(total <= a.max_bytes, f"bundle files add up to {total} bytes, above {a.max_bytes}")

    for f in r.faults:
        print(f"FAIL: {f}")
    print(f"bundle: {len(textures)} textures, {len(sounds)} sounds, {total / 1048576:.1f} MiB; "
          f"catalogue: {len(cards)} cards, {len(items)} items")
    print(f"{r.checks - len(r.faults)} passed, {len(r.faults)} failed")
    return 1 if r.faults else 0


if __name__ == "__main__":
    sys.exit(main())
