#!/usr/bin/env python3
"""Level calibration: fits every level's health scale and star marks to the player models of the
level bot (tools/level_bot.cpp), and writes tools/level_calibration.txt and the level report.

    python3 tools/calibrate.py --bot build/level_bot --raw DIR [-j N] [--only L ...]
                               [--figures FILE] [--seed S] [--fresh]

DIR holds the raw boards (scale 1: `python3 tools/make_levels.py --unscaled --out DIR`). For each
level 1-50 the health scale is searched until the casual model's clear rate lies on the target
line, 95 % at level 1 falling straight to 35 % at level 50. A cell of health h > 0 plays with
health max(1, int(h * scale + 0.5)), the rule make_levels.py applies when it writes data/levels.
Every scale of a level is played from the same seeds (common random numbers), so the clear rate
is a deterministic, nearly monotone function of the scale. Every figure is one of 100 runs,
stopped early only once its side of the target band is certain (see fit_scale); the search
starts from the scale the calibration file holds for the level (adjusted to the board's new
total health when it changed), so an unchanged board costs one figure; a level without a line
(or with --fresh) starts from the total health of a calibrated neighbour, else from scale 1.
Then the marks: 2 stars at the casual median clear score, 3 stars where the
good model earns them on at least 35 % of its clears and the casual one on at most 20 %, with the
widest margin counted in standard errors of both shares (40 good runs leave a share some 8 points
of luck either way, so a mark that only just passes on this sample fails on the next); a level
where no mark does both is flagged (its board must change). Hundred-balls levels (51-59) keep
scale 1 and take their marks from single-shot percentiles: 2 stars near the casual median, 3
near the good model's 75th percentile.

Output: tools/level_calibration.txt (LEVEL SCALE STAR2 STAR3 key=value..., read by
make_levels.py), docs/levels/README.md (the report) and docs/levels/clear_rate.png (the chart).
--report-only redraws the report and chart from an existing calibration file. Played runs are
kept in a store folder (level_runs next to the bot, or --store; --no-store keeps none) under
the digests of the bot binary and the scaled board: a board calibrated before by the same bot
plays nothing again. bot_seconds and the header's bot CPU are the CPU time of the bot calls.
Only the Python 3 standard library is used.
"""
import argparse
import concurrent.futures
import hashlib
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
FINAL_RUNS = int(os.environ.get("VB_CAL_FINAL", 100))  # runs of every casual figure the search keeps
CHUNK_RUNS = int(os.environ.get("VB_CAL_CHUNK", 20))  # a probe's runs are played this many at a time
# Runs of the short probes that place a search with no scale of its own to start from: the
# bracket, then one interpolation.
LOCATE_RUNS = tuple(int(x) for x in os.environ.get("VB_CAL_LOCATE", "20,40").split(","))
MAX_PROBES = int(os.environ.get("VB_CAL_PROBES", 10))  # most probes of one level
# How fast the logit of the casual clear rate falls per unit of log scale on a typical board
# (4 to 9 measured on levels 35 and 46): sizes the first step away from a single probe.
PRIOR_SLOPE = 6.0
NEIGHBOURS = 3  # how far a calibrated level may be to give a board without a line its first probe
GOOD_RUNS = int(os.environ.get("VB_CAL_GOOD", 40))
STAR3_GOOD, STAR3_CASUAL = 0.35, 0.20  # the 3-star rule: shares of clears at or over the mark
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


def digest(*paths):
    h = hashlib.sha256()
    for path in paths:
        with open(path, "rb") as f:
            h.update(f.read())
        h.update(b"\0")
    return h.hexdigest()[:16]


