#!/usr/bin/env python3
"""Level maker: writes the 59 level files of the game into data/levels/ (map file "N" and health
file "N-N" for levels 1-50 of level mode and 51-59 of the hundred-balls mode).

Rerun from the repository root:
    python3 tools/make_levels.py
        rewrites the 118 files from the tables below and the thresholds in tools/level_stars.txt;
    python3 tools/make_levels.py --calibrate BUILD_DIR/level_bot [-j 8]
        writes the files, plays every level headless with the bot (tools/level_bot.cpp, built
        with -DVB_BENCH=ON), stores the bot's results and the STARS thresholds taken from them
        in tools/level_stars.txt, and writes the files again with those thresholds;
    python3 tools/make_levels.py --report
        prints the per-level table kept in tools/level_stars.txt.
Only the Python 3 standard library is used. Levels 1-3 are the hand-drawn first levels, kept as
drawn; every other board comes from a pattern function and the per-level parameters in LEVELS
and HUNDRED.

Cell codes: 1 brick, 2 chance, 3 extra ball, 4 coin star, 5 brick-score reducer, 6-9 triangle
bricks (right angle at bottom-left, bottom-right, top-left, top-right), 10 column destroyer,
11 row destroyer, 12 row-and-column destroyer, 13 double ball, 14 power ball.
"""
import argparse
import concurrent.futures
import math
import os
import random
import subprocess
import sys

ROWS, COLS, MID = 12, 15, 7
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "data", "levels")
STARS_FILE = os.path.join(ROOT, "tools", "level_stars.txt")
BRICK_CODES = (1, 6, 7, 8, 9)

# --------------------------------------------------------------------------------------------
# Pattern functions: pattern(R) is the set of (row, column) cells of a figure R rows high.


def cells(R, test):
    return {(r, c) for r in range(R) for c in range(COLS) if test(r, c)}


def p_full(R):
    return cells(R, lambda r, c: True)


def p_pyramid(R):
    # apex at the top centre, widening downward
    return cells(R, lambda r, c: abs(c - MID) <= round(r * MID / max(1, R - 1)))


def p_roof(R):
    # a pyramid standing on a solid floor two rows high, open under the eaves
    return cells(R, lambda r, c: abs(c - MID) <= round(r * MID / max(1, R - 3)) or r >= R - 2)


def p_funnel(R):
    # two sloping walls that meet at the bottom with a one-cell mouth in the middle
    def t(r, c):
        edge = MID - r * (MID - 1) / max(1, R - 1)
        return abs(abs(c - MID) - edge) <= 1.0 and abs(c - MID) >= 1
    return cells(R, t)


def p_diamond(R, cx=MID, half_w=MID):
    cr = (R - 1) / 2
    return cells(R, lambda r, c: abs(c - cx) / (half_w + 0.5) + abs(r - cr) / (cr + 0.5) <= 1.0)


def p_twin_diamonds(R):
    return p_diamond(R, 3, 3) | p_diamond(R, 11, 3)


