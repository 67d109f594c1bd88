#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the game fuzzer's seeds (scripts as fuzz/game/script.h reads them) from fuzz/game_seeds.txt.

Usage: game_seeds.py [description] [output folder]   (defaults: fuzz/game_seeds.txt, fuzz/corpus/game)

A description holds seeds, each starting with `seed NAME`, one line per item:
  folder present|none|file                     the record folder at start-up
  score|name KIND   pending KIND               what stands at each record file; KIND is one of
      none | bytes b"..." | line N | folder | too-large | loop          (pending: `line N` is a whole pair)
  player cancel | b"..." | long N b"ab"          the typed name (long: N half-KiB of the pattern)
then the events, in the order the game meets them:
  tick | ticks N | key NAME [modified] [repeated] [rows N] | press I | drop div|notdiv | drag I div|notdiv
  new-numbers | exit | close-button | close-box | draw F | disk score|name|pending KIND | disk folder KIND
  repeat N EVENT...
and these, which the script works out from the numbers the game holds at that point:
  started                 start-up has finished: the first batch is dealt (with the draws queued so far)
  drag-right I | drag-wrong I    drag the number at I to its right / wrong list
  right-onto div|notdiv | wrong-onto div|notdiv   drag the first number that is right / wrong there
  key-right | key-wrong          Right or Left, whichever is right / wrong for the current number
  times N EVENT...               the event N times over (repeat writes it once, to be run N times)
