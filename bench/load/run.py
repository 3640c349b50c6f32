#!/usr/bin/env python3
"""Times the headless player loading large demos (make-load-script.py) and reports the
wall and processor time and the peak memory of each run, best of a few runs, with the cost
per entity above an empty script's run (processor time says more on a busy machine).

    bench/load/run.py PLAYER [--sizes 1000,4000,16000] [--runs 3] [--tails none,reset]

Each run plays `PLAYER -s -w -i FILE script.txt` in a temporary folder (its logs land
there), without a display. "reset" runs add the time of clearing the demo.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def make_script(entities, path, tail):
    command = [sys.executable, os.path.join(HERE, "make-load-script.py"), str(entities), path]
    if tail:
        command += ["--tail", tail]
    subprocess.run(command, check=True)


def run_once(player, script, folder):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    env.setdefault("PALLOMIR_FX_CACHE", "off")
    started = time.monotonic()
    process = subprocess.Popen([player, "-s", "-w", "-i", "FILE", script], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - started
    if status != 0:
        raise SystemExit(f"{player} ended with status {status} on {script}")
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss  # kilobytes


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("player")
    parser.add_argument("--sizes", default="1000,4000,16000")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tails", default="none,reset,loadplugins")
    args = parser.parse_args()
    player = os.path.abspath(args.player)
    sizes = [int(s) for s in args.sizes.split(",")]
    tails = [None if t == "none" else t for t in args.tails.split(",")]
    print(f"{'entities':>8} {'tail':>11} {'wall s':>7} {'cpu s':>7} {'cpu us/entity':>13} {'peak MB':>8} "
          f"{'KB/entity':>9}")
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, "empty.txt")
        make_script(0, empty, None)
        base = [run_once(player, empty, folder) for _ in range(args.runs)]
        base_cpu = min(r[1] for r in base)
        base_memory = max(r[2] for r in base)
        print(f"{0:>8} {'-':>11} {min(r[0] for r in base):>7.2f} {base_cpu:>7.2f} {'':>13} "
              f"{base_memory / 1024:>8.1f}")
        for entities in sizes:
            for tail in tails:
                script = os.path.join(folder, f"load-{entities}-{tail or 'none'}.txt")
                make_script(entities, script, tail)
                runs = [run_once(player, script, folder) for _ in range(args.runs)]
                wall = min(r[0] for r in runs)
                cpu = min(r[1] for r in runs)
                memory = max(r[2] for r in runs)
                per_entity = (cpu - base_cpu) / entities * 1e6
                kb_per_entity = (memory - base_memory) / entities
                print(f"{entities:>8} {tail or '-':>11} {wall:>7.2f} {cpu:>7.2f} {per_entity:>13.1f} "
                      f"{memory / 1024:>8.1f} {kb_per_entity:>9.2f}", flush=True)


if __name__ == "__main__":
    main()