class Bot:
    """Plays runs through the level bot, each at most once: runs are kept per (level, scale, skill)
    and, with a store folder, on disk under the bot binary's and the scaled board's digests, so a
    later calibration with the same bot reuses every run of a board it has seen (the bot's runs
    are deterministic: the same binary, board, skill, seed and run number give the same line)."""

    def __init__(self, path, raw_dir, work_dir, seed, cores=1, store=None):
        self.path, self.raw_dir, self.work_dir, self.seed = path, raw_dir, work_dir, seed
        self.cache = {}  # (level, scale, skill) -> {run: record}
        self.lock = threading.Lock()
        self.seconds = {}  # level -> CPU seconds of its bot calls (the bot, its workers and forks)
        self.found = {}  # level -> total health at its calibrated scale
        self.store = os.path.join(store, digest(path)) if store else None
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
            have = self.cache.get(key)
            fresh = have is None
            if fresh:
                have = self.cache[key] = {}
        d = os.path.join(self.work_dir, "%d_%.4f" % (level, scale))
        if not os.path.exists(os.path.join(d, str(level))):
            write_scaled(self.raw_dir, level, scale, d)
        stored = None
        if self.store:
            board_id = digest(os.path.join(d, str(level)), os.path.join(d, "%d-%d" % (level, level)))
            stored = os.path.join(self.store, "%d-%s-%s-%d.runs" % (level, board_id, skill, self.seed))
            if fresh and os.path.exists(stored):
                with open(stored) as f:
                    for line in f:
                        words = line.split()
                        # A line cut short by an interrupted calibration is played again.
                        if line.endswith("\n") and words and all("=" in w for w in words):
                            rec = dict(w.split("=", 1) for w in words)
                            if "run" in rec and "star3" in rec:
                                have[int(rec["run"])] = rec
        missing = [r for r in range(n) if r not in have]
        if missing:
            first = missing[0]
            with self.lock:
                jobs = max(1, self.cores // max(1, self.active))
            cmd = [self.path, "--levels", d, "--skill", skill, "--runs", str(n - first), "--first-run",
                   str(first), "--seed", str(self.seed), "--jobs", str(min(jobs, n - first)), "--quiet", str(level)]
            proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, text=True)
            out = proc.stdout.read()
            proc.stdout.close()
            # wait4 gives the call's own CPU: the bot with its workers and their look-ahead forks.
            _, status, usage = os.wait4(proc.pid, 0)
            proc.returncode = os.waitstatus_to_exitcode(status)
            if proc.returncode != 0:
                raise subprocess.CalledProcessError(proc.returncode, cmd)
            with self.lock:
                self.seconds[level] = self.seconds.get(level, 0.0) + usage.ru_utime + usage.ru_stime
            lines = out.splitlines()
            for line in lines:
                rec = dict(p.split("=", 1) for p in line.split())
                have[int(rec["run"])] = rec
            if stored:
                os.makedirs(self.store, exist_ok=True)
                with open(stored, "a") as f:
                    f.write("".join(line + "\n" for line in lines))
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


def logit(p):
    return math.log(p / (1.0 - p))