Bytes are Python bytes literals: ASCII, with \\r, \\n and \\xNN escapes; a comment starts with " #".
"""

import ast
import re
import math
import os
import shlex
import struct
import sys

OPS = ["tick", "ticks", "key", "press", "drop-div", "drop-notdiv", "drag-div", "drag-notdiv", "new-numbers",
       "exit", "close-button", "close-box", "draw", "disk", "repeat"]
KEYS = ["Up", "Down", "Home", "End", "PageUp", "PageDown", "Right", "Left", "Enter", "Space"]
FILE_KINDS = ["none", "bytes", "line", "folder", "too-large", "loop"]
FOLDER_KINDS = ["present", "none", "file"]
TARGETS = ["score", "name", "pending", "folder"]


def op(name):
    return bytes([OPS.index(name)])


def word(value):
    return struct.pack(">H", value & 0xFFFF)


def literal(token):
    value = ast.literal_eval("b" + token if token.startswith('"') else token)
    if not isinstance(value, bytes):
        raise ValueError(f"not bytes: {token}")
    return value


class Game:
    """The numbers the game holds, as far as a seed needs them to name its moves."""

    def __init__(self):
        self.numbers = []
        self.current = -1
        self.draws = []
        self.started = False

    def draw(self):
        return self.draws.pop(0) if self.draws else 0.5

    def deal(self):
        limit = math.floor(100 * self.draw() + 30)
        step = math.floor(7 * self.draw() + 1)
        batch = list(range(500, 400, -step)) + list(range(400, 300, -7)) + list(range(200, 301, 5))
        batch += list(range(step, limit + 1, step))
        self.numbers = sorted(self.numbers + [str(n) for n in batch])

    def tick(self):
        if self.started and math.floor(30 * self.draw()) <= 1:
            self.draw()

    def first(self, to_divisible, right):
        for index in range(len(self.numbers)):
            if (self.divisible(index) == to_divisible) == right:
                return index
        raise ValueError("no such number")

    def divisible(self, index):
        return int(self.numbers[index]) % 3 == 0

    def move(self, index, to_divisible):
        if to_divisible == self.divisible(index):
            del self.numbers[index]
            return True
        return False


def file_spec(tokens, pending):
    kind = tokens[0]
    out = bytes([FILE_KINDS.index(kind)])
    if kind == "bytes":
        data = literal(tokens[1])
        out += bytes([len(data)]) + data
    elif kind == "line":
        out += word(int(tokens[1]))
    return out


def event(tokens, game):
    name, args = tokens[0], tokens[1:]
    if name == "tick":
        game.tick()
        return op("tick")
    if name == "ticks":
        count, out = int(args[0]), b""
        for _ in range(count):
            game.tick()
        while count > 0:
            run = min(count, 256)
            out += op("ticks") + bytes([run - 1])
            count -= run
        return out
    if name in ("key", "key-right", "key-wrong"):
        if name != "key":
            right = game.divisible(game.current)
            key = "Right" if right == (name == "key-right") else "Left"
            args = [key]
        key = args[0]
        bits = KEYS.index(key) | (0x40 if "modified" in args else 0) | (0x80 if "repeated" in args else 0)
        rows = int(args[args.index("rows") + 1]) if "rows" in args else 8
        once = key in ("Right", "Left", "Enter", "Space")
        movement = key not in ("Enter", "Space")
        acts = not ("modified" in args and movement) and not ("repeated" in args and once)
        count, current, page = len(game.numbers), game.current, max(1, rows - 1)
        if not acts:
            pass
        elif key in ("Right", "Left"):
            if current >= 0 and game.move(current, key == "Right"):
                game.current = min(current, len(game.numbers) - 1)
        elif key in ("Enter", "Space"):
            if not game.numbers:
                game.deal()
        elif count:
            chosen = {"Up": 0 if current < 0 else current - 1, "Down": 0 if current < 0 else current + 1,
                      "Home": 0, "End": count - 1, "PageUp": 0 if current < 0 else current - page,
                      "PageDown": page if current < 0 else current + page}[key]
            game.current = max(0, min(chosen, count - 1))
        return op("key") + bytes([bits, rows])
    if name == "press":
        index = int(args[0])
        if 0 <= index < len(game.numbers):
            game.current = index
        elif game.current < 0:
            game.deal()
        return op("press") + word(index + 1)
    if name == "drop":
        if game.current >= 0 and game.move(game.current, args[0] == "div"):
            game.current = -1
        return op("drop-" + args[0])
    if name in ("right-onto", "wrong-onto"):
        index = game.first(args[0] == "div", name == "right-onto")
        return event(["drag", str(index), args[0]], game)
    if name in ("drag", "drag-right", "drag-wrong"):
        index = int(args[0])
        if name == "drag":
            target = args[1]
        else:
            right = game.divisible(index)
            target = "div" if right == (name == "drag-right") else "notdiv"
        game.current = index
        if game.move(index, target == "div"):
            game.current = -1
        return op("drag-" + target) + word(index + 1)
    if name == "new-numbers":
        game.deal()
        return op("new-numbers")
    if name in ("exit", "close-button", "close-box"):
        return op(name)
    if name == "draw":
        value = float(args[0])
        game.draws.append(value)
        return op("draw") + word(min(round(value * 65536), 65535))
    if name == "disk":
        target = TARGETS.index(args[0])
        if args[0] == "folder":
            return op("disk") + bytes([target, FOLDER_KINDS.index(args[1])])
        return op("disk") + bytes([target]) + file_spec(args[1:], args[0] == "pending")
    if name == "repeat":
        count = int(args[0])
        inner = b""
        for _ in range(count):
            inner = event(args[1:], game)
        return op("repeat") + word(count - 1) + inner
    if name == "started":
        game.started = True
        game.deal()
        return b""
    if name == "times":
        return b"".join(event(args[1:], game) for _ in range(int(args[0])))
    raise ValueError(f"unknown event: {name}")


def seed_bytes(lines):
    header = {"folder": "present", "score": ["none"], "name": ["none"], "pending": ["none"], "player": ["cancel"]}
    events = []
    for tokens in lines:
        if tokens[0] in ("folder",):
            header["folder"] = tokens[1]
        elif tokens[0] in ("score", "name", "pending", "player"):
            header[tokens[0]] = tokens[1:]
        else:
            events.append(tokens)
    out = bytes([FOLDER_KINDS.index(header["folder"])])
    out += file_spec(header["score"], False) + file_spec(header["name"], False)
    out += file_spec(header["pending"], True)
    player = header["player"]
    if player[0] == "cancel":
        out += b"\x00"
    elif player[0] == "long":
        pattern = literal(player[2])
        out += bytes([2, int(player[1]) - 1]) + pattern[:2]
    else:
        typed = literal(player[0])
        out += bytes([1, len(typed)]) + typed
    game = Game()
    for tokens in events:
        out += event(tokens, game)
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    description = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "game_seeds.txt")
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "corpus", "game")
    seeds, name = {}, None
    with open(description, encoding="utf-8") as text:
        for line in text:
            line = re.sub(r"(^|\s)#.*$", "", line).strip()
            if not line:
                continue
            tokens = shlex.split(line, posix=False)
            if tokens[0] == "seed":
                name = tokens[1]
                seeds[name] = []
            else:
                seeds[name].append(tokens)
    os.makedirs(folder, exist_ok=True)
    for name, lines in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(seed_bytes(lines))
        print(f"{name}: {os.path.getsize(os.path.join(folder, name))} bytes")


if __name__ == "__main__":
    main()
