#!/usr/bin/env python3
"""The calibration's scale search against a stand-in bot whose clear rate is a known function of
the scale. Runs share their random numbers across scales, as the level bot's do: run r clears at
scale s when its draw u_r lies under p(s). The first 20 draws can sit well off the whole
sample (a lucky or unlucky start), which is what sent the search off the line on the real boards:
the bracket from 20 runs was trusted at 100. Each case must end with a 100-run rate within the
tolerance of the target line wherever the response crosses it."""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import calibrate  # noqa: E402


class StandInBot:
    def __init__(self, p, first_bias, seed):
        rng = random.Random(seed)
        self.u = [rng.random() for _ in range(calibrate.FINAL_RUNS)]
        # Shift the first 20 draws: negative makes the short runs look easier than the long ones.
        for r in range(20):
            self.u[r] = min(0.999, max(0.0, self.u[r] + first_bias))
        self.p = p
        self.played = 0

    def runs(self, level, scale, skill, n):
        self.played += n
        return [{"result": "clear" if self.u[r] < self.p(scale) else "lost"} for r in range(n)]


def logistic(mid, width, top=1.0):
    return lambda s: top / (1 + math.exp((math.log(s) - math.log(mid)) / width))


# name, level, p(scale), bias of the first 20 draws
CASES = [
    ("short runs look easier", 30, logistic(1.07, 0.06), -0.25),
    ("short runs look harder", 46, logistic(1.0, 0.08), +0.25),
    ("shallow response below a ceiling", 18, logistic(0.75, 0.35, top=0.86), -0.2),
    ("steep response", 24, logistic(1.4, 0.02), 0.0),
    ("target far from scale 1", 5, logistic(3.3, 0.1), -0.1),
]


def main():
    failed = 0
    for name, level, p, bias in CASES:
        for seed in range(4):
            bot = StandInBot(p, bias, seed)
            s = calibrate.fit_scale(bot, level, lambda msg: None)
            rate = calibrate.clear_rate(bot.runs(level, s, "casual", calibrate.FINAL_RUNS))
            off = rate - calibrate.target(level)
            ok = abs(off) <= calibrate.TOLERANCE
            print("%s %s (level %d, seed %d): scale %.3f, rate %.0f%%, %+.0f off the line" % (
                "ok  " if ok else "FAIL", name, level, seed, s, rate, off))
            failed += not ok
    print("%d of %d searches off the line" % (failed, len(CASES) * 4))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