def fit_scale(bot, level, log, start=None, trusted=None):
    """The scale whose casual clear rate on FINAL_RUNS runs lies nearest the target.

    A trusted `start` (the scale of the board's last calibration, the board unchanged) is played
    first as a probe of 100. Otherwise short probes place the search from `start` (a guess) or 1:
    LOCATE_RUNS[0] runs a step, in steps of up to 2, until they lie on both sides of the target,
    then one interpolation of LOCATE_RUNS[1] runs between them. Their figures only place it: the
    first 20 runs of a scale can sit 20 points off its 100, on every scale at once (the runs
    share their random numbers).
    From then on every probe is a FINAL_RUNS-run figure played in chunks of CHUNK_RUNS and
    stopped as soon as its outcome against the band (target +- TOLERANCE) is certain: once the
    clears so far lie above the band, or the losses so far leave it no way up to it, the rest of
    the runs cannot change its side. A stopped probe gives its side for sure, and its rate on the
    runs it played for the next guess; only a probe played whole ends the search. Guesses
    interpolate between the nearest such probes on either side on a logit axis of the rate
    against the log of the scale; with them all on one side they step outward on the slope the
    probes show (the short probes', or a prior), further each time. It stops at a whole probe in
    the band, after MAX_PROBES probes, or when the bracket is narrower than the health rounding
    can resolve; the answer is the whole probe nearest the target (one is played if none was)."""
    if trusted is None:
        trusted = start is not None
    want = target(level)
    goal = logit(min(0.995, max(0.005, want / 100.0)))
    probes = {}  # scale -> (clears, runs played)
    sure = set()  # the probes played whole or stopped on a certain side

    def rate_of(x):
        c, n = probes[x]
        return 100.0 * c / n

    def y(x):  # the logit of the rate, kept finite at 0 and 100 %
        c, n = probes[x]
        return logit((c + 0.5) / (n + 1.0))

    def measure(x, to_the_end=False):
        x = round(min(MAX_SCALE, max(MIN_SCALE, x)), 3)
        n = 0
        while True:
            n = min(FINAL_RUNS, n + CHUNK_RUNS)
            c = sum(r["result"] == "clear" for r in bot.runs(level, x, "casual", n))
            lowest, highest = 100.0 * c / FINAL_RUNS, 100.0 * (c + FINAL_RUNS - n) / FINAL_RUNS
            certain = lowest > want + TOLERANCE or highest < want - TOLERANCE
            if n >= FINAL_RUNS or (certain and not to_the_end):
                break
        if n >= FINAL_RUNS or certain:
            sure.add(x)
        if probes.get(x, (0, 0))[1] <= n:
            probes[x] = (c, n)
        log("level %d: scale %.3f casual %.0f%% of %d (target %.0f%%)" % (level, x, 100.0 * c / n, n, want))
        return x

    def short(x, n):
        """A probe of n runs: it places the search, it never ends it."""
        x = round(min(MAX_SCALE, max(MIN_SCALE, x)), 3)
        c = sum(r["result"] == "clear" for r in bot.runs(level, x, "casual", n))
        if probes.get(x, (0, 0))[1] <= n:
            probes[x] = (c, n)
        log("level %d: scale %.3f casual %.0f%% of %d, placing (target %.0f%%)" % (
            level, x, 100.0 * c / n, n, want))
        return x

    def slope_between(a, b):
        s = (y(a) - y(b)) / math.log(b / a) if a != b else 0
        return min(4 * PRIOR_SLOPE, max(PRIOR_SLOPE / 4, s)) if s > 0 else PRIOR_SLOPE

    def between(lo, hi):
        y0, y1 = y(lo), y(hi)
        t = (y0 - goal) / (y0 - y1) if y0 != y1 else 0.5
        t = min(0.8, max(0.2, t))
        return math.exp(math.log(lo) + t * (math.log(hi) - math.log(lo)))

    slope = PRIOR_SLOPE
    if trusted:
        x = measure(start)
    else:
        # Short probes place the first whole one: from the first guess in steps of up to 2 until
        # they lie on both sides of the target, then one interpolation of more runs between them.
        x = short(start or 1.0, LOCATE_RUNS[0])
        for _ in range(8):
            easy = [p for p in probes if rate_of(p) > want]
            hard = [p for p in probes if rate_of(p) <= want]
            if (easy and hard) or x in (MIN_SCALE, MAX_SCALE):
                break
            step = min(math.log(2.0), max(0.05, abs(y(x) - goal) / PRIOR_SLOPE))
            x = short(x * math.exp(step if easy else -step), LOCATE_RUNS[0])
        for n in LOCATE_RUNS[1:]:
            easy = [p for p in probes if rate_of(p) > want]
            hard = [p for p in probes if rate_of(p) <= want]
            if not (easy and hard):
                break
            lo, hi = max(easy), min(hard)
            lo, hi = min(lo, hi), max(lo, hi)
            slope = slope_between(lo, hi)
            x = short(between(lo, hi), n)
        x = measure(x)
    walk = 1.0
    for _ in range(MAX_PROBES):
        if probes[x][1] >= FINAL_RUNS and abs(rate_of(x) - want) <= TOLERANCE:
            return x
        easy = [p for p in sure if rate_of(p) > want]
        hard = [p for p in sure if rate_of(p) <= want]
        if easy and hard:
            lo, hi = max(easy), min(hard)
            if lo > hi:
                # The response is not monotone here: bracket the crossing nearest the target.
                lo = min(easy, key=lambda p: abs(rate_of(p) - want))
                hi = min(hard, key=lambda p: abs(rate_of(p) - want))
                lo, hi = min(lo, hi), max(lo, hi)
            if abs(math.log(hi / lo)) < 0.003:
                break
            nxt = between(lo, hi)
        else:
            edge = max(sure) if easy else min(sure)
            if (easy and edge >= MAX_SCALE) or (hard and edge <= MIN_SCALE):
                log("level %d: the target is outside scales %.1f-%.1f" % (level, MIN_SCALE, MAX_SCALE))
                break
            far = min(sure) if easy else max(sure)
            if far != edge:
                slope = slope_between(min(far, edge), max(far, edge))
            step = walk * min(math.log(2.0), max(0.01, abs(y(edge) - goal) / slope))
            nxt = edge * math.exp(step if easy else -step)
            walk *= 1.6
        nxt = round(min(MAX_SCALE, max(MIN_SCALE, nxt)), 3)
        if nxt in sure:
            break
        x = measure(nxt)
    done = [p for p in probes if probes[p][1] >= FINAL_RUNS]
    if not done:
        # Every probe was stopped early: the one nearest the target is played whole.
        measure(min(probes, key=lambda p: abs(y(p) - goal)), to_the_end=True)
        done = [p for p in probes if probes[p][1] >= FINAL_RUNS]
    return min(done, key=lambda p: (abs(rate_of(p) - want), p))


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

    def margin(m):
        """How far the mark keeps both models inside the rule, in standard errors of each share:
        the shares are those of this sample, and a mark that just clears one of them on a lump of
        its scores is a mark the next sample will miss."""
        g = (share(gs, m) - STAR3_GOOD) / math.sqrt(STAR3_GOOD * (1 - STAR3_GOOD) / max(1, len(gs)))
        c = (STAR3_CASUAL - share(cs, m)) / math.sqrt(STAR3_CASUAL * (1 - STAR3_CASUAL) / max(1, len(cs)))
        return min(g, c)

    # Every mark worth trying: just above each observed score, in steps of ten.
    cand = sorted({floor10(x) + 10 for x in cs + gs} | {floor10(x) for x in cs + gs})
    cand = [m for m in cand if m > s2]
    if cand:
        z = {m: margin(m) for m in cand}
        top = max(z.values())
        best = [m for m in cand if z[m] >= top - 1e-9]
        s3 = best[len(best) // 2]
        notes["star3_fits"] = int(top >= 0)
        notes["star3_margin"] = "%.2f" % top
        if top < 0:
            # None works: keep casual play at or under 20 % and flag the board.
            s3 = min([m for m in cand if share(cs, m) <= STAR3_CASUAL] or [s2 + 10])
    else:
        s3, notes["star3_fits"] = s2 + 10, 0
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


def start_scale(previous, health, bricks):
    """(scale, same board) for the first probe from the board's line in the last calibration
    ((None, False) without one): its scale when the board has the same bricks and raw health
    (then, played by the same bot, it lands where it did), else the scale that gives the board
    the total health it had, a guess to be placed by short probes."""
    if not previous:
        return None, False
    scale, kv = previous[1], previous[4]
    try:
        old_raw, old_bricks = int(kv["health_raw"]), int(kv["bricks"])
    except (KeyError, ValueError):
        return scale, False
    new_raw = total_health(health, bricks, 1.0)
    if (old_raw, old_bricks) == (new_raw, len(bricks)):
        return scale, True
    if new_raw <= 0:
        return scale, False
    return min(MAX_SCALE, max(MIN_SCALE, scale * old_raw / new_raw)), False


def neighbour_start(bot, level, raw_health):
    """Without a line of its own, a board starts at the total health of the nearest level (up to
    NEIGHBOURS away) calibrated so far: total health is the best single predictor of a board's
    difficulty, and the target moves little between neighbours. None (scale 1) without one."""
    with bot.lock:
        near = sorted((abs(lv - level), lv) for lv in bot.found if abs(lv - level) <= NEIGHBOURS)
        if not near or raw_health <= 0:
            return None
        return min(MAX_SCALE, max(MIN_SCALE, bot.found[near[0][1]] / raw_health))


def calibrate_level(bot, raw_dir, level, log, previous=None):
    bot.enter()
    try:
        return calibrate_one(bot, raw_dir, level, log, previous)
    finally:
        bot.leave()


def calibrate_one(bot, raw_dir, level, log, previous=None):
    _, health, bricks = board(raw_dir, level)
    hundred = level in HUNDRED
    if hundred:
        scale = 1.0
        casual = bot.runs(level, scale, "casual", HUNDRED_RUNS["casual"])
        good = bot.runs(level, scale, "good", HUNDRED_RUNS["good"])
    else:
        start, trusted = start_scale(previous, health, bricks)
        if start is None:
            start, trusted = neighbour_start(bot, level, total_health(health, bricks, 1.0)), False
        scale = fit_scale(bot, level, log, start, trusted)
        with bot.lock:
            bot.found[level] = total_health(health, bricks, scale)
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
             "The casual model looks ahead over 3 aims, each judged by its first 3 s of flight, and fires",
             "with 3 degrees of aiming noise; the good one over 10 aims spread across the fan, each judged",
             "by its first 4 s, with 1 degree. Clear and star rates are percentages; star rates are shares",
             "of clears (of every shot in hundred balls). Target: the casual clear rate on the line from",
             "95 % at level 1 to 35 % at level 50. The 3-star margin is how far the mark keeps both models",
             "inside the 3-star rule, in standard errors of the shares.", ""]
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
              "good 2★ | good 3★ | 3★ margin | casual median | turns | rows left | marks 2★/3★ |",
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for lv, scale, s2, s3, kv in rows:
        if lv not in LEVEL_MODE:
            continue
        lines.append("| %d | %s | %s | %.3f | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d/%d%s |" % (
            lv, figures.get(lv, kv.get("figure", "")), kv["health"], scale, kv["target"], kv["casual_clear"],
            kv["casual_star2"], kv["casual_star3"], kv["good_clear"], kv["good_star2"], kv["good_star3"],
            kv.get("star3_margin", ""),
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
    ap.add_argument("--store", help="the folder of played runs, reused by later calibrations "
                    "(default: level_runs next to the bot)")
    ap.add_argument("--no-store", action="store_true", help="play every run again, keep none")
    ap.add_argument("--fresh", action="store_true",
                    help="search every scale from 1, not from the scales in the calibration file")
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
    # The last calibration's lines: kept for the levels not played again, and each played level's
    # first probe (unless --fresh).
    previous_rows, previous_header = read_calibration(args.out) if os.path.exists(args.out) else ([], [])
    previous = {r[0]: r for r in previous_rows}
    # The runs that measured the file's lines: the last full run and the latest partial ones.
    history = [h for h in previous_header if h.startswith(("seed ", "then seed "))]
    if args.only:
        old = dict(previous)
    if args.fresh:
        previous = {}
    work = tempfile.mkdtemp(prefix="vb_calibrate_")
    store = None if args.no_store else os.path.abspath(
        args.store or os.path.join(os.path.dirname(os.path.abspath(args.bot)), "level_runs"))
    bot = Bot(os.path.abspath(args.bot), os.path.abspath(args.raw), work, args.seed, args.jobs, store)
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
            futures = [pool.submit(calibrate_level, bot, args.raw, lv, log, previous.get(lv)) for lv in order]
            for fut in concurrent.futures.as_completed(futures):
                done.append(fut.result())
                # Written as it goes, so that an interrupted calibration keeps what it measured,
                # and the file's other lines and their history until their levels are measured.
                partial = {r[0]: r for r in previous_rows}
                partial.update({r[0]: r for r in done})
                write_calibration(args.out, sorted(partial.values()), history + ["partial: %d of %d levels" % (
                    len(done), len(levels))])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    wall = time.monotonic() - t0
    for r in done:
        old[r[0]] = r
    rows = sorted(old.values())
    bot_total = sum(bot.seconds.values())
    header = ["seed %d; %d levels in %.0f s of wall time on %d parallel jobs (%.0f s of bot CPU, so about %.0f "
              "minutes on 2 cores)" % (args.seed, len(done), wall, args.jobs, bot_total, bot_total / 2 / 60)]
    if args.only:
        # The levels not played again keep their figures, so the runs that measured them stay
        # named: the full run and the latest partial ones (a bounded history).
        full = [h for h in history if h.startswith("seed ")][-1:]
        kept = full + [h for h in history if h.startswith("then seed ")][-8:]
        header = kept + ["then " + header[0] + ": levels " + " ".join(map(str, sorted(args.only)))]
    write_calibration(args.out, rows, header)
    write_report(os.path.join(args.report_dir, "README.md"), "clear_rate.png", rows, header, figures)
    write_chart(os.path.join(args.report_dir, "clear_rate.png"), rows)
    for m in check_targets(rows):
        print(m, file=sys.stderr)
    print("calibrated %d levels in %.0f s (bot CPU %.0f s)" % (len(done), wall, bot_total), file=sys.stderr)


if __name__ == "__main__":
    main()
