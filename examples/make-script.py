#!/usr/bin/env python3
"""Turns an example's readable command listing (script.src) into the player's token script.

Each line holds a command and its arguments in the order the command takes them,
separated by " | "; the player takes arguments from a stack, so they are written in
reverse before the command. Every token is "size;type;text;" followed by a NUL, as the
editor writes scripts. For readability an argument written as #AARRGGBB (a colour with
its alpha first) is written as the decimal number the player reads colours from.

    python3 ../make-script.py [script.src [script.txt]]     (run in the example's folder)
"""
import re
import sys

COLOUR = re.compile(r"^#([0-9a-fA-F]{8})$")


def token(text: bytes, kind: int) -> bytes:
    # The size counts the text and the digits of the type and of the size itself.
    a = len(text) + len(str(kind))
    size = a + len(str(a))
    if len(str(size)) > len(str(a)):
        size += len(str(size)) - len(str(a))
    return str(size).encode() + b";" + str(kind).encode() + b";" + text + b";\0"


def argument(text: str) -> str:
    m = COLOUR.match(text)
    return str(int(m.group(1), 16)) if m else text


def convert(source: str) -> bytes:
    out = b""
    for number, line in enumerate(source.splitlines(), 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = [p.strip() for p in line.split(" | ")]
        command, args = parts[0], parts[1:]
        if not command or " " in command:
            raise SystemExit(f"line {number}: '{command}' is not a command name")
        for arg in reversed(args):
            if ";" in arg:
                raise SystemExit(f"line {number}: an argument cannot hold ';'")
            out += token(argument(arg).encode("latin-1"), 3)
        out += token(command.encode("latin-1"), 1)
    return out


if __name__ == "__main__":
    src = sys.argv[1] if len(sys.argv) > 1 else "script.src"
    dst = sys.argv[2] if len(sys.argv) > 2 else "script.txt"
    with open(src, encoding="latin-1") as f:
        data = convert(f.read())
    with open(dst, "wb") as f:
        f.write(data)
