#!/usr/bin/python3
"""Benchmarks of the browser build in headless chromium (the numbers are in bench/README.md).

    bench/web_bench.py [BUILD_WEB_DIR] [--levels N]

Prints, as one JSON object and as lines to read:
  - the download: each file of the page, its size and gzipped size, and the totals;
  - navigation to the files being there, to the first frame (the game draws and takes input) and to the
    level in play (after the game's own 1.5 s loading wait);
  - a run through every level by their solutions in the page's own frames: the mean and worst cost of
    a frame (the game's step, its paint and the work between frames) and of the browser's frame
    intervals, with their ratio to 16.7 ms, and the frames over it;
  - the page's memory: the WebAssembly memory and the JavaScript heap after the run.
"""
import argparse
import gzip
import json
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
from cdp import Browser  # noqa: E402
from web_test import Server, open_game, state  # noqa: E402

PAGE = ["index.html", "page.js", "page.css", "seatmates.js", "seatmates.wasm", "seatmates.data",
        "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png", "sw.js"]
BUDGET_MS = 1000 / 60


def sizes(web_dir):
    out = []
    for name in PAGE:
        with open(os.path.join(web_dir, name), "rb") as f:
            data = f.read()
        out.append({"file": name, "bytes": len(data), "gzipped": len(gzip.compress(data, 9))})
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("web_dir", nargs="?", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--levels", type=int, default=0, help="levels to play (default: every level)")
    args = parser.parse_args()
    result = {"files": sizes(args.web_dir)}
    result["totalBytes"] = sum(f["bytes"] for f in result["files"])
    result["totalGzipped"] = sum(f["gzipped"] for f in result["files"])

    server = Server(args.web_dir)
    b = Browser(width=540, height=960)
    try:
        # Start-up, three times on a fresh profile's first visit is not repeatable (the service worker
        # installs meanwhile): the median of three reloads.
        loads = []
        for i in range(3):
            if i == 0:
                open_game(b, server.url)
            else:
                b.reload()
                b.pump(0.3)
                open_game(b, server.url)
            files = b.evaluate("Math.max(...performance.getEntriesByType('resource').filter((e) =>"
                               " /seatmates\\.(js|wasm|data)$/.test(e.name)).map((e) => e.responseEnd))")
            first = b.evaluate("window.seatmates.firstFrameAt")
            loads.append({"filesThereMs": files, "firstFrameMs": first, "firstFrameAfterFilesMs": first - files})
        loads.sort(key=lambda l: l["firstFrameMs"])
        result["startup"] = loads[1]
        # The level in play: polled, so the game's 1.5 s wait shows as it is.
        b.reload()
        b.pump(0.2)
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60)
        while not (state(b).get("loading") is False):
            b.pump(0.01)
        result["startup"]["levelInPlayMs"] = b.evaluate("performance.now()")

        # A run through every level in the page's own frames.
        levels = args.levels or len(json.load(open(os.path.join(ROOT, "content", "levels", "order.json"))))
        b.evaluate("window.__intervals = []; (() => { let last = performance.now();"
                   " const tick = (t) => { window.__intervals.push(t - last); last = t;"
                   " requestAnimationFrame(tick); }; requestAnimationFrame(tick); })()")
        b.evaluate("window.seatmates.autoplay(); window.seatmates.frameCost(true); window.__intervals = []")
        start = time.time()
        reached = 1
        while time.time() - start < 1800:
            b.pump(2)
            s = state(b)
            reached = s.get("level", reached)
            if reached > levels:
                break
        cost = b.evaluate("window.seatmates.frameCost(false)")
        intervals = b.evaluate("window.__intervals.slice(1)")
        result["run"] = {
            "levelsCleared": reached - 1,
            "seconds": round(time.time() - start, 1),
            "frames": cost["frames"],
            "meanFrameMs": round(cost["meanMs"], 2),
            "worstFrameMs": round(cost["worstMs"], 2),
            "meanRatio": round(cost["meanMs"] / BUDGET_MS, 3),
            "worstRatio": round(cost["worstMs"] / BUDGET_MS, 3),
            "framesOverBudget": cost["overBudget"],
            "worstBackgroundJobsMs": round(cost["worstBetweenFramesMs"], 2),
            "overBudgetFromBackgroundJobs": cost["overBudgetFromBackgroundJobs"],
            "meanIntervalMs": round(sum(intervals) / max(1, len(intervals)), 2),
            "worstIntervalMs": round(max(intervals or [0]), 2),
            "intervalsOver25Ms": sum(1 for i in intervals if i > 25),
            # Where the slowest frames' time went: the game's step, its paint, the jobs after it.
            "slowest": [{k: round(v, 2) if isinstance(v, float) else v for k, v in f.items()}
                        for f in cost.get("slowest", [])],
        }
        heap = b.send("Runtime.getHeapUsage")
        result["memory"] = {
            "wasmBytes": b.evaluate("wasmMemory.buffer.byteLength"),
            "jsHeapUsedBytes": heap.get("usedSize"),
            "jsHeapTotalBytes": heap.get("totalSize"),
        }
        result["errors"] = b.errors()
    finally:
        b.close()
        server.stop()

    print(json.dumps(result, indent=1))
    for f in result["files"]:
        print("%-22s %10d bytes %10d gzipped" % (f["file"], f["bytes"], f["gzipped"]))
    print("%-22s %10d bytes %10d gzipped (goal: at most 8 MB gzipped)" % ("total", result["totalBytes"],
                                                                          result["totalGzipped"]))
    s = result["startup"]
    print("navigation -> files there %.0f ms -> first frame %.0f ms (%.0f ms after the files) -> level in play"
          " %.0f ms" % (s["filesThereMs"], s["firstFrameMs"], s["firstFrameAfterFilesMs"], s["levelInPlayMs"]))
    r = result["run"]
    print("run through %d levels, %d frames: mean %.2f ms (%.2f of 16.7 ms), worst %.2f ms (%.2f), %d over"
          " (%d of them with background jobs over half the budget; worst jobs in a frame %.2f ms)"
          % (r["levelsCleared"], r["frames"], r["meanFrameMs"], r["meanRatio"], r["worstFrameMs"],
             r["worstRatio"], r["framesOverBudget"], r["overBudgetFromBackgroundJobs"], r["worstBackgroundJobsMs"]))
    m = result["memory"]
    print("memory: WebAssembly %.1f MB, JavaScript heap %.1f MB used" % (m["wasmBytes"] / 2**20,
                                                                         m["jsHeapUsedBytes"] / 2**20))
    return 0


if __name__ == "__main__":
    sys.exit(main())
