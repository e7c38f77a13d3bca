#!/usr/bin/env python3
"""Level calibration: fits every level's health scale and star marks to the player models of the
level bot (tools/level_bot.cpp), and writes tools/level_calibration.txt and the level report.

    python3 tools/calibrate.py --bot build/level_bot --raw DIR [-j N] [--only L ...]
                               [--figures FILE] [--seed S]

DIR holds the raw boards (scale 1: `python3 tools/make_levels.py --unscaled --out DIR`). For each
level 1-50 the health scale is bisected until the casual model's clear rate lies on the target
line, 95 % at level 1 falling straight to 35 % at level 50. A cell of health h > 0 plays with
health max(1, int(h * scale + 0.5)), the rule make_levels.py applies when it writes data/levels.
Every scale of a level is played from the same seeds (common random numbers), so the clear rate
is a deterministic, nearly monotone function of the scale; early steps play few runs, the final
figure at least 100. Then the marks: 2 stars at the casual median clear score, 3 stars where the
good model earns them on at least 35 % of its clears and the casual one on at most 20 %; a level
where no mark does both is flagged (its board must change). Hundred-balls levels (51-59) keep
scale 1 and take their marks from single-shot percentiles: 2 stars near the casual median, 3
near the good model's 75th percentile.

Output: tools/level_calibration.txt (LEVEL SCALE STAR2 STAR3 key=value..., read by
make_levels.py), docs/levels/README.md (the report) and docs/levels/clear_rate.png (the chart).
--report-only redraws the report and chart from an existing calibration file.
Only the Python 3 standard library is used.
"""
import argparse
import concurrent.futures
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CALIBRATION = os.path.join(ROOT, "tools", "level_calibration.txt")
REPORT_DIR = os.path.join(ROOT, "docs", "levels")
BRICK_CODES = (1, 6, 7, 8, 9)
LEVEL_MODE = range(1, 51)
HUNDRED = range(51, 60)

TOLERANCE = 4.0  # points off the target line a final clear rate may be
STEP_RUNS = tuple(int(x) for x in os.environ.get("VB_CAL_STEPS", "20,20,40").split(","))  # runs of the bracket and of two refinements, then the final figure
FINAL_RUNS = int(os.environ.get("VB_CAL_FINAL", 100))
FINAL_STEPS = int(os.environ.get("VB_CAL_FINAL_STEPS", 8))  # most full-count steps of one level
GOOD_RUNS = int(os.environ.get("VB_CAL_GOOD", 40))
HUNDRED_RUNS = {"casual": 100, "good": 60}
MIN_SCALE, MAX_SCALE = 0.2, 12.0


def target(level):
    """The casual clear rate level 1-50 should have, in percent."""
    return 95.0 - 60.0 * (level - 1) / 49.0


def scaled(h, scale):
    return max(1, int(h * scale + 0.5)) if h > 0 else h


# --------------------------------------------------------------------------------------------
# Level files.


def read_ints(path):
    with open(path) as f:
        return f.read().split("\n")


def board(raw_dir, level):
    """(map lines, health grid as a list of ints, the brick cells' indices)."""
    with open(os.path.join(raw_dir, str(level))) as f:
        map_lines = f.read().split("\n")
    codes = [int(v) for line in map_lines if line.strip() and not line[:1].isalpha() for v in line.split()]
    with open(os.path.join(raw_dir, "%d-%d" % (level, level))) as f:
        health = [int(v) for v in f.read().split()]
    bricks = [k for k in range(min(180, len(codes), len(health))) if codes[k] in BRICK_CODES]
    return map_lines, health, bricks


def total_health(health, bricks, scale):
    return sum(scaled(health[k], scale) for k in bricks if health[k] > 0)


