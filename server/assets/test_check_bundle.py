#!/usr/bin/env python3
"""The bundle check must pass on the committed assets and catch each kind of
fault that would stop or mislead the client. Every case copies the assets,
breaks one thing and expects the check to name it.

Run: python3 -m unittest server/assets/test_check_bundle.py
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check_bundle.py")
SOURCES = ["catalogue.json", "round_abilities.json", "bundle_names.json", "bundle"]


def run_check(assets):
    res = subprocess.run([sys.executable, CHECK, "--assets", assets], capture_output=True, text=True)
    return res.returncode, res.stdout + res.stderr


def edit_json(path, change):
    with open(path, encoding="utf-8") as fh:
        data = json.load(fh)
    change(data)
    with open(path, "w", encoding="utf-8") as fh:
        json.dump(data, fh, ensure_ascii=False)


def card(data, ty):
    return next(c for c in data["cards"] if c["ty"] == ty)


def truncate(path, keep):
    with open(path, "rb") as fh:
        data = fh.read()
    with open(path, "wb") as fh:
        fh.write(data[:keep])


def flip_byte(path, offset):
    with open(path, "r+b") as fh:
        fh.seek(offset)
        b = fh.read(1)
        fh.seek(offset)
        fh.write(bytes([b[0] ^ 0xFF]))


T, S, TR = "bundle/textures", "bundle/sounds", "bundle/translations"

# (what breaks, how, a phrase the report must contain)
CASES = [
    # textures
    ("fixed texture missing", lambda a: os.remove(f"{a}/{T}/card_back.png"), "texture card_back is missing"),
    ("family icon missing", lambda a: os.remove(f"{a}/{T}/kind_elf.png"), "texture kind_elf is missing"),
    ("card art missing", lambda a: os.remove(f"{a}/{T}/fire_dragon.png"), "texture fire_dragon is missing"),
    ("item picture missing", lambda a: os.remove(f"{a}/{T}/item_iron_ore.png"), "texture item_iron_ore is missing"),
    ("PNG cut short", lambda a: truncate(f"{a}/{T}/medal.png", 200), "texture medal: does not decode"),
    ("not a PNG", lambda a: shutil.copy(f"{a}/{S}/gui_click.ogg", f"{a}/{T}/coin.png"), "texture coin: not a PNG"),
    ("reserved face name", lambda a: shutil.copy(f"{a}/{T}/imp.png", f"{a}/{T}/_card_imp_rare.png"), "reserved face prefix"),
    ("built-in name", lambda a: shutil.copy(f"{a}/{T}/arrow.png", f"{a}/{T}/gui.png"), "texture gui is built into"),
    ("card art not square", lambda a: shutil.copy(f"{a}/{T}/card_back.png", f"{a}/{T}/imp.png"), "texture imp: 256x392"),
    # sounds
    ("sound missing", lambda a: os.remove(f"{a}/{S}/place3.ogg"), "sound place3 is missing"),
    ("empty sound", lambda a: open(f"{a}/{S}/gui_win.ogg", "wb").close(), "sound gui_win: empty file"),
    ("sound cut short", lambda a: truncate(f"{a}/{S}/gui_buy.ogg", 3000), "sound gui_buy: truncated page"),
    ("sound corrupted", lambda a: flip_byte(f"{a}/{S}/gui_fail.ogg", 2000), "sound gui_fail: bad page checksum"),
    ("PNG posing as a sound", lambda a: shutil.copy(f"{a}/{T}/coin.png", f"{a}/{S}/gui_eq.ogg"), "sound gui_eq: no Ogg page"),
    # translations
    ("English key missing", lambda a: edit_json(f"{a}/{TR}/en.json", lambda d: d.pop("wiki.title")),
     "en: key 'wiki.title' is missing"),
    ("translation key missing", lambda a: edit_json(f"{a}/{TR}/el.json", lambda d: d.pop("craft")),
     "el: key 'craft' is missing"),
    ("tier heading missing", lambda a: edit_json(f"{a}/{TR}/en.json", lambda d: d.pop("t3")),
     "en: key 't3' is missing"),
    ("placeholder the client does not supply",
     lambda a: edit_json(f"{a}/{TR}/en.json", lambda d: d.update({"round_ability.ReduceHands.desc": "Lose {count} cards"})),
     "names ['count']"),
    ("placeholder dropped in a translation",
     lambda a: edit_json(f"{a}/{TR}/ru.json", lambda d: d.update({"round_ability.MultiplyBank.desc": "Банк растёт"})),
     "ru: 'round_ability.MultiplyBank.desc' placeholders [] differ"),
    ("unbalanced template",
     lambda a: edit_json(f"{a}/{TR}/es.json", lambda d: d.update({"round_ability.BuffAttackKind.desc": "{kind gana {bonus}"})),
     "is not a well-formed template"),
    ("braces in a title",
     lambda a: edit_json(f"{a}/{TR}/en.json", lambda d: d.update({"round_ability.BuffAttackTier.title": "Tier {tier}"})),
     "holds braces"),
    ("line break in a button label", lambda a: edit_json(f"{a}/{TR}/en.json", lambda d: d.update({"retry": "Play\nagain"})),
     "'retry' spans several lines"),
    # catalogue and round abilities
    ("summon of an unknown card",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: card(d, "Shepherd").update({"effect": {"Summon": {"ty": "Goat"}}})),
     "'Goat' names no catalogue card"),
    ("effect without a trigger",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: card(d, "Imp").update({"trigger": None})),
     "card Imp: an effect needs a trigger"),
    ("payload field misnamed",
     lambda a: edit_json(f"{a}/catalogue.json",
                         lambda d: card(d, "Archer").update({"effect": {"BuffRandomDebuff": {"n": 1, "amount": 2}}})),
     "BuffRandomDebuff fields are ['n', 'amount']"),
    ("data-less variant written as an object",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: card(d, "Spy").update({"effect": {"ExchangeEnemyPlayed": {}}})),
     "write it as the string"),
    ("field order changed",
     lambda a: edit_json(f"{a}/catalogue.json",
                         lambda d: d["cards"].__setitem__(0, {k: d["cards"][0][k] for k in reversed(list(d["cards"][0]))})),
     "card Penalty: fields are"),
    ("recipe of an unknown item",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: card(d, "Golem").update({"recipe": [["Mithril", 2]]})),
     "recipe needs unknown item 'Mithril'"),
    ("starter deck of 31",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: d["starter"]["deck"][0].__setitem__(2, d["starter"]["deck"][0][2] - 1)),
     "exactly 32 cards"),
    ("penalty card listed",
     lambda a: edit_json(f"{a}/catalogue.json", lambda d: card(d, "Penalty").update({"listed": True})),
     "the Penalty card is listed"),
    ("effect variant no longer covered",
     lambda a: edit_json(f"{a}/catalogue.json",
                         lambda d: [c.update({"effect": None, "trigger": None}) for c in d["cards"]
                                    if c["effect"] == "ExchangeEnemyPlayed"]),
     "no card has the effect variants ['ExchangeEnemyPlayed']"),
    ("round ability with a bad family",
     lambda a: edit_json(f"{a}/round_abilities.json", lambda d: d.append({"BuffAttackKind": {"kind": "Goblin", "bonus": 1}})),
     "'Goblin' is not a card family"),
    ("round-ability variant no longer covered",
     lambda a: edit_json(f"{a}/round_abilities.json",
                         lambda d: d.__setitem__(slice(None), [x for x in d if "ReduceDecks" not in x])),
     "the round-ability pool lacks ['ReduceDecks']"),
]


class CheckBundle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="bundle-check-")
        for name in SOURCES:
            src = os.path.join(HERE, name)
            dst = os.path.join(cls.base, "pristine", name)
            if os.path.isdir(src):
                shutil.copytree(src, dst)
            else:
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                shutil.copy(src, dst)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, ignore_errors=True)

    def test_committed_assets_pass(self):
        code, out = run_check(os.path.join(self.base, "pristine"))
        self.assertEqual(code, 0, out)
        self.assertIn(" 0 failed", out)

    def test_each_fault_is_reported(self):
        for i, (what, breaks, phrase) in enumerate(CASES):
            with self.subTest(what):
                assets = os.path.join(self.base, f"case{i}")
                shutil.copytree(os.path.join(self.base, "pristine"), assets)
                breaks(assets)
                code, out = run_check(assets)
                self.assertEqual(code, 1, out)
                self.assertIn(phrase, out)
                shutil.rmtree(assets)


if __name__ == "__main__":
    unittest.main()
