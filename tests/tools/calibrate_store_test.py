#!/usr/bin/env python3
"""The calibration's store of played runs: a run is taken from it only when the same bot binary
played the same scaled board with the same skill and seed; anything else plays again, and a line
cut short by an interrupted calibration is played again. The bot here is a script that answers
like the level bot and notes every run it plays."""
import os
import shutil
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import calibrate  # noqa: E402

FAKE_BOT = """#!PYTHON
import sys
a = sys.argv[1:]
runs, first, seed = int(a[a.index("--runs") + 1]), int(a[a.index("--first-run") + 1]), a[a.index("--seed") + 1]
level = a[-1]
with open("PLAYED", "a") as log:
    for r in range(first, first + runs):
        log.write("%s %d\\n" % (level, r))
        print("level=%s skill=casual run=%d seed=%s result=clear turns=3 score=10 stars=1 rows_left=1.0 "
              "bricks_left=0 health_left=0 bricks=2 health=4 star2=10 star3=20" % (level, r, seed))
# VERSION
"""


def main():
    root = tempfile.mkdtemp(prefix="vb_store_test_")
    try:
        raw, store, played = os.path.join(root, "raw"), os.path.join(root, "store"), os.path.join(root, "played")
        os.makedirs(raw)
        bot_path = os.path.join(root, "level_bot")

        def write_bot(version):
            with open(bot_path, "w") as f:
                f.write(FAKE_BOT.replace("PYTHON", sys.executable).replace("PLAYED", played)
                        .replace("VERSION", version))
            os.chmod(bot_path, os.stat(bot_path).st_mode | stat.S_IEXEC)

        def write_board(health):
            with open(os.path.join(raw, "3"), "w") as f:
                f.write("1 1\n")
            with open(os.path.join(raw, "3-3"), "w") as f:
                f.write("%d %d\n" % health)

        def plays(seed=1, n=20):
            """The runs a fresh calibration plays for 20 runs of level 3 at scale 1.5."""
            if os.path.exists(played):
                os.remove(played)
            work = tempfile.mkdtemp(dir=root)
            bot = calibrate.Bot(bot_path, raw, work, seed, 1, store)
            recs = bot.runs(3, 1.5, "casual", n)
            assert [int(r["run"]) for r in recs] == list(range(n)), recs
            if not os.path.exists(played):
                return 0
            with open(played) as f:
                return len(f.read().splitlines())

        def cut_last_line():
            folder = calibrate.digest(bot_path)
            for name in os.listdir(os.path.join(store, folder)):
                path = os.path.join(store, folder, name)
                with open(path) as f:
                    text = f.read()
                with open(path, "w") as f:
                    f.write(text[:-2])  # the last line ends "star3=2": whole words, a wrong mark

        write_bot("a")
        write_board((2, 2))
        # name, what changes before the calibration, the runs it must play
        cases = [
            ("a first calibration plays every run", lambda: None, 20),
            ("the same bot on the same board plays none", lambda: None, 0),
            ("another seed plays them all", lambda: "seed", 20),
            ("a changed board plays them all", lambda: write_board((2, 3)), 20),
            ("the old board again plays none", lambda: write_board((2, 2)), 0),
            ("a rebuilt bot plays them all", lambda: write_bot("b"), 20),
            ("a cut line is played again", cut_last_line, 1),
        ]
        failed = 0
        for name, change, want in cases:
            seed = 2 if change() == "seed" else 1
            got = plays(seed)
            ok = got == want
            failed += not ok
            print("%s %s: %d runs played (want %d)" % ("ok  " if ok else "FAIL", name, got, want))
        return 1 if failed else 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