def write_scaled(raw_dir, level, scale, out_dir):
    """Copies level `level` into out_dir with its health scaled (the map file as it is)."""
    os.makedirs(out_dir, exist_ok=True)
    shutil.copyfile(os.path.join(raw_dir, str(level)), os.path.join(out_dir, str(level)))
    name = "%d-%d" % (level, level)
    with open(os.path.join(raw_dir, name)) as f:
        rows = [line.split() for line in f.read().splitlines()]
    with open(os.path.join(out_dir, name), "w") as f:
        for row in rows:
            f.write(" ".join(str(scaled(int(v), scale)) for v in row) + "\n")


# --------------------------------------------------------------------------------------------
# The bot.


class Bot:
    def __init__(self, path, raw_dir, work_dir, seed, cores=1):
        self.path, self.raw_dir, self.work_dir, self.seed = path, raw_dir, work_dir, seed
        self.cache = {}  # (level, scale, skill) -> {run: record}
        self.lock = threading.Lock()
        self.seconds = {}  # level -> bot seconds (wall time of its bot calls times their workers)
        # The cores are shared among the levels being calibrated: when fewer levels than cores are
        # left, each bot call plays its runs on several workers (a run's result does not depend
        # on the worker count).
        self.cores, self.active = cores, 0

    def enter(self):
        with self.lock:
            self.active += 1

    def leave(self):
        with self.lock:
            self.active -= 1

    def runs(self, level, scale, skill, n):
        """Records of runs 0..n-1 of a skill at a scale; only the missing ones are played."""
        key = (level, round(scale, 4), skill)
        with self.lock:
            have = self.cache.setdefault(key, {})
        missing = [r for r in range(n) if r not in have]
        if missing:
            first = missing[0]
            d = os.path.join(self.work_dir, "%d_%.4f" % (level, scale))
            if not os.path.exists(os.path.join(d, str(level))):
                write_scaled(self.raw_dir, level, scale, d)
            with self.lock:
                jobs = max(1, self.cores // max(1, self.active))
            cmd = [self.path, "--levels", d, "--skill", skill, "--runs", str(n - first), "--first-run",
                   str(first), "--seed", str(self.seed), "--jobs", str(min(jobs, n - first)), "--quiet", str(level)]
            t0 = time.monotonic()
            out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
            with self.lock:
                self.seconds[level] = self.seconds.get(level, 0.0) + (time.monotonic() - t0) * min(jobs, n - first)
            for line in out.splitlines():
                rec = dict(p.split("=", 1) for p in line.split())
                have[int(rec["run"])] = rec
        return [have[r] for r in range(n)]


def clear_rate(recs):
    return 100.0 * sum(r["result"] == "clear" for r in recs) / len(recs)


def percentile(values, p):
    if not values:
        return 0
    v = sorted(values)
    at = p * (len(v) - 1)
    lo, hi = int(math.floor(at)), int(math.ceil(at))
    return v[lo] + (v[hi] - v[lo]) * (at - lo)


def floor10(x):
    return int(x // 10 * 10)


# --------------------------------------------------------------------------------------------
# Fitting.


def fit_scale(bot, level, log):
    """The scale whose casual clear rate on FINAL_RUNS runs lies nearest the target.

    A bracket and two refinements on few runs (regula falsi on a log axis) give a first guess;
    from then on every step plays FINAL_RUNS runs, because a rate of 20 runs can be 20 points off
    the rate of 100 at the same scale. The bracket is rebuilt from full-count figures only: when
    they all lie on one side of the target the search walks outward in growing steps, otherwise it
    interpolates between the nearest full-count figures on either side. Runs are cached, so a
    scale met twice costs nothing. It stops at TOLERANCE, after FINAL_STEPS steps, or when the
    bracket is narrower than the health rounding can resolve; the answer is the full-count figure
    nearest the target."""
    want = target(level)
    full = {}  # scale -> casual clear rate on FINAL_RUNS runs

    def measure(s, n):
        s = round(s, 3)
        rate = clear_rate(bot.runs(level, s, "casual", n))
        if n >= FINAL_RUNS:
            full[s] = rate
        log("level %d: scale %.3f casual %.0f%% of %d (target %.0f%%)" % (level, s, rate, n, want))
        return s, rate

    def between(lo, hi, clamp=0.2):
        (s0, r0), (s1, r1) = lo, hi
        t = (r0 - want) / (r0 - r1) if r0 != r1 else 0.5
        t = min(1 - clamp, max(clamp, t))
        return math.exp(math.log(s0) + t * (math.log(s1) - math.log(s0)))

    lo = hi = None  # lo: too easy (rate above the target), hi: too hard
    point = measure(1.0, STEP_RUNS[0])
    while True:
        s, r = point
        if r > want:
            lo = point
            if hi or s >= MAX_SCALE:
                break
            point = measure(min(MAX_SCALE, s * 2), STEP_RUNS[0])
        else:
            hi = point
            if lo or s <= MIN_SCALE:
                break
            point = measure(max(MIN_SCALE, s / 2), STEP_RUNS[0])
    if not lo or not hi:
        log("level %d: the target is outside scales %.1f-%.1f" % (level, MIN_SCALE, MAX_SCALE))
        s = (lo or hi)[0]
        measure(s, FINAL_RUNS)
        return s
    for n in STEP_RUNS[1:]:
        point = measure(between(lo, hi), n)
        if point[1] > want:
            lo = point
        else:
            hi = point
    # The rate falls by about this much per unit of log scale (from the few-run bracket); it sizes
    # the outward steps.
    slope = max(60.0, (lo[1] - hi[1]) / max(1e-3, math.log(hi[0] / lo[0])))
    s = between(lo, hi)
    walk = 1.0
    for _ in range(FINAL_STEPS):
        s = min(MAX_SCALE, max(MIN_SCALE, s))
        if round(s, 3) in full:
            break
        s, r = measure(s, FINAL_RUNS)
        if abs(r - want) <= TOLERANCE:
            break
        easy = [(x, y) for x, y in full.items() if y > want]
        hard = [(x, y) for x, y in full.items() if y <= want]
        if easy and hard:
            lo, hi = max(easy), min(hard)
            if lo[0] > hi[0]:
                # The response is not monotone here: bracket the crossing nearest the target.
                lo = min(easy, key=lambda p: abs(p[1] - want))
                hi = min(hard, key=lambda p: abs(p[1] - want))
                lo, hi = (lo, hi) if lo[0] < hi[0] else (hi, lo)
            if abs(math.log(hi[0] / lo[0])) < 0.003:
                break
            s = between(lo, hi, 0.25)
        else:
            # Every full-count figure on one side: walk outward, further each time.
            edge = max(full) if easy else min(full)
            step = walk * max(0.01, abs(full[edge] - want) / slope)
            s = edge * math.exp(step if easy else -step)
            walk *= 1.6
    return min(full, key=lambda x: (abs(full[x] - want), x))


def marks(casual, good, hundred):
    """(star2, star3, notes): the marks from the clear scores of both models."""
    cs = sorted(int(r["score"]) for r in casual if r["result"] == "clear")
    gs = sorted(int(r["score"]) for r in good if r["result"] == "clear")
    notes = {}
    if hundred:
        s2 = max(10, floor10(percentile(cs, 0.5)))
        s3 = max(s2 + 10, floor10(percentile(gs, 0.75)))
        notes["reached"] = int(bool(gs) and max(gs + cs) >= s3)
        return s2, s3, notes
    if not cs:
        cs = [0]
    s2 = max(10, floor10(percentile(cs, 0.5)))

    def share(scores, m):
        return sum(x >= m for x in scores) / max(1, len(scores))

    # Every mark worth trying: just above each observed score, in steps of ten.
    cand = sorted({floor10(x) + 10 for x in cs + gs} | {floor10(x) for x in cs + gs})
    cand = [m for m in cand if m > s2]
    ok = [m for m in cand if share(gs, m) >= 0.35 and share(cs, m) <= 0.20]
    if ok:
        # The middle of the band that works keeps both margins.
        s3 = ok[len(ok) // 2]
        notes["star3_fits"] = 1
    else:
        # None works: keep casual play at or under 20 % and flag the board.
        s3 = min([m for m in cand if share(cs, m) <= 0.20] or [s2 + 10])
        notes["star3_fits"] = 0
    return s2, max(s3, s2 + 10), notes


def rates(recs, s2, s3):
    clears = [r for r in recs if r["result"] == "clear"]
    n = max(1, len(clears))
    return {
        "clear": 100.0 * len(clears) / len(recs),
        "star2": 100.0 * sum(int(r["score"]) >= s2 for r in clears) / n,
        "star3": 100.0 * sum(int(r["score"]) >= s3 for r in clears) / n,
        "p50": percentile([int(r["score"]) for r in clears], 0.5),
        "turns": percentile([int(r["turns"]) for r in recs], 0.5),
        "rows_left": percentile([float(r["rows_left"]) for r in clears] or [0], 0.5),
    }


def calibrate_level(bot, raw_dir, level, log):
    bot.enter()
    try:
        return calibrate_one(bot, raw_dir, level, log)
    finally:
        bot.leave()


def calibrate_one(bot, raw_dir, level, log):
    _, health, bricks = board(raw_dir, level)
    hundred = level in HUNDRED
    if hundred:
        scale = 1.0
        casual = bot.runs(level, scale, "casual", HUNDRED_RUNS["casual"])
        good = bot.runs(level, scale, "good", HUNDRED_RUNS["good"])
    else:
        scale = fit_scale(bot, level, log)
        casual = bot.runs(level, scale, "casual", FINAL_RUNS)
        good = bot.runs(level, scale, "good", GOOD_RUNS)
    s2, s3, notes = marks(casual, good, hundred)
    c, g = rates(casual, s2, s3), rates(good, s2, s3)
    kv = {
        "target": "%.0f" % target(level) if not hundred else "-",
        "casual_clear": "%.0f" % c["clear"], "casual_star2": "%.0f" % c["star2"], "casual_star3": "%.0f" % c["star3"],
        "good_clear": "%.0f" % g["clear"], "good_star2": "%.0f" % g["star2"], "good_star3": "%.0f" % g["star3"],
        "casual_p50": "%.0f" % c["p50"], "good_p50": "%.0f" % g["p50"],
        "casual_turns": "%.1f" % c["turns"], "casual_rows_left": "%.1f" % c["rows_left"],
        "health": total_health(health, bricks, scale), "health_raw": total_health(health, bricks, 1.0),
        "bricks": len(bricks), "runs_casual": len(casual), "runs_good": len(good),
        "bot_seconds": "%.0f" % bot.seconds.get(level, 0.0),
    }
    if hundred:
        cs = [int(r["score"]) for r in casual]
        gs = [int(r["score"]) for r in good]
        kv.update({"casual_p90": "%.0f" % percentile(cs, 0.9), "good_p75": "%.0f" % percentile(gs, 0.75),
                   "good_max": max(gs)})
    kv.update(notes)
    log("level %d done: scale %.3f marks %d/%d casual %s%% good %s%% (%ss)" % (
        level, scale, s2, s3, kv["casual_clear"], kv["good_clear"], kv["bot_seconds"]))
    return level, scale, s2, s3, kv


# --------------------------------------------------------------------------------------------
# The calibration file.


def write_calibration(path, rows, header):
    with open(path, "w") as f:
        f.write("# Level calibration, written by tools/calibrate.py; read by tools/make_levels.py.\n")
        f.write("# LEVEL SCALE STAR2 STAR3 then the measured figures: clear and star rates in percent\n")
        f.write("# (star rates are shares of clears), median clear scores, median turns and rows left.\n")
        for line in header:
            f.write("# %s\n" % line)
        for level, scale, s2, s3, kv in sorted(rows):
            f.write("%d %.3f %d %d %s\n" % (level, scale, s2, s3, " ".join("%s=%s" % i for i in kv.items())))


def read_calibration(path):
    rows, header = [], []
    with open(path) as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#"):
                header.append(line[1:].strip())
                continue
            if not line.strip():
                continue
            p = line.split()
            rows.append((int(p[0]), float(p[1]), int(p[2]), int(p[3]), dict(x.split("=", 1) for x in p[4:])))
    return rows, header


def read_figures(path):
    """level -> figure name, from any lines that carry a level number and a figure= key."""
    out = {}
    if not path or not os.path.exists(path):
        return out
    with open(path) as f:
        for line in f:
            parts = line.split()
            kv = dict(p.split("=", 1) for p in parts if "=" in p)
            level = kv.get("level") or (parts[0] if parts and parts[0].isdigit() else None)
            if level and "figure" in kv:
                out[int(level)] = kv["figure"]
    return out


# --------------------------------------------------------------------------------------------
# The report and its chart.


def check_targets(rows):
    """Lines that say where the level-mode figures miss their targets."""
    lm = {lv: float(kv["casual_clear"]) for lv, _, _, _, kv in rows if lv in LEVEL_MODE}
    out = []
    for lv, rate in sorted(lm.items()):
        if abs(rate - target(lv)) > 7:
            out.append("level %d: casual clear rate %.0f%%, %.0f points off the line" % (lv, rate, rate - target(lv)))
    for a in sorted(lm):
        for b in sorted(lm):
            if b > a and lm[a] < lm[b] - 10:
                out.append("level %d (%.0f%%) is more than 10 points harder than level %d (%.0f%%)" % (
                    a, lm[a], b, lm[b]))
    return out


def write_report(path, chart_name, rows, header, figures):
    rows = sorted(rows)
    lines = ["# Levels", "",
             "Generated by `tools/calibrate.py` from the level bot's player models (do not edit by hand).",
             "The casual model looks ahead over 3 aims and fires with 3 degrees of aiming noise; the good",
             "one over 20 aims with 1 degree. Clear and star rates are percentages; star rates are shares",
             "of clears (of every shot in hundred balls). Target: the casual clear rate on the line from",
             "95 % at level 1 to 35 % at level 50.", ""]
    lines += ["![clear rate against level](%s)" % chart_name, ""]
    lines += ["Chart: casual clear rate (blue), good (green), target line (grey), level 1 to 50.", ""]
    for h in header:
        lines.append("- " + h)
    lines.append("")
    misses = check_targets(rows)
    lines.append("## Targets")
    lines.append("")
    lines += ["- " + m for m in misses] or ["- every level within 7 points of the line, none more than 10 points "
                                              "harder than a later one"]
    # Fresh rows carry these notes as numbers, rows read back from the file as text.
    flagged = [lv for lv, _, _, _, kv in rows if str(kv.get("star3_fits")) == "0"]
    unreached = [lv for lv, _, _, _, kv in rows if str(kv.get("reached")) == "0"]
    if flagged:
        lines.append("- no 3-star mark lets the good model reach it on 35%% of clears while the casual one stays "
                     "at 20%% or under, on levels %s: their boards must change" % ", ".join(map(str, flagged)))
    if unreached:
        lines.append("- 3-star mark not reached in calibration: levels %s" % ", ".join(map(str, unreached)))
    lines += ["", "## Level mode", "",
              "| level | figure | health | scale | target | casual clear | casual 2★ | casual 3★ | good clear | "
              "good 2★ | good 3★ | casual median | turns | rows left | marks 2★/3★ |",
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for lv, scale, s2, s3, kv in rows:
        if lv not in LEVEL_MODE:
            continue
        lines.append("| %d | %s | %s | %.3f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d/%d%s |" % (
            lv, figures.get(lv, kv.get("figure", "")), kv["health"], scale, kv["target"], kv["casual_clear"],
            kv["casual_star2"], kv["casual_star3"], kv["good_clear"], kv["good_star2"], kv["good_star3"],
            kv["casual_p50"], kv["casual_turns"], kv["casual_rows_left"], s2, s3,
            " (flag)" if str(kv.get("star3_fits")) == "0" else ""))
    lines += ["", "## Hundred balls", "",
              "| level | figure | health | casual 2★ | casual 3★ | good 2★ | good 3★ | casual median | casual p90 | "
              "good p75 | good best | marks 2★/3★ |",
              "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for lv, scale, s2, s3, kv in rows:
        if lv not in HUNDRED:
            continue
        lines.append("| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d/%d |" % (
            lv, figures.get(lv, kv.get("figure", "")), kv["health"], kv["casual_star2"], kv["casual_star3"],
            kv["good_star2"], kv["good_star3"], kv["casual_p50"], kv.get("casual_p90", ""), kv.get("good_p75", ""),
            kv.get("good_max", ""), s2, s3))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# A 3x5 pixel font for the chart's numbers.
DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "%": "101001010100101",
}


class Canvas:
    def __init__(self, w, h, bg=(255, 255, 255)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(bg) * (w * h))

    def dot(self, x, y, c, r=0):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                xx, yy = int(x) + dx, int(y) + dy
                if 0 <= xx < self.w and 0 <= yy < self.h:
                    i = 3 * (yy * self.w + xx)
                    self.px[i:i + 3] = bytes(c)

    def line(self, x0, y0, x1, y1, c, r=0):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for k in range(n + 1):
            t = k / n
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c, r)

    def text(self, x, y, s, c, size=2):
        for ch in s:
            bits = DIGITS.get(ch)
            if bits:
                for k, b in enumerate(bits):
                    if b == "1":
                        for dy in range(size):
                            for dx in range(size):
                                self.dot(x + (k % 3) * size + dx, y + (k // 3) * size + dy, c)
            x += 4 * size

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[3 * y * self.w:3 * (y + 1) * self.w]) for y in range(self.h))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def write_chart(path, rows):
    W, H, L, R, T, B = 900, 480, 60, 20, 20, 50
    cv = Canvas(W, H)
    grey, dark, blue, green = (190, 190, 190), (60, 60, 60), (40, 90, 200), (30, 150, 60)

    def X(level):
        return L + (level - 1) * (W - L - R) / 49.0

    def Y(rate):
        return H - B - rate * (H - T - B) / 100.0

    for rate in range(0, 101, 20):
        cv.line(L, Y(rate), W - R, Y(rate), (232, 232, 232))
        cv.text(L - 34, Y(rate) - 5, "%d" % rate, dark)
    for level in (1, 10, 20, 30, 40, 50):
        cv.line(X(level), H - B, X(level), H - B + 6, dark)
        cv.text(X(level) - 6, H - B + 12, str(level), dark)
    cv.line(L, H - B, W - R, H - B, dark)
    cv.line(L, T, L, H - B, dark)
    cv.line(X(1), Y(target(1)), X(50), Y(target(50)), grey, 1)
    for rate_off in (-7, 7):
        for lv in range(1, 50):
            if lv % 2:
                cv.line(X(lv), Y(target(lv) + rate_off), X(lv + 1), Y(target(lv + 1) + rate_off), (220, 220, 220))
    pts = {lv: kv for lv, _, _, _, kv in rows if lv in LEVEL_MODE}
    for key, colour in (("good_clear", green), ("casual_clear", blue)):
        seq = [(X(lv), Y(float(pts[lv][key]))) for lv in sorted(pts)]
        for (x0, y0), (x1, y1) in zip(seq, seq[1:]):
            cv.line(x0, y0, x1, y1, colour, 1)
        for x, y in seq:
            cv.dot(x, y, colour, 3)
    cv.png(path)


# --------------------------------------------------------------------------------------------


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bot", default=os.path.join(ROOT, "build", "level_bot"))
    ap.add_argument("--raw", help="the raw boards (make_levels.py --unscaled --out DIR)")
    ap.add_argument("-j", "--jobs", type=int, default=2, help="levels calibrated at once (one core each)")
    ap.add_argument("--only", type=int, nargs="*", help="calibrate just these levels (the others keep their lines)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--figures", help="a file of lines with level=N (or N first) and figure=NAME")
    ap.add_argument("--out", default=CALIBRATION)
    ap.add_argument("--report-dir", default=REPORT_DIR)
    ap.add_argument("--report-only", action="store_true")
    args = ap.parse_args()
    figures = read_figures(args.figures)
    os.makedirs(args.report_dir, exist_ok=True)
    if args.report_only:
        rows, header = read_calibration(args.out)
        write_report(os.path.join(args.report_dir, "README.md"), "clear_rate.png", rows,
                     [h for h in header if not h.startswith(("Level calibration", "LEVEL SCALE", "(star"))], figures)
        write_chart(os.path.join(args.report_dir, "clear_rate.png"), rows)
        return
    if not args.raw:
        ap.error("--raw DIR is needed")
    levels = args.only or list(LEVEL_MODE) + list(HUNDRED)
    old = {}
    if args.only and os.path.exists(args.out):
        old = {r[0]: r for r in read_calibration(args.out)[0]}
    work = tempfile.mkdtemp(prefix="vb_calibrate_")
    bot = Bot(os.path.abspath(args.bot), os.path.abspath(args.raw), work, args.seed, args.jobs)
    print_lock = threading.Lock()
    done = []
    t0 = time.monotonic()

    def log(msg):
        with print_lock:
            print("[%5.0fs %d/%d] %s" % (time.monotonic() - t0, len(done), len(levels), msg), file=sys.stderr)

    # The dearest levels first, so that no long one starts last.
    order = sorted(levels, key=lambda lv: (lv in HUNDRED, -lv))
    try:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            futures = [pool.submit(calibrate_level, bot, args.raw, lv, log) for lv in order]
            for fut in concurrent.futures.as_completed(futures):
                done.append(fut.result())
                # Written as it goes, so that an interrupted calibration keeps what it measured.
                partial = dict(old)
                partial.update({r[0]: r for r in done})
                write_calibration(args.out, sorted(partial.values()), ["partial: %d of %d levels" % (
                    len(done), len(levels))])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    wall = time.monotonic() - t0
    for r in done:
        old[r[0]] = r
    rows = sorted(old.values())
    bot_total = sum(bot.seconds.values())
    header = ["seed %d; %d levels in %.0f s of wall time on %d parallel jobs (%.0f s of bot time, so about %.0f "
              "minutes on 2 cores)" % (args.seed, len(done), wall, args.jobs, bot_total, bot_total / 2 / 60)]
    if args.only and os.path.exists(args.out):
        # The levels not played again keep their figures, so the runs that measured them stay named.
        kept = [h for h in read_calibration(args.out)[1] if h.startswith("seed ")]
        header = kept + ["then " + header[0] + ": levels " + " ".join(map(str, sorted(args.only)))]
    write_calibration(args.out, rows, header)
    write_report(os.path.join(args.report_dir, "README.md"), "clear_rate.png", rows, header, figures)
    write_chart(os.path.join(args.report_dir, "clear_rate.png"), rows)
    for m in check_targets(rows):
        print(m, file=sys.stderr)
    print("calibrated %d levels in %.0f s (bot time %.0f s)" % (len(done), wall, bot_total), file=sys.stderr)


if __name__ == "__main__":
    main()
