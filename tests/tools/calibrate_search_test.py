#!/usr/bin/env python3
"""The calibration's scale search against a stand-in bot whose clear rate is a known function of
the scale. Runs share their random numbers across scales, as the level bot's do: run r clears at
scale s when its draw u_r lies under p(s). The first 20 draws can sit well off the whole
sample (a lucky or unlucky start), which is what sent the search off the line on the real boards:
the bracket from 20 runs was trusted at 100. Each case must end with a 100-run rate within the
tolerance of the target line wherever the response crosses it, and rest on a probe played whole;
a probe of 100 stopped early must have been on the side of the band its whole figure lies on;
and a search that starts from a scale already on the line (the last calibration of an unchanged
board) plays that one figure and nothing else."""
import math
import os
import random
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import calibrate  # noqa: E402


PROBE = re.compile(r"level \d+: scale ([\d.]+) casual \d+% of (\d+) \(target")


class StandInBot:
    def __init__(self, p, first_bias, seed):
        rng = random.Random(seed)
        self.u = [rng.random() for _ in range(calibrate.FINAL_RUNS)]
        # Shift the first 20 draws: negative makes the short runs look easier than the long ones.
        for r in range(20):
            self.u[r] = min(0.999, max(0.0, self.u[r] + first_bias))
        self.p = p
        self.played = {}  # scale -> runs played there

    def runs(self, level, scale, skill, n):
        self.played[scale] = max(n, self.played.get(scale, 0))
        return [{"result": "clear" if self.u[r] < self.p(scale) else "lost"} for r in range(n)]

    def rate(self, scale):
        return 100.0 * sum(u < self.p(scale) for u in self.u) / len(self.u)


def logistic(mid, width, top=1.0):
    return lambda s: top / (1 + math.exp((math.log(s) - math.log(mid)) / width))


def dented(mid, width, at, depth):
    """A logistic response with a dip of `depth` around scale `at`: not monotone there."""
    base = logistic(mid, width)
    return lambda s: max(0.0, base(s) - depth * math.exp(-((math.log(s) - math.log(at)) / 0.03) ** 2))


# name, level, p(scale), bias of the first 20 draws, the first guess (None: scale 1) from a
# changed board (short probes place it)
CASES = [
    ("short runs look easier", 30, logistic(1.07, 0.06), -0.25, None),
    ("short runs look harder", 46, logistic(1.0, 0.08), +0.25, None),
    ("shallow response below a ceiling", 18, logistic(0.75, 0.35, top=0.86), -0.2, None),
    ("steep response", 24, logistic(1.4, 0.02), 0.0, None),
    ("target far from scale 1", 5, logistic(3.3, 0.1), -0.1, None),
    ("a dip in the response near the line", 35, dented(0.8, 0.1, 0.75, 0.15), 0.0, None),
    ("a start far too hard (the board gained health)", 40, logistic(0.6, 0.08), 0.1, 2.4),
    ("a start far too easy (the board lost health)", 12, logistic(2.0, 0.1), -0.1, 0.4),
]


def main():
    failed = searches = 0
    for name, level, p, bias, start in CASES:
        for seed in range(4):
            searches += 1
            bot = StandInBot(p, bias, seed)
            lines = []
            s = calibrate.fit_scale(bot, level, lines.append, start, False)
            whole = bot.played.get(s, 0) >= calibrate.FINAL_RUNS
            want = calibrate.target(level)
            rate = calibrate.clear_rate(bot.runs(level, s, "casual", calibrate.FINAL_RUNS))
            off = rate - want
            # A probe cut short must lie outside the band by its whole figure.
            # The search's log names each probe of 100 with the runs it played (short probes that
            # only place the search say so).
            probes = [m.groups() for m in map(PROBE.match, lines) if m]
            wrong_stops = [float(x) for x, n in probes if int(n) < calibrate.FINAL_RUNS and
                           abs(bot.rate(float(x)) - want) <= calibrate.TOLERANCE]
            ok = abs(off) <= calibrate.TOLERANCE and whole and not wrong_stops
            print("%s %s (level %d, seed %d): scale %.3f, rate %.0f%%, %+.0f off the line, %d runs%s%s" % (
                "ok  " if ok else "FAIL", name, level, seed, s, rate, off, sum(bot.played.values()),
                "" if whole else ", answer not played whole",
                ", stopped early in the band at %s" % wrong_stops if wrong_stops else ""))
            failed += not ok
            # Started where it ends, the search plays one whole figure there.
            bot = StandInBot(p, bias, seed)
            again = calibrate.fit_scale(bot, level, lambda msg: None, s, True)
            if again != s or bot.played != {s: calibrate.FINAL_RUNS}:
                print("FAIL %s (level %d, seed %d): started on the line at %.3f, it played %s and answered %.3f" % (
                    name, level, seed, s, bot.played, again))
                failed += 1
    print("%d of %d searches failed" % (failed, searches))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
