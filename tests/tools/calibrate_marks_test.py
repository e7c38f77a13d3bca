#!/usr/bin/env python3
"""The calibration's 3-star mark against score samples drawn from known distributions. A board's
clear scores are drawn log-normal, the good model's shifted up by a gap (in standard deviations
of log score); the mark is fitted on one sample of each (100 casual runs, 40 good, all clears)
and then judged on the distributions themselves, which is what the next player meets:
- a board with a wide gap fits on every sample, and the rule holds on the truth (good at least
  35 % of clears at or over the mark, casual at most 20 %) on nearly every one;
- a board without a gap is flagged on nearly every sample, and the mark it gets keeps the casual
  model at 20 % or under;
- the margin the calibration reports grows with the gap."""
import math
import os
import random
import sys
from statistics import NormalDist

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import calibrate  # noqa: E402

N = NormalDist()
SPREAD = 0.5  # sd of log score


def score(rng, shift):
    return int(1000 * math.exp(SPREAD * rng.gauss(shift, 1)))


def true_share(shift, mark):
    return 1 - N.cdf(math.log(mark / 1000) / SPREAD - shift)


def fits(gap, trials=200, seed=7):
    rng = random.Random(seed)
    out = []
    for _ in range(trials):
        casual = [{"result": "clear", "score": score(rng, 0)} for _ in range(100)]
        good = [{"result": "clear", "score": score(rng, gap)} for _ in range(40)]
        s2, s3, notes = calibrate.marks(casual, good, False)
        out.append((notes["star3_fits"], float(notes.get("star3_margin", "nan")), true_share(gap, s3),
                    true_share(0, s3), sum(r["score"] >= s3 for r in casual) / 100))
    return out


def main():
    failed = 0

    def check(ok, what):
        nonlocal failed
        print("%s %s" % ("ok  " if ok else "FAIL", what))
        failed += not ok

    # gap, true good share at casual's 80th percentile: 0 -> 20 %, 1.2 -> 64 %, 1.5 -> 74 %
    for gap in (1.2, 1.5):
        res = fits(gap)
        fit = [r for r in res if r[0]]
        holds = sum(g >= 0.35 and c <= 0.20 for _, _, g, c, _ in fit)
        check(len(fit) >= 0.99 * len(res), "gap %.1f: fits on %d of %d samples" % (gap, len(fit), len(res)))
        check(holds >= 0.95 * len(fit), "gap %.1f: the rule holds on the truth for %d of %d fits" % (gap, holds, len(fit)))
    res = fits(0.0)
    flagged = [r for r in res if not r[0]]
    check(len(flagged) >= 0.95 * len(res), "no gap: flagged on %d of %d samples" % (len(flagged), len(res)))
    check(all(c <= 0.20 for *_, c in flagged), "no gap: every flagged mark keeps the sample's casual share at 20 % or under")
    medians = []
    for gap in (0.3, 0.7, 1.2):
        m = sorted(r[1] for r in fits(gap, trials=60))
        medians.append(m[len(m) // 2])
    check(medians == sorted(medians) and medians[0] < 0 < medians[-1],
          "the reported margin grows with the gap: medians %s" % ["%.2f" % x for x in medians])
    print("%d checks failed" % failed)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
