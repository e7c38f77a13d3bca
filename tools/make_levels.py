#!/usr/bin/env python3
"""Level maker: writes the 59 level files of the game (map file "N" and health file "N-N" for
levels 1-50 of level mode and 51-59 of the hundred-balls mode).

    python3 tools/make_levels.py                  writes the 118 files into data/levels/
    python3 tools/make_levels.py --out DIR        writes them into DIR instead
    python3 tools/make_levels.py --unscaled       ignores tools/level_calibration.txt: every level
                                                  at scale 1 with the provisional marks
    python3 tools/make_levels.py --check          writes into a temporary folder and compares with
                                                  data/levels byte for byte (exit 1 and the list of
                                                  differing files when they differ)
    python3 tools/make_levels.py --report         a table of the boards: figure, class, symmetry,
                                                  bricks, total health, pick-ups, scale, marks
    python3 tools/make_levels.py --show N...      prints boards as text

Only the Python 3 standard library is used, and every random draw comes from a generator seeded
from the level number, so the output is the same on every run and machine.

Difficulty. The maker sets each board's figure and health field and a raw total health along a
ramp (total health is what decides a board most); the calibration (tools/calibrate.py) then finds
one health multiplier per level and the star marks from many played games, and writes them to
tools/level_calibration.txt:
    LEVEL SCALE STAR2 STAR3 key=value...        ("#" starts a comment; blank lines are skipped)
For every level listed there, each brick of health h becomes max(1, int(h * SCALE + 0.5)) and
the map's STARS line holds STAR2/STAR3. A level that is not listed (or every level, with
--unscaled or without the file) keeps scale 1 and gets the provisional marks of
provisional_stars() below.

Room. The board's top map row stands 20 rows above the bottom line and the board moves down one
row per volley, so a brick in map row r is lost after 20 - r volleys. Every board of level mode
stands on the last map row (row 11): 9 volleys of room whatever its height, so that a figure of
a few rows gives few volleys, and the empty map rows above it are air for the balls. USEDGRID
(read by the game and not used) is the number of map rows in use, counted from the top.

Cell codes: 1 brick, 2 chance, 3 extra ball, 4 coin star, 5 brick-score reducer, 6-9 triangle
bricks (right angle at bottom-left, bottom-right, top-left, top-right), 10 column destroyer,
11 row destroyer, 12 row-and-column destroyer, 13 double ball, 14 power ball.
"""
import argparse
import filecmp
import math
import os
import random
import sys
import tempfile

ROWS, COLS, MID = 12, 15, 7
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "data", "levels")
CALIBRATION_FILE = os.path.join(ROOT, "tools", "level_calibration.txt")
BRICK_CODES = (1, 6, 7, 8, 9)
PICKUP_CODES = (2, 3, 4, 5, 10, 11, 12, 13, 14)
BOTTOM_ROW = ROWS - 1
SEED = 20240611  # every level's generator starts from SEED + its number

# --------------------------------------------------------------------------------------------
# Figures: figure(R) is the set of (row, column) cells of a figure R rows high, row 0 its top.
# Each is used by one level only.


def cells(R, test):
    return {(r, c) for r in range(R) for c in range(COLS) if test(r, c)}


def f_pyramid(R):
    # apex at the top centre, widening downward
    return cells(R, lambda r, c: abs(c - MID) <= round(r * MID / max(1, R - 1)))


def f_checker(R):
    return cells(R, lambda r, c: (r + c) % 2 == 0)


def f_diamond(R):
    cr = (R - 1) / 2
    return cells(R, lambda r, c: abs(c - MID) / (MID + 0.5) + abs(r - cr) / (cr + 0.5) <= 1.0)


def f_stripes(R):
    # diagonal bands leaning right, with diagonal corridors between them
    return cells(R, lambda r, c: (c + r) % 4 != 3)


def f_twin_diamonds(R):
    cr = (R - 1) / 2
    def d(r, c, cx):
        return abs(c - cx) / 3.5 + abs(r - cr) / (cr + 0.5) <= 1.0
    return cells(R, lambda r, c: d(r, c, 3) or d(r, c, 11))


def f_crescent(R):
    # a moon facing right: a disc with a bite taken from its right side
    cr = (R - 1) / 2
    def t(r, c):
        a = ((c - 6) / 6.5) ** 2 + ((r - cr) / (cr + 0.6)) ** 2 <= 1.0
        b = ((c - 10) / 5.5) ** 2 + ((r - cr + 0.5) / (cr + 0.2)) ** 2 <= 1.0
        return a and not b
    return cells(R, t)


def f_blocks(R):
    # three-by-three blocks in a grid, one column of air between them
    return cells(R, lambda r, c: r % 4 != 3 and c % 4 != 3)


def f_zigzag(R):
    # a band folded like a saw blade, two rows thick, repeated every four rows
    def t(r, c):
        phase = abs((abs(c - MID) % 6) - 3)
        return (r - phase) % 4 in (0, 1) and r >= phase - 1
    return cells(R, t)


def f_hourglass(R):
    cr = (R - 1) / 2
    return cells(R, lambda r, c: abs(c - MID) <= 1 + round(abs(r - cr) * (MID - 1) / max(1.0, cr)))


def f_treads(R):
    # stair treads two rows thick, stepping down from the left wall to the right, air below each
    def t(r, c):
        k = c // 3
        top = round(k * (R - 2) / 4)
        return top <= r <= top + 1
    return cells(R, t)


def f_frames_nested(R):
    # nested rectangles, one cell of air between them
    return cells(R, lambda r, c: min(r, R - 1 - r, c, COLS - 1 - c) % 2 == 0)


def f_comet(R):
    # a round head low on the right, its tail thinning toward the top-left
    hx, hy, hr = 10.0, R - 3.0, 2.7
    def t(r, c):
        if math.hypot(c - hx, (r - hy) * 1.1) <= hr:
            return True
        # distance along and across the tail's axis, from the head toward (1, 0)
        ax, ay = 1 - hx, 0 - hy
        L = math.hypot(ax, ay)
        u = ((c - hx) * ax + (r - hy) * ay) / L
        v = abs((c - hx) * ay - (r - hy) * ax) / L
        return 0 <= u <= L and v <= hr * (1 - u / (L * 1.15))
    return cells(R, t)


