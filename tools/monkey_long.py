#!/usr/bin/env python3
"""The long monkey run, out of CI: a fixed seed list, a million random events in all, across every scene
velli registers, played by parallel `velli --monkey` processes (one per seed and scene), each writing its own
log. It sums the events, the time and the events per second, gives each process's peak memory, checks that
the memory does not grow with the events (the same scene and seed played at two lengths), and lists every
failure with its seed, scene and log, which `velli --play LOG` replays. Exits 1 on any failure.

  tools/monkey_long.py -j8                         # the full run, logs under monkey-long/
  tools/monkey_long.py --events 20000 --scenes 2,9 # a short one over two scenes
  tools/monkey_long.py --velli build-asan/app/velli -j8 --events 100000   # under the sanitizers
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time

# Fixed, so a run can be repeated and a failure named by its seed alone.
SEEDS = [1, 2, 3, 5, 8, 13, 21, 34]
FAILURE_LINE = re.compile(r"(monkey seed \d+ scene \d+: .*|play failed: .*|ERROR: \w+Sanitizer.*|runtime error: .*)")


def parse_args(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--velli", default="build/app/velli", help="the program (default %(default)s)")
    parser.add_argument("--assets", default="assets", help="the asset folder (default %(default)s)")
    parser.add_argument("-j", "--jobs", type=int, default=8, help="processes at once (default %(default)s)")
    parser.add_argument("--events", type=int, default=1000000,
                        help="monkey events in all, shared evenly by seeds and scenes (default %(default)s)")
    parser.add_argument("--seeds", default=",".join(str(s) for s in SEEDS),
                        help="comma-separated seeds (default %(default)s)")
    parser.add_argument("--scenes", default="",
                        help="comma-separated game numbers (default: every scene `velli --list-scenes` gives)")
    parser.add_argument("--out", default="monkey-long", help="folder for the logs (default %(default)s)")
    parser.add_argument("--timeout", type=float, default=3600.0,
                        help="seconds after which a process counts as stuck and is killed (default %(default)s)")
    parser.add_argument("--resume", action="store_true",
                        help="take the figures of the processes a stopped run finished (their .json files in "
                             "--out) rather than run them again")
    parser.add_argument("--no-memory-check", action="store_true",
                        help="skip the memory check: the first seed's runs played again at a quarter length")
    parser.add_argument("--memory-growth-mb", type=float, default=24.0,
                        help="peak memory the longer run may add over the shorter before it counts as a leak "
                             "(default %(default)s)")
    args = parser.parse_args(argv)
    if args.jobs < 1 or args.events < 1:
        parser.error("-j and --events must be positive")
    return args


def numbers(text):
    return [int(word) for word in text.split(",") if word.strip()]


def registered_scenes(args):
    listed = subprocess.run([args.velli, "--list-scenes"], capture_output=True, text=True, check=True)
    return [int(line) for line in listed.stdout.split()]


def run_one(args, seed, scene, events, tag):
    """One velli process; returns its figures and, when it failed, why."""
    base = os.path.join(args.out, f"seed{seed}-scene{scene}{tag}")
    log = base + ".log"
    output = base + ".out"
    figures = base + ".json"
    if args.resume and os.path.exists(figures):
        with open(figures) as text:
            result = json.load(text)
        if result.get("events") == events:
            return result
    command = [args.velli, "--assets", args.assets, "--monkey", str(events), "--seed", str(seed), "--scene",
               str(scene), "--log", log]
    start = time.monotonic()
    started = time.time()
    with open(output, "w") as out:
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT)
        deadline = start + args.timeout
        status, usage = 0, None
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:
                process.kill()
                _, status, usage = os.wait4(process.pid, 0)
                break
            time.sleep(0.2)
        process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.monotonic() - start
    result = {"seed": seed, "scene": scene, "events": events, "seconds": seconds, "log": log, "output": output,
              "rss_mb": usage.ru_maxrss / 1024.0, "cpu": usage.ru_utime + usage.ru_stime, "why": None,
              "start": started, "end": time.time(),
              "short": bool(tag)}
    if seconds > args.timeout:
        result["why"] = f"stuck: killed after {args.timeout:.0f} s"
    elif process.returncode != 0:
        with open(output, errors="replace") as text:
            lines = [match.group(1) for match in FAILURE_LINE.finditer(text.read())]
        code = process.returncode
        what = f"killed by signal {-code}" if code < 0 else f"exit {code}"
        result["why"] = what + ("; " + " | ".join(lines[:3]) if lines else "")
    with open(figures, "w") as text:
        json.dump(result, text)
    return result


def main(argv):
    args = parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    # Tool runs draw on one thread unless told otherwise; say it here too for older programs.
    os.environ.setdefault("LP_NUM_THREADS", "0")
    os.environ.setdefault("ASAN_OPTIONS", "intercept_tls_get_addr=0")
    seeds = numbers(args.seeds)
    scenes = numbers(args.scenes) if args.scenes else registered_scenes(args)
    if not seeds or not scenes:
        print("monkey_long: no seeds or no scenes", file=sys.stderr)
        return 2
    per_run = -(-args.events // (len(seeds) * len(scenes)))
    jobs = [(seed, scene, per_run, "") for seed in seeds for scene in scenes]
    # The memory check plays each scene's first-seed run again at a quarter of its length: the same events,
    # cut short. Its peak memory should be the same.
    short_run = max(1, per_run // 4)
    memory = [] if args.no_memory_check else [(seeds[0], scene, short_run, "-short") for scene in scenes]
    print(f"monkey_long: {len(seeds)} seeds x {len(scenes)} scenes x {per_run} events, -j{args.jobs}, logs in "
          f"{args.out}/", flush=True)

    start = time.monotonic()
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, args, *job) for job in jobs + memory]
        for future in concurrent.futures.as_completed(futures):
            result = future.result()
            results.append(result)
            state = "FAILED " + result["why"] if result["why"] else "ok"
            print(f"  seed {result['seed']:>3} scene {result['scene']:>2} {result['events']:>7} events "
                  f"{result['seconds']:7.1f} s {result['events'] / result['seconds']:6.1f}/s "
                  f"{result['rss_mb']:6.1f} MB  {state}", flush=True)
    # The time some process ran, so that processes a resumed run takes from an earlier one count as well.
    wall = 0.0
    covered = 0.0
    for begin, end in sorted((r["start"], r["end"]) for r in results):
        begin = max(begin, covered)
        wall += max(0.0, end - begin)
        covered = max(covered, end)

    main_runs = [r for r in results if not r["short"]]
    events = sum(r["events"] for r in main_runs)
    cpu = sum(r.get("cpu") or 0.0 for r in results)
    process_seconds = sum(r["seconds"] for r in main_runs)
    failures = [r for r in results if r["why"]]
    rss = sorted(r["rss_mb"] for r in main_runs)
    print(f"\nevents {events} in {wall:.0f} s wall: {events / wall:.1f} events/s in all, "
          f"{events / process_seconds:.1f} events/s a process, {cpu:.0f} s CPU in all")
    print(f"peak memory a process: lowest {rss[0]:.1f} MB, median {rss[len(rss) // 2]:.1f} MB, "
          f"highest {rss[-1]:.1f} MB")
    for scene in scenes:
        runs = {r["short"]: r for r in results
                if r["scene"] == scene and r["seed"] == seeds[0] and not r["why"]}
        if len(runs) != 2:
            continue
        short, long = runs[True], runs[False]
        growth = long["rss_mb"] - short["rss_mb"]
        leak = growth > args.memory_growth_mb
        print(f"memory scene {scene:>2}: {short['events']} events {short['rss_mb']:.1f} MB, {long['events']} events "
              f"{long['rss_mb']:.1f} MB ({growth:+.1f} MB){'  GROWS' if leak else ''}")
        if leak:
            short["why"] = f"peak memory grows {growth:+.1f} MB from {short['events']} to {long['events']} events"
            failures.append(short)
    for failure in sorted(failures, key=lambda r: (r["scene"], r["seed"])):
        print(f"FAILED seed {failure['seed']} scene {failure['scene']}: {failure['why']}\n"
              f"  log {failure['log']} (replay: {args.velli} --assets {args.assets} --play {failure['log']}), "
              f"output {failure['output']}")
    print(f"{len(failures)} failed of {len(results)} processes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
