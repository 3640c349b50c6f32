#!/usr/bin/env python3
"""Writes the token script of a large demo: N overlays, each with a controller.

Per entity: the overlay is created, its complex renamed, one parameter set; a linear
controller is created, attached to the overlay's "X-Pos", given two key frames; the entity
is placed on the time line. A tail can follow: "reset" or "loadplugins". The script ends
with "quit", so the headless player stops once it is loaded.

    make-load-script.py ENTITIES OUTPUT [--tail reset|loadplugins]
"""
import argparse
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def load_token_writer():
    path = os.path.join(HERE, "..", "..", "examples", "make-script.py")
    spec = importlib.util.spec_from_file_location("make_script", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.token


def convert(listing_text):
    # As make-script.py's convert, joined once: large scripts would take minutes otherwise.
    token = load_token_writer()
    out = []
    for line in listing_text.splitlines():
        parts = [p.strip() for p in line.split(" | ")]
        for arg in reversed(parts[1:]):
            out.append(token(arg.encode("latin-1"), 3))
        out.append(token(parts[0].encode("latin-1"), 1))
    return b"".join(out)


def listing(entities, tail):
    lines = ["ssc | 8", f"setdemolength | {max(10000, entities * 10)}"]
    for i in range(entities):
        overlay, controller, complex_name = f"ovl{i}", f"ctl{i}", f"Entity {i}"
        lines += [
            f"createmodifier | Overlay | {overlay}",
            f"renamecplx | {overlay} | {complex_name}",
            f"setparam | Y-Pos | {(i % 100) / 100.0}",
            f"createcontroller | Lin Interpol | {controller}",
            # Every other complex is renamed or merged away, so the new one is "Complex 0".
            f"attachcontroller | {controller} | Complex 0 | {overlay} | X-Pos | {complex_name}",
            f"ackf | {controller} | {complex_name} | 0 | 0",
            f"ackf | {controller} | {complex_name} | 1000 | 1",
            f"nsi | {i % 8} | {complex_name} | {i * 10} | {i * 10 + 1000}",
        ]
    if tail:
        lines.append(tail)
    lines.append("quit")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("entities", type=int)
    parser.add_argument("output")
    parser.add_argument("--tail", choices=["reset", "loadplugins"])
    args = parser.parse_args()
    with open(args.output, "wb") as f:
        f.write(convert(listing(args.entities, args.tail)))


if __name__ == "__main__":
    main()