def f_chevrons(R):
    # arrow heads pointing down, stacked
    return cells(R, lambda r, c: (r - abs(c - MID) // 2) % 3 == 0)


def f_spiral(R):
    # one arm winding out from the middle, the corridor beside it open to the air
    cr = (R - 1) / 2
    def t(r, c):
        x, y = (c - MID) / 7.5, (r - cr) / (cr + 0.5)
        rho, th = math.hypot(x, y), math.atan2(y, x)
        if rho > 1.05:
            return False
        return (rho * 2.6 - th / (2 * math.pi)) % 1.0 < 0.55
    return cells(R, t)


def f_castle(R):
    # battlements on top, a wall with a gate and windows below
    def t(r, c):
        if r == 0:
            return c % 3 != 1
        if r >= R - 3 and 6 <= c <= 8:
            return False
        if r % 3 == 2 and min(c, COLS - 1 - c) % 4 == 2:
            return False
        return True
    return cells(R, t)


def f_river(R):
    # a solid bank cut through by a winding river two rows deep
    def t(r, c):
        y = R / 2 - 0.5 + 1.8 * math.sin(c * 0.55 + 0.9)
        return abs(r - y) > 1.0
    return cells(R, t)


def f_honeycomb(R):
    return cells(R, lambda r, c: (c + 2 * ((r // 2) % 2)) % 4 != 3)


def f_lightning(R):
    # a cloud along the top right and a bolt striking down to the lower left
    def x_of(r):
        # the bolt's centre line: left, back right, then left again
        pts = [(1, 11.0), (R * 0.45, 5.5), (R * 0.55, 8.5), (R - 1, 2.0)]
        for (r0, x0), (r1, x1) in zip(pts, pts[1:]):
            if r <= r1:
                return x0 + (x1 - x0) * (r - r0) / max(1e-6, r1 - r0)
        return pts[-1][1]
    def t(r, c):
        if r <= 1:
            return 5 <= c <= 14 - (1 - r)
        return abs(c - x_of(r)) <= 1.6
    return cells(R, t)


def f_ring(R):
    cr = (R - 1) / 2
    def t(r, c):
        d = math.hypot((c - MID) / (MID + 0.5), (r - cr) / (cr + 0.5))
        return 0.55 <= d <= 1.0
    return cells(R, t)


def f_pillars(R):
    # pillars two cells wide under a capping row
    return cells(R, lambda r, c: r == 0 or c % 4 in (0, 3) and c not in (0, 14) or c in (0, 14) and r % 2 == 0)


def f_parallelogram(R):
    # a slab leaning right, two slots cut along its lean
    def t(r, c):
        u = c - (R - 1 - r) * 0.6
        if not (-0.5 <= u <= 9.5):
            return False
        return not (r % 4 == 1 and 2 <= u <= 7)
    return cells(R, t)


def f_triple_diamonds(R):
    top_h = R // 2 + 1
    low_h = R - R // 2
    def d(r, c, cx, cr, half_w, half_h):
        return abs(c - cx) / (half_w + 0.5) + abs(r - cr) / (half_h + 0.5) <= 1.0
    def t(r, c):
        if r < top_h and d(r, c, MID, (top_h - 1) / 2, 3, (top_h - 1) / 2):
            return True
        rr = r - R // 2
        return rr >= 0 and (d(rr, c, 3, (low_h - 1) / 2, 3, (low_h - 1) / 2) or
                            d(rr, c, 11, (low_h - 1) / 2, 3, (low_h - 1) / 2))
    return cells(R, t)


def f_waves(R):
    def t(r, c):
        y = 1.2 * math.sin(c * 2 * math.pi / 7.0)
        return (r - y) % 4 < 2
    return cells(R, t) | {(r, COLS - 1 - c) for r, c in cells(R, t)}


def f_hook(R):
    # a J: a bar across the top, a stem on the right curling round to the left at the bottom
    def t(r, c):
        if r <= 1 and 5 <= c <= 14:
            return True
        if 9 <= c <= 11 and r <= R - 3:
            return True
        if r >= R - 3 and 2 <= c <= 11 and math.hypot((c - 6.5) / 5.0, (r - (R - 4.5)) / 3.2) >= 0.55:
            return r >= R - 3
        return 2 <= c <= 4 and R - 6 <= r
    return cells(R, t)


def f_cross(R):
    # an X from corner to corner, two cells thick
    def t(r, c):
        u = r * (COLS - 1) / max(1, R - 1)
        return abs(c - u) <= 1.1 or abs((COLS - 1 - c) - u) <= 1.1
    return cells(R, t)


def f_overhang(R):
    # a cliff on the left wall whose face bulges out at the top and falls back at the foot
    def t(r, c):
        face = 5.0 + 5.5 * math.cos((r / max(1, R - 1)) * math.pi * 0.75)
        return c <= face or (r == R - 1 and c >= 12)
    return cells(R, t)


def f_islands(R):
    # three round islands of different sizes at different heights under a roof: balls aimed
    # between the islands get up under the roof and work there
    isl = [(3.0, R * 0.3, 2.6, R * 0.28), (10.5, R * 0.22, 3.2, R * 0.22), (8.0, R * 0.76, 2.8, R * 0.24)]
    return cells(R, lambda r, c: r == 0 or any(((c - x) / w) ** 2 + ((r - y) / h) ** 2 <= 1.0 for x, y, w, h in isl))


def f_ship(R):
    # a sailing ship heading left: a hull along the foot, a mast right of the middle, a big
    # sail before it and a small one behind; with the field strongest at the top, blind shots
    # wear the hull from below while aims past its ends get the balls up among the sails
    def t(r, c):
        up = R - 1 - r
        hull = r >= R - 3 and up <= c <= 13 - up // 2
        mast = c == 9 and r < R - 3
        sail = 1 <= r < R - 4 and 9 - (r - 1) * 7.0 / max(1, R - 6) <= c < 9
        small = 1 <= r <= R // 2 and 10 <= c <= 10 + (r - 1) * 3 // max(1, R // 2 - 1)
        return hull or mast or sail or small
    return cells(R, t)


def f_spikes(R):
    # a ceiling slab with teeth hanging down
    def t(r, c):
        if r < 2:
            return True
        tooth = c % 4
        depth = (R - 2) - abs(tooth - 1) * (R - 2) // 2
        return r - 2 < depth and tooth != 3
    return cells(R, t)


def f_cavern(R):
    # a solid mass with a hollow in the middle, one brick hanging in it
    cr = (R - 1) / 2
    def t(r, c):
        hollow = abs(c - MID) / 4.6 + abs(r - cr) / (cr * 0.75) < 1.0
        return not hollow or (r == round(cr) and c == MID)
    return cells(R, t)


def f_dunes(R):
    # banks of sand under a rolling surface, one seam of air following it
    def t(r, c):
        surface = R * 0.22 + 1.6 * math.sin(c * 0.7 + 0.3) + c * 0.12
        depth = r - surface
        return depth >= 0 and not (2.6 <= depth <= 3.4)
    return cells(R, t)


def f_frames_open(R):
    # three nested frames open at the bottom
    return cells(R, lambda r, c: min(r, c, COLS - 1 - c) % 3 == 0)


def f_anvil(R):
    # an anvil with its horn to the left: a face three rows thick across the board, a waist set
    # right of the middle, a foot no wider than the waist's step; the hollows beside the waist are
    # open all the way down, so nothing is enclosed and the balls meet the face from below until
    # they break through it
    def t(r, c):
        if r == 0:
            return c <= 11
        if r <= 2:
            return True
        if r <= R - 5:
            return 6 <= c <= 11 or (r == 3 and c in (5, 12))
        return 5 <= c <= 12
    return cells(R, t)


def f_arrow(R):
    # an arrow pointing up: a head on a shaft, two footings
    head = R // 2
    def t(r, c):
        if r < head:
            w = r * 7 / max(1, head - 1)
            return w - 2.2 <= abs(c - MID) <= w
        return abs(c - MID) <= 1
    return cells(R, t) | cells(R, lambda r, c: r >= R - 2 and (c <= 2 or c >= COLS - 3))


def f_layers(R):
    # thick slabs with thin gaps that do not line up
    return cells(R, lambda r, c: r % 4 != 3 or c % 5 == 2)


def f_keep(R):
    # a stronghold: a solid keep with a dead-end tunnel climbing from its lower left and a
    # chamber high on the right
    def t(r, c):
        if not 1 <= c <= 13:
            return c in (0, 14) and r >= R - 3
        tunnel = abs((c - 1) - (R - 1 - r) * 1.1) <= 0.6 and r >= R * 0.4
        chamber = 9 <= c <= 11 and 2 <= r <= 3
        return not (tunnel or chamber)
    return cells(R, t)


# Hundred-balls figures.


def f_bumpers(R):
    # two-by-two clusters in staggered rows, like pins on a board
    return cells(R, lambda r, c: r % 3 != 2 and (c + 2 * ((r // 3) % 2)) % 4 in (1, 2))


def f_roof(R):
    # a pyramid standing on a solid floor two rows high, open under the eaves
    return cells(R, lambda r, c: abs(c - MID) <= round(r * MID / max(1, R - 3)) or r >= R - 2)


def f_channels(R):
    # full rows cut by vertical channels
    return cells(R, lambda r, c: c not in (3, 11) and not (c == MID and r % 4 == 3))


def f_terraces(R):
    # steps coming down from both walls toward a well in the middle, a beam across the well
    def t(r, c):
        k = min(c, COLS - 1 - c)
        depth = max(2, R - (k // 2) * 3)
        return r < depth or (r == R // 2 and abs(c - MID) <= 1)
    return cells(R, t)


def f_arches(R):
    # a wall standing on three arches of different spans, the widest right of the middle
    arches = [(2.0, 1.4, 0.45), (8.5, 2.8, 0.55), (13.5, 0.8, 0.35)]  # centre, half span, rise (of R)
    def t(r, c):
        up = R - 1 - r  # rows above the foot of the wall
        for cx, w, rise in arches:
            dx = (c - cx) / (w + 0.5)
            if abs(dx) < 1 and up < rise * R * math.sqrt(1 - dx * dx):
                return False
        return True
    return cells(R, t)


def f_mesh(R):
    # a diamond mesh of crossing diagonals
    return cells(R, lambda r, c: (r + c) % 4 == 1 or (r - c) % 4 == 1)


def f_mountains(R):
    # a skyline of peaks of different heights rising from the floor
    peaks = [(1.5, 0.35), (5.5, 0.9), (9.0, 0.55), (12.5, 0.8)]
    def t(r, c):
        h = max(hh * R - abs(c - x) * 1.5 for x, hh in peaks)
        return R - 1 - r < h
    return cells(R, t)


def f_stalactites(R):
    # columns hanging from a ceiling, their lengths on a slow wave
    def t(r, c):
        if r == 0:
            return True
        length = 2 + (R - 3) * (0.5 + 0.5 * math.sin(c * 0.9 + 1.0))
        return c % 2 == 0 and r < length
    return cells(R, t)


def f_starburst(R):
    # rays from a hub in the middle
    cr = (R - 1) / 2
    def t(r, c):
        x, y = (c - MID), (r - cr) * 1.25
        if math.hypot(x, y) < 1.6:
            return True
        th = math.degrees(math.atan2(y, x)) % 30
        return th < 9 or th > 27
    return cells(R, t)


# Hollows reached by a slot: a thick figure with a small chamber inside and a channel one cell
# wide from the chamber down to the figure's foot. A ball that threads the channel rattles in the
# chamber and wears down its walls together, so a player who aims into the slot breaks a layer at
# a time in big volleys, while shots at the outside chip the figure a few bricks at a time.
# The vault's one door in its floor is its slot; the portcullis's narrow gaps between bars under a
# beam work alike. The mask's mouth has its slot and its eyes are closed; the lantern has two
# windows, each with its own slot; the chambers figure has closed rooms only: a ball that breaks
# into one stays in it a while.


def hollow_slot(r, c, cr, cc, ry, rx):
    """True for the cells of a round chamber centred at (cr, cc) and of its slot to the foot."""
    if ((r - cr) / ry) ** 2 + ((c - cc) / rx) ** 2 <= 1.0:
        return True
    return c == cc and r > cr


def f_keyhole(R):
    # a slab with a round hollow in its upper part and a slot from it down to the foot
    def t(r, c):
        if hollow_slot(r, c, R * 0.38, 6, R * 0.24, 2.6):
            return False
        return 1 <= c <= 13 or r <= 1
    return cells(R, t)


def f_padlock(R):
    # a shackle arched over a body, and the body's keyhole
    top = max(2, R // 3)
    def t(r, c):
        if r < top:
            d = ((c - MID) / 5.0) ** 2 + ((r - top) / (top + 0.2)) ** 2
            inner = ((c - MID) / 3.0) ** 2 + ((r - top) / (top - 0.8)) ** 2
            return d <= 1.0 and inner > 1.0
        if not (1 <= c <= 13):
            return False
        return not hollow_slot(r, c, top + (R - top) * 0.35, 8, (R - top) * 0.22, 2.2)
    return cells(R, t)


def f_shield(R):
    # a flat top, sides that curve to a point, a hollow off centre and its slot
    def t(r, c):
        y = r / max(1, R - 1)
        half = 7.2 if y < 0.45 else 7.2 * (1 - ((y - 0.45) / 0.62) ** 2) ** 0.5
        if abs(c - MID) > half:
            return False
        return not hollow_slot(r, c, R * 0.33, 9, R * 0.18, 2.4)
    return cells(R, t)


def f_tombstone(R):
    # a slab with a rounded top, a chamber high on the right and its slot down to the foot
    def t(r, c):
        if r < 4:
            if ((c - MID) / 6.8) ** 2 + ((r - 4) / 4.3) ** 2 > 1.0:
                return False
        elif not (1 <= c <= 13):
            return False
        return not hollow_slot(r, c, R * 0.42, 10, R * 0.13, 1.6)
    return cells(R, t)


def f_locket(R):
    # a heart with a hollow and a slot from the hollow to the point at its foot
    def t(r, c):
        if r == R - 1:
            return abs(c - MID) == 1
        y = 1.15 - 2.2 * r / max(1, R - 1)
        x = (c - MID) / 6.0
        inside = (x * x + y * y - 1) ** 3 - x * x * y ** 3 <= 0
        return inside and not hollow_slot(r, c, R * 0.42, MID, R * 0.2, 2.6)
    return cells(R, t)


def f_pipe(R):
    # a slab with a bent channel: in at the foot on the left, up, across, and up into a small
    # chamber on the right
    turn = R // 2 + 1
    def t(r, c):
        if r == 0 and c in (0, COLS - 1):
            return False
        chamber = 2 <= r <= 3 and 9 <= c <= 11
        up1 = c == 3 and r >= turn
        across = r == turn and 3 <= c <= 10
        up2 = c == 10 and 3 <= r <= turn
        return not (chamber or up1 or across or up2)
    return cells(R, t)


def f_vault(R):
    # a roof of two rows, thick side walls, a floor with one narrow door off centre, and a pillar
    # hanging from the roof into the hollow
    def t(r, c):
        if r <= 1 or c <= 1 or c >= COLS - 2:
            return True
        if r == R - 1:
            return c != 4
        return c == 8 and r <= R // 2
    return cells(R, t)


def f_portcullis(R):
    # a beam of two rows and bars of unequal length hanging from it, with a crossbar
    lens = {1: R, 4: R - 2, 7: R, 10: R - 3, 13: R - 1}
    def t(r, c):
        if r <= 1:
            return True
        if c in lens and r < lens[c]:
            return True
        return r == R // 2 + 1 and 4 <= c <= 7
    return cells(R, t)


def f_mask(R):
    # a face: two closed eyes at unequal heights, and a mouth reached by a slot from the chin
    def t(r, c):
        if ((c - MID) / 7.4) ** 2 + ((r - (R - 1) / 2) / (R / 2 + 0.4)) ** 2 > 1.0:
            return False
        eye_left = abs(c - 4) <= 1 and abs(r - R * 0.3) <= 0.8
        eye_right = abs(c - 10) <= 1 and abs(r - R * 0.42) <= 0.8
        mouth = 6 <= c <= 8 and R * 0.68 <= r <= R * 0.8 or (c == 7 and r > R * 0.68)
        return not (eye_left or eye_right or mouth)
    return cells(R, t)


def f_chambers(R):
    # a slab of three closed rooms of different widths side by side, a shelf across the middle
    # room and one brick standing alone in the right one
    def t(r, c):
        if r == 0 or r == R - 1 or c in (0, 4, 10, 14):
            return True
        if c == 12 and r == R // 2:
            return True
        return 5 <= c <= 9 and r == 2 and R > 6
    return cells(R, t)


def f_lantern(R):
    # a cap over a body with two windows, one high on the left and one low on the right, each
    # with its own slot down to the foot
    def t(r, c):
        if r == 0:
            return 4 <= c <= 10
        if r == 1:
            return 2 <= c <= 12
        if not (1 <= c <= 13):
            return False
        return not (hollow_slot(r, c, R * 0.35, 4, 1.0, 1.6) or hollow_slot(r, c, R * 0.6, 10, 1.0, 1.6))
    return cells(R, t)


FIGURES = {name[2:]: fn for name, fn in globals().items() if name.startswith("f_")}

# --------------------------------------------------------------------------------------------
# Health fields: smooth functions of position, field(r, c, R) -> any real; the maker rescales
# each to 0..1 over the board's bricks. A level names one as "kind:a:b" (parameters in order).


def _norm_x(c):
    return (c - MID) / MID


def _norm_y(r, R):
    return (r - (R - 1) / 2) / max(1.0, (R - 1) / 2)


def field_value(recipe, r, c, R):
    kind, *p = recipe.split(":")
    p = [float(v) for v in p]
    x, y = _norm_x(c), _norm_y(r, R)
    if kind == "flat":
        return 0.0
    if kind == "grad":  # a gradient rising toward the direction of angle p0 (degrees, y down)
        a = math.radians(p[0])
        return x * math.cos(a) + y * math.sin(a)
    if kind == "radial":  # strongest at (p0, p1), normalised coordinates
        return -math.hypot(x - p[0], y - p[1])
    if kind == "rim":  # weakest at (p0, p1), strongest far from it
        return math.hypot(x - p[0], y - p[1])
    if kind == "ridge":  # strongest along a line through (0, p1) at angle p0
        a = math.radians(p[0])
        return -abs(-(x) * math.sin(a) + (y - p[1]) * math.cos(a))
    if kind == "wave":  # waves along x (p0 crests across the board) and y (p1), phase p2
        return math.sin(math.pi * (p[0] * x + p[1] * y) + p[2])
    if kind == "saddle":
        return x * y
    if kind == "twin":  # two peaks at (p0, p1) and (p2, p3)
        return -min(math.hypot(x - p[0], y - p[1]), math.hypot(x - p[2], y - p[3]))
    if kind == "rings":  # ripples out from (p0, p1), p2 crests
        return math.cos(math.pi * p[2] * math.hypot(x - p[0], y - p[1]))
    raise ValueError("unknown health field " + recipe)


def field_weights(recipe, bricks, R):
    """0..1 for every brick cell."""
    raw = {rc: field_value(recipe, rc[0], rc[1], R) for rc in bricks}
    lo, hi = min(raw.values()), max(raw.values())
    if hi - lo < 1e-9:
        return {rc: 1.0 for rc in raw}
    return {rc: (v - lo) / (hi - lo) for rc, v in raw.items()}


# --------------------------------------------------------------------------------------------
# Triangles: a brick on an outer corner of the figure becomes the triangle that smooths it.


def triangulate(grid, share, rng):
    if share <= 0:
        return
    def empty(r, c):
        return not (0 <= r < ROWS and 0 <= c < COLS) or grid.get((r, c), 0) == 0
    def wall(c):
        return c < 0 or c >= COLS
    # one draw per mirrored pair of cells, so a mirror-symmetric figure stays symmetric
    pick = {(r, c): rng.random() < share for r in range(ROWS) for c in range(MID + 1)}
    changes = {}
    for (r, c) in sorted(grid):
        if grid[(r, c)] != 1 or not pick[(r, min(c, COLS - 1 - c))]:
            continue
        up, down = empty(r - 1, c), empty(r + 1, c)
        left, right = empty(r, c - 1) and not wall(c - 1), empty(r, c + 1) and not wall(c + 1)
        if left and right or up and down:
            continue
        if up and left:
            changes[(r, c)] = 7  # solid at the bottom-right, slope facing up-left
        elif up and right:
            changes[(r, c)] = 6
        elif down and left:
            changes[(r, c)] = 9  # solid at the top-right, slope facing down-left
        elif down and right:
            changes[(r, c)] = 8
    grid.update(changes)


# --------------------------------------------------------------------------------------------
# Pick-ups: "3x2 4 11" is two extra balls, a coin star and a row destroyer. Each kind has its
# place: extra balls and the chance low on the figure where the first volleys reach them, the
# double ball at the figure's lower edge, destroyers on the longest line of bricks, the power
# ball in the strongest part, the brick-score reducer high up behind bricks, coins anywhere in
# reach. A pick-up takes an empty cell beside bricks or the place of a brick; no two touch.


def parse_pickups(text):
    out = []
    for part in text.split():
        code, _, count = part.partition("x")
        out.append((int(code), int(count or 1)))
    return out


def place_pickups(grid, R, weights, pickups, rng):
    def is_brick(r, c):
        return grid.get((r, c), 0) in BRICK_CODES
    def near(r, c):
        return sum(1 for dr in (-1, 0, 1) for dc in (-1, 0, 1) if (dr or dc) and is_brick(r + dr, c + dc))
    def crowded(r, c):
        return any(grid.get((r + dr, c + dc), 0) in PICKUP_CODES for dr in (-1, 0, 1) for dc in (-1, 0, 1))
    def line(r, c, rows=True, cols=True):
        n = 0
        if rows:
            n += sum(1 for k in range(COLS) if is_brick(r, k))
        if cols:
            n += sum(1 for k in range(ROWS) if is_brick(k, c))
        return n
    for code, count in pickups:
        for _ in range(count):
            cand = []
            for r in range(R):
                for c in range(COLS):
                    v = grid.get((r, c), 0)
                    if v in PICKUP_CODES or crowded(r, c):
                        continue
                    n = near(r, c)
                    if n < 2 and not (v and n >= 1):
                        continue
                    low = r / max(1, R - 1)  # 0 at the figure's top, 1 at its foot
                    w = weights.get((r, c), 0.5)
                    if code in (3, 2):
                        s = 3 * low + 0.3 * n
                    elif code == 13:
                        s = 4 * low - 0.3 * n
                    elif code == 4:
                        s = 0.2 * n
                    elif code == 11:
                        s = 0.4 * line(r, c, cols=False)
                    elif code == 10:
                        s = 0.6 * line(r, c, rows=False)
                    elif code == 12:
                        s = 0.3 * line(r, c)
                    elif code == 14:
                        s = 3 * w + 0.4 * n
                    elif code == 5:
                        s = 3 * (1 - low) + 0.3 * n
                    else:
                        s = 0
                    # spread out: a row or column that holds pick-ups already is less welcome
                    s -= 1.2 * sum(1 for k in range(COLS) if grid.get((r, k), 0) in PICKUP_CODES)
                    s -= 0.8 * sum(1 for k in range(ROWS) if grid.get((k, c), 0) in PICKUP_CODES)
                    cand.append((s + 1.5 * rng.random(), r, c))
            if not cand:
                continue
            _, r, c = max(cand)
            grid[(r, c)] = code


# --------------------------------------------------------------------------------------------
# The levels. Level mode, 4-50: figure, its height in rows, health field, share of the
# figure's outer corners turned into triangles, pick-ups. Figures are "closed" (balls work from
# below) or "open" (channels, corridors and caverns that let balls get above or inside the
# bricks and clear much in one volley); open boards get OPEN_FACTOR more health.
#
# Stars and the health field. A volley that breaks n bricks scores 5n(n+1), so a clear's score is
# how the bricks' deaths bunch into volleys. Where the bricks are about equally strong they wear
# down together and most of them fall in one volley, whichever player fires it: the score is luck.
# On most boards the field therefore grows stronger toward the top of the figure ("grad:270") or
# away from the launcher ("rim:0:3"): blind shots peel the weak front a few bricks at a time, while
# a player whose aims get the balls up behind the front breaks a deeper layer in every volley and
# needs fewer, bigger volleys. SPREAD widens a field's range for the boards whose layers are too
# alike at the ramp's spread (every spread here was measured with the level bot's two players).
#
# The power ball makes every hit break its brick for the rest of the volley that takes it, so that
# volley clears most of the board and its score dwarfs the rest of the game's, whoever fired it and
# whenever the ball happened to reach the pick-up. The boards of the hollows (5, 7, 18, 26, 34,
# 37, 39, 42, 43, 44, 45), the anvil (47) and the layers (49) carry none: their scores come from
# aim. Where taking it off parted the two players no further (23, 28, 31, 41) or less (36, 50), it
# stays.

LEVELS = {
    4: ("pyramid", 4, "grad:270", 0.0, "3 4"),
    5: ("vault", 4, "grad:270", 0.0, "3 4 2"),
    6: ("checker", 4, "grad:270", 0.0, "3 4"),
    7: ("mask", 5, "grad:270", 0.0, "3 4 11"),
    8: ("diamond", 5, "grad:270", 0.5, "3 4 11"),
    9: ("stripes", 5, "rim:0:3", 0.0, "3x2 4 10"),
    10: ("twin_diamonds", 5, "rim:0:3", 0.8, "3x2 4 2"),
    11: ("crescent", 6, "grad:270", 0.6, "3x2 4 5"),
    12: ("blocks", 5, "grad:270", 0.0, "3x2 4 11 10"),
    13: ("zigzag", 6, "grad:270", 0.3, "3x2 4 12"),
    14: ("hourglass", 6, "ridge:0:0", 0.8, "3x2 4 11"),
    15: ("treads", 6, "grad:200", 0.0, "3x2 4 13"),
    16: ("frames_nested", 6, "grad:270", 0.0, "3x2 4 10 2"),
    17: ("comet", 7, "radial:0.43:0.6", 0.7, "3x2 4 11 13"),
    18: ("portcullis", 8, "grad:270", 0.0, "3x2 4 4"),
    19: ("chevrons", 7, "wave:0:1.5:0.5", 0.4, "3x3 4 12 5"),
    20: ("spiral", 7, "grad:270", 0.0, "3x2 4 2 10"),
    21: ("castle", 7, "grad:270", 0.0, "3x3 4 11x2"),
    22: ("river", 7, "grad:160", 0.0, "3x3 4 13 10"),
    23: ("honeycomb", 7, "rim:0:3", 0.3, "3x3 4 14 12"),
    24: ("lightning", 8, "rim:0:3", 0.6, "3x3 4 11 2"),
    25: ("ring", 8, "grad:270", 0.8, "3x3 4 10x2"),
    26: ("locket", 8, "grad:270", 0.0, "3x3 4 12 13"),
    27: ("pillars", 8, "grad:270", 0.0, "3x3 4 11 5"),
    28: ("parallelogram", 8, "grad:330", 0.6, "3x3 4 10 14"),
    29: ("triple_diamonds", 8, "grad:270", 1.0, "3x3 4 12 2"),
    30: ("waves", 8, "wave:0:1:1.5", 0.3, "3x4 4 11x2 13"),
    31: ("hook", 9, "rim:0:3", 0.0, "3x3 4 10 14 2"),
    32: ("cross", 9, "rim:0:3", 0.4, "3x4 4 12 13"),
    33: ("overhang", 9, "grad:270", 0.6, "3x4 4 11 5"),
    34: ("tombstone", 9, "grad:270", 0.0, "3x4 4 4 12"),
    35: ("islands", 9, "grad:270", 0.8, "3x4 4 13 10 2"),
    36: ("ship", 9, "grad:270", 0.5, "3x4 4 11x2 14"),
    37: ("chambers", 10, "grad:270", 0.0, "3x4 4 12 13"),
    38: ("spikes", 9, "grad:270", 0.7, "3x4 4 10x2 5"),
    39: ("shield", 10, "grad:270", 0.0, "3x4 4 11 4 2"),
    40: ("cavern", 10, "ridge:90:0", 0.6, "3x5 4 12x2 13"),
    41: ("dunes", 10, "grad:270", 0.4, "3x4 4 11 10 14"),
    42: ("lantern", 10, "grad:270", 0.0, "3x5 4 12 13 2"),
    43: ("pipe", 10, "grad:270", 0.0, "3x5 4 11 4 5"),
    44: ("keyhole", 11, "grad:270", 0.0, "3x5 4 10x2 13"),
    45: ("padlock", 11, "grad:270", 0.0, "3x5 4 12 11 4"),
    46: ("frames_open", 11, "grad:270", 0.0, "3x5 4 11x2 13 2"),
    47: ("anvil", 11, "grad:270", 0.6, "3x6 4 12 4 5"),
    48: ("arrow", 11, "grad:270", 0.8, "3x6 4 10 13 12"),
    49: ("layers", 11, "wave:1.2:0.6:0", 0.2, "3x6 4 11x2 4 2"),
    50: ("keep", 12, "grad:270", 0.4, "3x6 4 12x2 14 13 5"),
}

SPREAD = {6: 2.5, 10: 4.0, 11: 4.0, 12: 4.0, 23: 2.5, 24: 4.0, 29: 2.5, 31: 2.5, 33: 2.5, 35: 2.5, 36: 2.5, 40: 2.5,
          41: 4.0, 46: 2.5, 48: 4.0, 50: 4.0}

# Caps: a full row of bricks laid across a figure. "roof" lays it over the figure's top row,
# "roof2" over its top two rows, "shelf" across its middle row. Where balls can get up beside or
# through a figure and rattle above it, one lucky volley clears it for a player of any skill and
# the score is luck; under a cap they work in the hollows below it, which the player finds by aim,
# and the score builds over more volleys. A level keeps its figure's name with the cap's after a
# "+". Every cap here was measured with the level bot's two players, as SPREAD was, and kept only
# where runs of seeds that had not chosen it showed the gain too: a variant picked as the best of
# several on one sample looks better on that sample than it is.
CAPS = {12: "roof", 17: "roof", 24: "roof", 25: "roof2", 33: "roof2", 46: "roof2", 48: "roof2", 50: "shelf"}


def capped(shape, cap, R):
    rows = {"roof": (0,), "roof2": (0, 1), "shelf": (R // 2,)}[cap]
    return shape | {(r, c) for r in rows for c in range(COLS)}


OPEN = {"checker", "stripes", "blocks", "zigzag", "treads", "chevrons", "spiral", "river", "pillars",
        "cross", "islands", "cavern", "frames_open"}
OPEN_FACTOR = 1.6


def ramp_total(n):
    """The raw total health of level n's bricks (closed figure). A straight ramp, so neighbours
    differ by a few percent late on; the calibration scales it to the clear rate wanted."""
    return 50 + 55 * (n - 1)


def ramp_spread(n):
    """How much stronger the strongest brick of a field is than the weakest, minus one."""
    return 1.0 + 2.0 * (n - 4) / 46.0


# Hundred-balls mode, 51-59: one volley of a hundred balls. Health stays in 1-32, the range the
# mode colours: lowest and highest health of the field.
HUNDRED = {
    51: ("bumpers", 11, "grad:270", 3, 18, "12 11x2 13"),
    52: ("roof", 11, "radial:0:-0.8", 2, 20, "10x2 11 14"),
    53: ("channels", 11, "grad:90", 3, 16, "11x3 12 13"),
    54: ("terraces", 11, "rim:0:1", 2, 22, "12x2 10 13 2"),
    55: ("arches", 11, "grad:270", 2, 18, "12 11 10 14"),
    56: ("mesh", 11, "wave:2:1:0", 2, 18, "11x2 10x2 13"),
    57: ("mountains", 11, "grad:270", 3, 24, "12 13x2 11"),
    58: ("stalactites", 11, "grad:90", 2, 20, "10x3 12 14"),
    59: ("starburst", 11, "rings:0:0:2", 3, 22, "12x2 11 10 13"),
}

# The first three levels, drawn by hand: cell codes and health, row by row ("." is empty).
HAND_DRAWN = {
    1: ("first steps", """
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
    2: ("tent", """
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
    3: ("butterfly", """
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


class Board:
    """One level: cell codes and health over (row, column) of the map, and what it is."""

    def __init__(self, n, codes, health, figure, kind, shape):
        self.n, self.codes, self.health, self.figure, self.kind = n, codes, health, figure, kind
        self.shape = shape  # the figure's cells before pick-ups took some of them

    def bricks(self):
        return sorted(rc for rc, v in self.codes.items() if v in BRICK_CODES)

    def used_rows(self):
        return max(r for (r, c), v in self.codes.items() if v) + 1

    def symmetric(self):
        # the figure itself, pick-ups aside: is every cell mirrored by a cell?
        return all((r, COLS - 1 - c) in self.shape for r, c in self.shape)

    def total_health(self):
        return sum(self.health[rc] for rc in self.bricks())

    def pickups(self):
        return sorted(v for v in self.codes.values() if v in PICKUP_CODES)


def shift_down(grid, R):
    """Moves rows 0..R-1 of a figure so that its last row stands on the map's last row."""
    off = BOTTOM_ROW - (R - 1)
    return {(r + off, c): v for (r, c), v in grid.items()}


def build(n):
    """The unscaled board of level n."""
    rng = random.Random(SEED + n)
    if n in HAND_DRAWN:
        name, codes_text, health_text = HAND_DRAWN[n]
        codes, health = read_drawing(codes_text), read_drawing(health_text)
        R = max(r for (r, c), v in codes.items() if v) + 1
        codes, health = shift_down(codes, R), shift_down(health, R)
        health = {rc: h for rc, h in health.items() if codes.get(rc, 0) in BRICK_CODES}
        return Board(n, codes, health, name, "drawn", {rc for rc, v in codes.items() if v})
    if n in LEVELS:
        figure, R, field, tri, pickups = LEVELS[n]
    else:
        figure, R, field, lo, hi, pickups = HUNDRED[n]
        tri = 0.0
    shape = FIGURES[figure](R)
    name = figure
    if n in CAPS:
        shape = capped(shape, CAPS[n], R)
        name = figure + "+" + CAPS[n]
    grid = {rc: 1 for rc in sorted(shape)}
    triangulate(grid, tri, rng)
    weights = field_weights(field, [rc for rc in grid], R)
    place_pickups(grid, R, weights, parse_pickups(pickups), rng)
    bricks = sorted(rc for rc, v in grid.items() if v in BRICK_CODES)
    if n in LEVELS:
        kind = "open" if figure in OPEN else "closed"
        total = ramp_total(n) * (OPEN_FACTOR if kind == "open" else 1.0)
        spread = ramp_spread(n) * SPREAD.get(n, 1.0)
        w = {rc: 1.0 + spread * weights[rc] for rc in bricks}
        unit = total / sum(w.values())
        health = {rc: max(1, int(w[rc] * unit + 0.5)) for rc in bricks}
    else:
        kind = "hundred"
        health = {rc: lo + int(weights[rc] * (hi - lo) + 0.5) for rc in bricks}
    return Board(n, shift_down(grid, R), shift_down(health, R), name, kind, set(shift_down({rc: 1 for rc in shape}, R)))


# --------------------------------------------------------------------------------------------
# Calibration and marks.


def read_calibration(path):
    """{level: (scale, star2, star3)} from the calibration file; {} when there is none."""
    out = {}
    if not os.path.exists(path):
        return out
    with open(path) as f:
        for no, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            try:
                level, scale, s2, s3 = int(parts[0]), float(parts[1]), int(parts[2]), int(parts[3])
            except (IndexError, ValueError):
                sys.exit("%s:%d: expected LEVEL SCALE STAR2 STAR3 [key=value...]" % (path, no))
            if not (scale > 0 and 0 < s2 < s3):
                sys.exit("%s:%d: needs SCALE > 0 and 0 < STAR2 < STAR3" % (path, no))
            out[level] = (scale, s2, s3)
    return out


def scaled(h, scale):
    return max(1, int(h * scale + 0.5))


def round10(x):
    return max(10, int(x / 10 + 0.5) * 10)


def provisional_stars(board):
    """Marks for a level the calibration has not played: the score of clearing the board in even
    volleys (a volley that breaks k bricks pays 5k(k+1)): 2 stars for six volleys, 3 for three,
    in level mode; in hundred-balls mode 2 stars for a quarter of the bricks in the one volley
    and 3 for half of them."""
    b = len(board.bricks())
    def even(volleys):
        k = b / volleys
        return volleys * 5 * k * (k + 1)
    if board.n >= 51:
        s2, s3 = 5 * (b / 4) * (b / 4 + 1), 5 * (b / 2) * (b / 2 + 1)
    else:
        s2, s3 = even(6), even(3)
    s2, s3 = round10(s2), round10(s3)
    return s2, max(s3, s2 + 10)


def level_texts(board, calibration):
    """The map file and the health file of one board."""
    scale, marks = 1.0, None
    if board.n in calibration:
        scale, s2, s3 = calibration[board.n]
        marks = (s2, s3)
    s2, s3 = marks or provisional_stars(board)
    health = {rc: scaled(h, scale) for rc, h in board.health.items()}
    lines = ["MODE 1", "SIZE %d/%d" % (COLS, ROWS), "STARS %d/%d" % (s2, s3), "USEDGRID %d" % board.used_rows(),
             "USEBALLS %d" % (100 if board.n >= 51 else 50)]
    hl = []
    for r in range(ROWS):
        lines.append(" ".join(str(board.codes.get((r, c), 0)) for c in range(COLS)))
        hl.append(" ".join(str(health[(r, c)] if board.codes.get((r, c), 0) in BRICK_CODES else 0)
                           for c in range(COLS)))
    return "\n".join(lines) + "\n", "\n".join(hl) + "\n", scale, (s2, s3)


LEVEL_NUMBERS = list(range(1, 60))


def file_names(n):
    return [str(n), "%d-%d" % (n, n)]


def write_all(out_dir, calibration):
    os.makedirs(out_dir, exist_ok=True)
    for n in LEVEL_NUMBERS:
        map_text, health_text, _, _ = level_texts(build(n), calibration)
        for name, text in zip(file_names(n), (map_text, health_text)):
            with open(os.path.join(out_dir, name), "w", newline="\n") as f:
                f.write(text)


def check(calibration):
    with tempfile.TemporaryDirectory() as tmp:
        write_all(tmp, calibration)
        differ = []
        for n in LEVEL_NUMBERS:
            for name in file_names(n):
                shipped = os.path.join(OUT_DIR, name)
                if not os.path.isfile(shipped) or not filecmp.cmp(os.path.join(tmp, name), shipped, shallow=False):
                    differ.append(name)
    if differ:
        print("data/levels differs from what tools/make_levels.py writes: " + " ".join(differ))
        print("rerun python3 tools/make_levels.py and commit the files")
        return 1
    print("data/levels: all %d files as the maker writes them" % (2 * len(LEVEL_NUMBERS)))
    return 0


NAMES = {2: "chance", 3: "ball", 4: "coin", 5: "reducer", 10: "col", 11: "row", 12: "row+col", 13: "double",
         14: "power"}


def report(calibration):
    print("| level | figure | class | symmetric | rows | bricks | triangles | total health | scale | STARS | pick-ups |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for n in LEVEL_NUMBERS:
        b = build(n)
        _, health_text, scale, (s2, s3) = level_texts(b, calibration)
        total = sum(int(v) for v in health_text.split())
        picks = {}
        for v in b.pickups():
            picks[NAMES[v]] = picks.get(NAMES[v], 0) + 1
        tri = sum(1 for v in b.codes.values() if 6 <= v <= 9)
        top = min(r for (r, c), v in b.codes.items() if v)
        print("| %d | %s | %s | %s | %d | %d | %d | %d | %g | %d/%d | %s |" % (
            n, b.figure, b.kind, "yes" if b.symmetric() else "no", ROWS - top, len(b.bricks()), tri, total, scale,
            s2, s3, " ".join("%s%s" % (k, "x%d" % v if v > 1 else "") for k, v in picks.items())))


def show(n, calibration):
    """Prints a board: health for bricks, triangles as <slope><health>, pick-ups by name."""
    b = build(n)
    scale = calibration.get(n, (1.0,))[0]
    slopes = {6: "\\", 7: "/", 8: "/", 9: "\\"}
    print("level %d: %s (%s)" % (n, b.figure, b.kind))
    for r in range(ROWS):
        out = []
        for c in range(COLS):
            v = b.codes.get((r, c), 0)
            if v == 0:
                out.append(".")
            elif v in BRICK_CODES:
                out.append(slopes.get(v, "") + str(scaled(b.health[(r, c)], scale)))
            else:
                out.append(NAMES[v][:4])
        print(" ".join("%4s" % x for x in out))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", metavar="DIR", help="write the files here instead of data/levels")
    ap.add_argument("--unscaled", action="store_true", help="ignore tools/level_calibration.txt")
    ap.add_argument("--check", action="store_true", help="compare what the maker writes with data/levels")
    ap.add_argument("--report", action="store_true", help="print a table of the boards")
    ap.add_argument("--show", type=int, nargs="+", metavar="N", help="print these levels' boards")
    args = ap.parse_args()
    calibration = {} if args.unscaled else read_calibration(CALIBRATION_FILE)
    if args.check:
        return check(calibration)
    if args.report:
        report(calibration)
        return 0
    if args.show:
        for n in args.show:
            show(n, calibration)
        return 0
    write_all(args.out or OUT_DIR, calibration)
    return 0


if __name__ == "__main__":
    sys.exit(main())