def p_triple_diamonds(R):
    top = p_diamond(R // 2 + 1, MID, 3)
    low = {(r + R // 2, c) for r, c in p_diamond(R - R // 2, 3, 3) | p_diamond(R - R // 2, 11, 3)}
    return top | low


def p_checker(R):
    return cells(R, lambda r, c: (r + c) % 2 == 0)


def p_walls(R):
    # full walls every other row, each with two mirrored gaps that wander inward
    def t(r, c):
        if r % 2:
            return False
        g = (r // 2 * 2) % 7
        return c not in (g, COLS - 1 - g)
    return cells(R, t)


def p_serpentine(R):
    # walls with one gap, on the left and on the right in turn, loose bricks between them
    def t(r, c):
        if r % 3 == 0:
            return c not in ((1, 2) if (r // 3) % 2 == 0 else (COLS - 2, COLS - 3))
        return r % 3 == 1 and c in (MID - 3, MID + 3)
    return cells(R, t)


def p_zigzag(R):
    # a band folded like a saw blade, two rows thick, repeated every four rows
    def t(r, c):
        phase = abs((abs(c - MID) % 6) - 3)  # 3 2 1 0 1 2 3 ... from the middle out
        return (r - phase) % 4 in (0, 1) and r >= phase - 1
    return cells(R, t)


def p_rings(R):
    return cells(R, lambda r, c: min(r, R - 1 - r, c, COLS - 1 - c) % 2 == 0)


def p_ring(R):
    cr, cc = (R - 1) / 2, MID
    def t(r, c):
        d = math.hypot((c - cc) / (MID + 0.5), (r - cr) / (cr + 0.5))
        return 0.55 <= d <= 1.0
    return cells(R, t)


def p_pillars(R):
    # pillars two cells wide under a capping row
    return cells(R, lambda r, c: r == 0 or c % 4 in (0, 3) and c not in (0, 14) or c in (0, 14) and r % 2 == 0)


def p_cross(R):
    # an X from corner to corner, two cells thick
    def t(r, c):
        u = r * (COLS - 1) / max(1, R - 1)
        return abs(c - u) <= 1.1 or abs((COLS - 1 - c) - u) <= 1.1
    return cells(R, t)


def p_waves(R):
    def t(r, c):
        y = 1.2 * math.sin(c * 2 * math.pi / 7.0)
        return (r - y) % 4 < 2
    return {(r, c) for r, c in cells(R, t)} | {(r, COLS - 1 - c) for r, c in cells(R, t)}


def p_chevrons(R):
    # arrow heads pointing down, stacked
    return cells(R, lambda r, c: (r - abs(c - MID) // 2) % 3 == 0)


def p_hourglass(R):
    cr = (R - 1) / 2
    return cells(R, lambda r, c: abs(c - MID) <= 1 + round(abs(r - cr) * (MID - 1) / max(1.0, cr)))


def p_blocks(R):
    # three-by-three blocks in a grid, one column of air between them
    return cells(R, lambda r, c: r % 4 != 3 and c % 4 != 3)


def p_honeycomb(R):
    return cells(R, lambda r, c: (c + 2 * ((r // 2) % 2)) % 4 != 3)


def p_bowl(R):
    # a U with a lid of loose bricks hanging over it
    def t(r, c):
        side = c <= 1 or c >= COLS - 2
        floor = r >= R - 2 and 2 <= c <= COLS - 3
        lid = r == 0 and c % 2 == 1
        inner = R // 2 - 1 <= r <= R // 2 and 5 <= c <= 9
        return side or floor or lid or inner
    return cells(R, t)


def p_castle(R):
    # battlements on top, a wall with a gate and windows below
    def t(r, c):
        if r == 0:
            return c % 3 != 1
        if r >= R - 3 and 6 <= c <= 8:
            return False  # the gate
        if r % 3 == 2 and min(c, COLS - 1 - c) % 4 == 2:
            return False  # windows
        return True
    return cells(R, t)


def p_spikes(R):
    # a ceiling slab with teeth hanging down
    def t(r, c):
        if r < 2:
            return True
        tooth = c % 4  # teeth three wide on columns 0-2, 4-6, 8-10, 12-14, deepest in the middle
        depth = (R - 2) - abs(tooth - 1) * (R - 2) // 2
        return r - 2 < depth and tooth != 3
    return cells(R, t)


def p_lattice(R):
    return cells(R, lambda r, c: r % 3 == 0 or c % 4 == 1 or c % 4 == 1 and r % 3 == 1)


def p_stairs(R):
    # two staircases climbing toward the middle
    def t(r, c):
        k = min(c, COLS - 1 - c)
        return (r + k // 2) % 5 in (0, 1) or k == 0
    return cells(R, t)


def p_arrow(R):
    # an arrow pointing up: a head on a shaft
    head = R // 2
    def t(r, c):
        if r < head:
            return abs(c - MID) <= r * 7 / max(1, head - 1) and abs(c - MID) >= r * 7 / max(1, head - 1) - 2.2
        return abs(c - MID) <= 1
    return cells(R, t) | cells(R, lambda r, c: r >= R - 2 and (c <= 2 or c >= COLS - 3))


def p_frames(R):
    # three nested frames open at the bottom
    def t(r, c):
        k = min(r, c, COLS - 1 - c)
        return k % 3 == 0 and r < R
    return cells(R, t)


def p_scatter(R, density=0.55, seed=1):
    rng = random.Random(seed)
    out = set()
    for r in range(R):
        for c in range(MID + 1):
            if rng.random() < density:
                out |= {(r, c), (r, COLS - 1 - c)}
    return out


def p_dense(R):
    # nearly full, with a mirrored scatter of single holes
    return p_full(R) - p_scatter(R, 0.12, R * 31)


def p_channels(R):
    # full rows cut by three vertical channels
    return cells(R, lambda r, c: c not in (3, 11) and not (c == MID and r % 4 == 3))


def p_layers(R):
    # thick slabs with thin gaps that do not line up
    def t(r, c):
        if r % 4 == 3:
            return c % 5 == 2
        return True
    return cells(R, t)


def p_cavern(R):
    # a solid mass with a hollow in the middle that the balls can be trapped in
    cr = (R - 1) / 2
    def t(r, c):
        hollow = abs(c - MID) / 4.6 + abs(r - cr) / (cr * 0.75) < 1.0
        return not hollow or (r == round(cr) and c == MID)
    return cells(R, t)


def p_terraces(R):
    # steps coming down from both walls toward a well in the middle, a beam across the well
    def t(r, c):
        k = min(c, COLS - 1 - c)  # 0 at the walls, 7 in the middle
        depth = max(2, R - (k // 2) * 3)
        return r < depth or (r == R // 2 and abs(c - MID) <= 1)
    return cells(R, t)


PATTERNS = {name[2:]: fn for name, fn in globals().items() if name.startswith("p_")}

# --------------------------------------------------------------------------------------------
# Health styles: t(r, c, R) in [0, 1]; health = lo + round(t * (hi - lo)).

STYLES = {
    "flat": lambda r, c, R: 1.0,
    "top": lambda r, c, R: 1.0 - r / max(1, R - 1),  # strongest at the top
    "bottom": lambda r, c, R: r / max(1, R - 1),  # strongest at the bottom
    "centre": lambda r, c, R: 1.0 - abs(c - MID) / MID,
    "edges": lambda r, c, R: abs(c - MID) / MID,
    "alt": lambda r, c, R: 1.0 if (r + c) % 2 else 0.0,
    "rows": lambda r, c, R: 1.0 if r % 2 == 0 else 0.0,
    "core": lambda r, c, R: max(0.0, 1.0 - math.hypot((c - MID) / MID, (r - (R - 1) / 2) / max(1, R / 2))),
    "random": None,  # seeded, mirrored
}


def health_of(style, r, c, R, lo, hi, rng_table):
    if style == "random":
        t = rng_table[(r, min(c, COLS - 1 - c))]
    else:
        t = STYLES[style](r, c, R)
    return max(1, lo + round(max(0.0, min(1.0, t)) * (hi - lo)))


# --------------------------------------------------------------------------------------------
# Triangles: a brick on a corner of the figure becomes the triangle that smooths that corner.


def triangulate(grid, share, seed):
    if share <= 0:
        return
    rng = random.Random(seed)
    pick = {}
    for r in range(ROWS):
        for c in range(MID + 1):
            pick[(r, c)] = rng.random() < share
    def empty(r, c):
        return not (0 <= r < ROWS and 0 <= c < COLS) or grid.get((r, c), 0) == 0
    def wall(c):
        return c < 0 or c >= COLS
    changes = {}
    for (r, c), code in grid.items():
        if code != 1 or not pick[(r, min(c, COLS - 1 - c))]:
            continue
        up, down = empty(r - 1, c) and r > 0, empty(r + 1, c)
        left, right = empty(r, c - 1) and not wall(c - 1), empty(r, c + 1) and not wall(c + 1)
        if left and right:
            continue
        if up and left and not down:
            changes[(r, c)] = 7  # solid at the bottom-right, slope facing up-left
        elif up and right and not down:
            changes[(r, c)] = 6
        elif down and left and not up:
            changes[(r, c)] = 9  # solid at the top-right, slope facing down-left
        elif down and right and not up:
            changes[(r, c)] = 8
    grid.update(changes)


# --------------------------------------------------------------------------------------------
# Pick-ups: "3x2 4 11" places two extra balls, a coin star and a row destroyer. Pairs go to
# mirrored cells, an odd one to the middle column when it can.

PICKUP_CODES = (2, 3, 4, 5, 10, 11, 12, 13, 14)


def parse_pickups(text):
    out = []
    for part in text.split():
        code, _, count = part.partition("x")
        out.append((int(code), int(count or 1)))
    return out


def place_pickups_counted(grid, R, pickups, seed):
    """Places exactly `count` of every code: pairs mirrored, the odd one in the middle column."""
    rng = random.Random(seed * 7919 + 17)
    def is_brick(r, c):
        return grid.get((r, c), 0) in BRICK_CODES
    def near(r, c):
        return sum(1 for dr in (-1, 0, 1) for dc in (-1, 0, 1) if (dr or dc) and is_brick(r + dr, c + dc))
    def line(code, r, c):
        row = sum(1 for k in range(COLS) if is_brick(r, k))
        col = sum(1 for k in range(ROWS) if is_brick(k, c))
        return {11: row, 10: col, 12: row + col}.get(code, 0)
    def choose(code, centre):
        cand = []
        for r in range(R):
            for c in ([MID] if centre else range(MID)):
                if grid.get((r, c), 0) in PICKUP_CODES or grid.get((r, COLS - 1 - c), 0) in PICKUP_CODES:
                    continue
                n = near(r, c)
                if n < 2:
                    continue
                score = n + 3 * rng.random() + 0.5 * line(code, r, c)
                if code in (3, 4) and r == R - 1:
                    score -= 2
                cand.append((score, r, c))
        if not cand:
            return None
        cand.sort(reverse=True)
        _, r, c = rng.choice(cand[: max(1, len(cand) // 4)])
        return r, c
    for code, count in pickups:
        for _ in range(count // 2):
            at = choose(code, False)
            if at:
                r, c = at
                grid[(r, c)] = grid[(r, COLS - 1 - c)] = code
        if count % 2:
            at = choose(code, True) or choose(code, False)
            if at:
                grid[at] = code
    return grid


# --------------------------------------------------------------------------------------------
# The levels. Level mode, 4-50: pattern, rows used, health range, health style, share of corner
# bricks turned into triangles, pick-ups, seed. The board moves one row down after each volley
# and the game is lost when a brick passes the bottom line, so a figure R rows high leaves
# 21 - R volleys to clear it; later levels are higher, stronger and hold more pick-ups.

LEVELS = {
    4: ("pyramid", 5, 3, 8, "top", 0.0, "3x2 4", 4),
    5: ("checker", 5, 3, 7, "flat", 0.0, "3x2 4", 5),
    6: ("diamond", 6, 3, 8, "core", 0.5, "3 4x2 11", 6),
    7: ("walls", 6, 4, 9, "rows", 0.0, "3x2 4 11", 7),
    8: ("twin_diamonds", 6, 6, 12, "core", 1.0, "3x2 4x2 10", 8),
    9: ("zigzag", 6, 5, 11, "bottom", 0.3, "3x2 4 11", 9),
    10: ("blocks", 7, 5, 12, "alt", 0.0, "3x2 4x2 11x2 10", 10),
    11: ("funnel", 7, 6, 13, "top", 0.6, "3x2 4 2", 11),
    12: ("rings", 6, 6, 14, "rows", 0.0, "3x3 4x2 11 10", 12),
    13: ("hourglass", 7, 7, 15, "edges", 0.8, "3x2 4 2 11", 13),
    14: ("chevrons", 7, 7, 16, "top", 0.4, "3x3 4 12", 14),
    15: ("castle", 7, 8, 17, "bottom", 0.0, "3x2 4x2 11x2 2", 15),
    16: ("honeycomb", 7, 8, 18, "random", 0.3, "3x3 4 10x2 12", 16),
    17: ("ring", 8, 9, 19, "flat", 0.8, "3x2 4x2 11 2", 17),
    18: ("pillars", 8, 9, 20, "top", 0.0, "3x3 4 13 10x2", 18),
    19: ("triple_diamonds", 8, 14, 28, "core", 1.0, "3x2 4x2 12 13", 19),
    20: ("serpentine", 8, 10, 22, "alt", 0.0, "3x3 4 11x2 2", 20),
    21: ("waves", 8, 11, 23, "bottom", 0.4, "3x3 4x2 13 10", 21),
    22: ("roof", 8, 11, 24, "top", 0.9, "3x3 4 14 11x2", 22),
    23: ("cross", 8, 16, 32, "centre", 0.5, "3x3 4x2 12 2", 23),
    24: ("spikes", 8, 12, 26, "random", 0.6, "3x3 4 13 11x2 10", 24),
    25: ("bowl", 9, 13, 27, "edges", 0.5, "3x4 4x2 14 12", 25),
    26: ("lattice", 9, 13, 28, "rows", 0.0, "3x3 4 10x2 11 13", 26),
    27: ("stairs", 9, 14, 29, "top", 0.7, "3x4 4x2 2 14", 27),
    28: ("arrow", 9, 20, 40, "bottom", 0.8, "3x3 4 12 11x2", 28),
    29: ("frames", 9, 15, 31, "alt", 0.0, "3x4 4x2 13 10x2", 29),
    30: ("dense", 8, 15, 32, "random", 0.4, "3x4 4 5 11x2 12", 30),
    31: ("channels", 9, 20, 40, "top", 0.3, "3x4 4x2 14 11 10x2", 31),
    32: ("diamond", 10, 16, 34, "core", 1.0, "3x4 4 13 12 11x2", 32),
    33: ("layers", 9, 12, 28, "rows", 0.2, "3x4 4x2 2 10x2 11", 33),
    34: ("cavern", 9, 17, 37, "edges", 0.6, "3x4 4 14 12x2", 34),
    35: ("checker", 10, 18, 38, "random", 0.0, "3x5 4x2 13 11x2 10", 35),
    36: ("terraces", 10, 15, 33, "top", 0.8, "3x4 4 5 12 11x2", 36),
    37: ("zigzag", 10, 19, 40, "alt", 0.5, "3x5 4x2 14 10x2 2", 37),
    38: ("twin_diamonds", 10, 19, 41, "core", 1.0, "3x4 4 13x2 12 11", 38),
    39: ("walls", 10, 26, 52, "bottom", 0.0, "3x5 4x2 11x2 10x2 14", 39),
    40: ("castle", 10, 18, 38, "random", 0.3, "3x5 4 12x2 13 2", 40),
    41: ("hourglass", 10, 22, 45, "top", 0.9, "3x5 4x2 14 11x2 5", 41),
    42: ("blocks", 11, 22, 46, "alt", 0.0, "3x5 4 10x2 11x2 12 13", 42),
    43: ("ring", 11, 23, 47, "edges", 0.9, "3x5 4x2 14 12 2", 43),
    44: ("spikes", 11, 20, 42, "top", 0.7, "3x6 4 13x2 11x2 10", 44),
    45: ("funnel", 11, 36, 72, "bottom", 0.7, "3x5 4x2 12x2 14 5", 45),
    46: ("honeycomb", 11, 20, 44, "random", 0.4, "3x6 4 11x2 10x2 13 2", 46),
    47: ("cavern", 11, 26, 54, "core", 0.6, "3x6 4x2 14 12x2 11", 47),
    48: ("triple_diamonds", 11, 40, 80, "edges", 1.0, "3x6 4 13x2 12 10x2", 48),
    49: ("channels", 11, 28, 58, "random", 0.5, "3x6 4x2 14x2 11x2 12 5", 49),
    50: ("dense", 11, 30, 60, "top", 0.5, "3x7 4x2 14x2 12x2 11x2 13 2 5", 50),
}

# Hundred-balls mode, 51-59: one volley of a hundred balls into a dense board. Health stays in
# 1-32, the range that the mode colours.
HUNDRED = {
    51: ("dense", 10, 6, 28, "top", 0.2, "12 10x2 11x2 14 13 2", 51),
    52: ("full", 10, 4, 24, "bottom", 0.0, "11x4 10x2 12", 52),
    53: ("layers", 11, 8, 30, "rows", 0.3, "10x4 11x2 13x2 12", 53),
    54: ("honeycomb", 11, 5, 26, "random", 0.3, "12x3 11x2 13 14", 54),
    55: ("cavern", 11, 6, 32, "edges", 0.5, "12x2 10x2 11x2 13x2", 55),
    56: ("channels", 11, 6, 30, "centre", 0.3, "11x4 12 10x2 2", 56),
    57: ("castle", 11, 8, 32, "top", 0.3, "10x4 11x2 12 14 13", 57),
    58: ("dense", 11, 10, 32, "random", 0.4, "12x3 11x4 10x2 13x2", 58),
    59: ("full", 11, 12, 32, "alt", 0.0, "12x3 11x4 10x4 13x2 14", 59),
}

# The first three levels, drawn by hand: cell codes and health, row by row ("." is empty).
HAND_DRAWN = {
    1: ("""
        1 1 1 1 1 1 . 4 . 1 1 1 1 1 1
        . 1 1 1 1 . . . . . 1 1 1 1 .
        . . 1 1 . . . 3 . . . 1 1 . .
        1 . . . . 1 . . . 1 . . . . 1
    """, """
        3 3 2 2 2 2 . . . 2 2 2 2 3 3
        . 2 2 2 2 . . . . . 2 2 2 2 .
        . . 2 2 . . . . . . . 2 2 . .
        1 . . . . 1 . . . 1 . . . . 1
    """),
    2: ("""
        . . . . . . 7 4 6 . . . . . .
        . . . . . 7 1 1 1 6 . . . . .
        . . . . 7 1 1 1 1 1 6 . . . .
        . . . 7 1 1 1 3 1 1 1 6 . . .
        . . 7 1 1 1 1 1 1 1 1 1 6 . .
        . . . . . . . . . . . . . . .
        1 8 . . . . . . . . . . . 9 1
        8 . . . . . . . . . . . . . 9
    """, """
        . . . . . . 6 . 6 . . . . . .
        . . . . . 5 5 5 5 5 . . . . .
        . . . . 4 4 4 4 4 4 4 . . . .
        . . . 4 4 4 4 . 4 4 4 4 . . .
        . . 3 3 3 3 3 3 3 3 3 3 3 . .
        . . . . . . . . . . . . . . .
        4 4 . . . . . . . . . . . 4 4
        3 . . . . . . . . . . . . . 3
    """),
    3: ("""
        1 . 1 . . . . 1 . . . . 1 . 1
        . 1 . 1 . . 1 1 1 . . 1 . 1 .
        1 . 1 . . 1 1 . 1 1 . . 1 . 1
        . 1 . 2 1 1 . 4 . 1 1 2 . 1 .
        1 . 1 . . 1 1 . 1 1 . . 1 . 1
        . 1 . 1 . . 1 1 1 . . 1 . 1 .
        1 . 1 . . . . 1 . . . . 1 . 1
    """, """
        5 . 5 . . . . 7 . . . . 5 . 5
        . 5 . 5 . . 7 7 7 . . 5 . 5 .
        5 . 5 . . 7 7 . 7 7 . . 5 . 5
        . 4 . . 7 7 . . . 7 7 . . 4 .
        4 . 4 . . 7 7 . 7 7 . . 4 . 4
        . 4 . 4 . . 7 7 7 . . 4 . 4 .
        3 . 3 . . . . 7 . . . . 3 . 3
    """),
}


def read_drawing(text):
    rows = [line.split() for line in text.strip().splitlines()]
    return {(r, c): (0 if v == "." else int(v)) for r, row in enumerate(rows) for c, v in enumerate(row)}


def build(n):
    """(codes, healths, rows used) of level n: two dicts over (row, column)."""
    if n in HAND_DRAWN:
        codes = read_drawing(HAND_DRAWN[n][0])
        health = read_drawing(HAND_DRAWN[n][1])
        used = max(r for (r, c), v in codes.items() if v) + 1
        return codes, health, used
    pattern, R, lo, hi, style, tri, pickups, seed = (LEVELS.get(n) or HUNDRED[n])
    grid = {rc: 1 for rc in PATTERNS[pattern](R)}
    triangulate(grid, tri, seed)
    place_pickups_counted(grid, R, parse_pickups(pickups), seed)
    rng = random.Random(seed * 104729)
    table = {(r, c): rng.random() for r in range(ROWS) for c in range(MID + 1)}
    health = {rc: health_of(style, rc[0], rc[1], R, lo, hi, table) for rc, v in grid.items() if v in BRICK_CODES}
    return grid, health, R


# --------------------------------------------------------------------------------------------
# Star thresholds.


def read_stars():
    stars = {}
    if not os.path.exists(STARS_FILE):
        return stars
    with open(STARS_FILE) as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            parts = line.split()
            stars[int(parts[0])] = (int(parts[1]), int(parts[2]), dict(p.split("=", 1) for p in parts[3:]))
    return stars


def placeholder_stars(bricks):
    # Used only until the bot has played the level (a new level, before --calibrate).
    return max(10, 10 * bricks), max(20, 40 * bricks)


def write_level(n, stars):
    codes, health, used = build(n)
    bricks = sum(1 for v in codes.values() if v in BRICK_CODES)
    s2, s3 = stars[n][:2] if n in stars else placeholder_stars(bricks)
    lines = ["MODE 1", "SIZE %d/%d" % (COLS, ROWS), "STARS %d/%d" % (s2, s3), "USEDGRID %d" % used,
             "USEBALLS %d" % (100 if n >= 51 else 50)]
    hl = []
    for r in range(ROWS):
        lines.append(" ".join(str(codes.get((r, c), 0)) for c in range(COLS)))
        hl.append(" ".join(str(health.get((r, c), 0) if codes.get((r, c), 0) in BRICK_CODES else 0)
                           for c in range(COLS)))
    with open(os.path.join(OUT_DIR, str(n)), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(OUT_DIR, "%d-%d" % (n, n)), "w") as f:
        f.write("\n".join(hl) + "\n")
    return {"rows": used, "bricks": bricks, "maxhp": max(health.values()),
            "tri": sum(1 for v in codes.values() if 6 <= v <= 9),
            "picks": sum(1 for v in codes.values() if v in PICKUP_CODES)}


def floor10(x):
    return int(x // 10 * 10)


def thresholds(n, bot):
    """STARS from the bot's scores: 3 stars at 90 % of the greedy bot's score, 2 stars at the naive
    bot's score, kept between 40 % and 70 % of the greedy one."""
    g, nv = int(bot["greedy_score"]), int(bot["naive_score"])
    s3 = max(20, floor10(0.9 * g))
    s2 = floor10(min(max(nv, 0.4 * g), 0.7 * g))
    s2 = max(10, min(s2, s3 - 10))
    return s2, s3


def run_bot(bot, n):
    out = subprocess.run([bot, "--levels", OUT_DIR, str(n)], capture_output=True, text=True, check=True).stdout
    line = [l for l in out.splitlines() if l.startswith("level=")][-1]
    return dict(p.split("=", 1) for p in line.split())


def save_stars(stars):
    with open(STARS_FILE, "w") as f:
        f.write("# STARS thresholds of every level, from the level bot (tools/make_levels.py --calibrate).\n")
        f.write("# level star2 star3 then what the bot found and what the board holds\n")
        for n in sorted(stars):
            s2, s3, extra = stars[n]
            f.write("%d %d %d %s\n" % (n, s2, s3, " ".join("%s=%s" % kv for kv in extra.items())))


def report(stars):
    print("| lvl | rows | bricks | max hp | tri | pick-ups | bot | volleys | bot score | naive score | STARS 2/3 |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for n in sorted(stars):
        s2, s3, x = stars[n]
        print("| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s | %d/%d |" % (
            n, x.get("rows"), x.get("bricks"), x.get("maxhp"), x.get("tri"), x.get("picks"),
            x.get("greedy_result"), x.get("greedy_volleys"), x.get("greedy_score"),
            "%s (%s)" % (x.get("naive_score"), x.get("naive_result")) if n <= 50 else x.get("naive_score") + " (median)",
            s2, s3))


def show(n):
    """Prints a board: health for bricks, triangles as <slope><health>, pick-ups as P<code>."""
    codes, health, used = build(n)
    slopes = {6: "\\", 7: "/", 8: "/", 9: "\\"}
    print("level %d" % n)
    for r in range(used):
        out = []
        for c in range(COLS):
            v = codes.get((r, c), 0)
            if v == 0:
                out.append(".")
            elif v == 1:
                out.append(str(health[(r, c)]))
            elif v in slopes:
                out.append(slopes[v] + str(health[(r, c)]))
            else:
                out.append("P%d" % v)
        print(" ".join("%4s" % x for x in out))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--calibrate", metavar="LEVEL_BOT")
    ap.add_argument("--report", action="store_true")
    ap.add_argument("-j", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--show", type=int, nargs="*", help="print these levels' boards")
    ap.add_argument("--only", type=int, nargs="*", help="calibrate just these levels")
    args = ap.parse_args()
    stars = read_stars()
    if args.report:
        report(stars)
        return
    if args.show:
        for n in args.show:
            show(n)
        return
    levels = list(range(1, 60))
    os.makedirs(OUT_DIR, exist_ok=True)
    info = {n: write_level(n, stars) for n in levels}
    if not args.calibrate:
        return
    todo = args.only or levels
    with concurrent.futures.ThreadPoolExecutor(args.j) as pool:
        results = dict(zip(todo, pool.map(lambda n: run_bot(args.calibrate, n), todo)))
    for n in todo:
        bot = results[n]
        s2, s3 = thresholds(n, bot)
        extra = dict(info[n])
        extra.update({k: bot[k] for k in ("greedy_result", "greedy_volleys", "greedy_score", "naive_result",
                                            "naive_volleys", "naive_score")})
        stars[n] = (s2, s3, extra)
        if bot["greedy_result"] != "clear":
            print("level %d: the bot did not clear it (%s)" % (n, bot["greedy_result"]), file=sys.stderr)
    save_stars(stars)
    for n in todo:
        write_level(n, stars)
    report({n: stars[n] for n in todo})


if __name__ == "__main__":
    main()
