#!/usr/bin/env python3
"""Writes engine/CurveTables.cpp: the nine constant curve tables of the models.

Each table is fixed at a few anchor entries (the values its models are voiced
on: ends, telling rows, extremes, plateau edges). The entries in between are
drawn by monotone piecewise-cubic Hermite interpolation (Fritsch-Carlson slopes
with a harmonic mean), so a curve never overshoots its anchors: it rises or
falls between them exactly as they do, turns only at anchors, and joins a
plateau with zero slope. Every entry is rounded to single precision, anchors
keep their exact single-precision values, and every entry is printed with the
fewest digits that read back as the same float.

Run from anywhere: python3 tools/curvegen/curvegen.py [output path]
The script checks every table against its constraints before it writes.
"""

import math
import struct
import sys
from pathlib import Path


def f32(v):
    """Rounds a double to the nearest single-precision value."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def f32_next(v, toward):
    """The next single-precision value after v in the direction of `toward`."""
    bits = struct.unpack("<i", struct.pack("<f", v))[0]
    if v == 0:
        return math.copysign(struct.unpack("<f", struct.pack("<i", 1))[0], toward)
    bits += 1 if (toward > v) == (v > 0) else -1
    return struct.unpack("<f", struct.pack("<i", bits))[0]


def f32_literal(v):
    """The shortest decimal that reads back as exactly this float, as a C++ literal."""
    for digits in range(1, 10):
        text = "%.*g" % (digits, v)
        if f32(float(text)) == v:
            break
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


# ---------------------------------------------------------------------------
# Anchors

SHORT_ROWS = [0, 1, 2, 5, 10, 20, 40, 60, 80, 100, 120, 142, 143, 160, 180, 198, 199]

SHORT_TABLES = {
    # name: (values at SHORT_ROWS, direction +1 rising / -1 falling)
    "coreCurve": ([0, 9.601744e-05, 0.00019410203, 0.00048349128, 0.00096638984, 0.0019225196,
                   0.0038042737, 0.005645815, 0.0074476996, 0.009210486, 0.010934728, 0.012787534,
                   0.012870629, 0.01426978, 0.01588168, 0.01730128, 0.017379280179739], +1),
    "asymCurvePos": ([0, -0.0010161543, -0.0020325293, -0.005082974, -0.010171425, -0.02036455,
                      -0.040814202, -0.06134528, -0.08195366, -0.10263471, -0.12338321, -0.14627741,
                      -0.14731969, -0.16505823, -0.18597059, -0.20482525, -0.2058735191822052], -1),
    "asymCurveNeg": ([0, 0.001015818, 0.0020311838, 0.0050745676, 0.01013782, 0.020230316,
                      0.0402789, 0.060145114, 0.07982859, 0.099329226, 0.11864713, 0.13968612,
                      0.1406372, 0.15673606, 0.17550808, 0.19224831, 0.19317404925823212], +1),
    "ratioCurveA": ([0, 0.0051002656, 0.010382984, 0.025780076, 0.05141974, 0.10166098, 0.19893329,
                     0.29230797, 0.3820709, 0.46835732, 0.5511846, 0.6381969, 0.6420462, 0.70603347,
                     0.77760154, 0.8307751, 0.8333206176757812], +1),
    "ratioCurveB": ([0, 0.0036526474, 0.00844937, 0.021087581, 0.042703312, 0.085721135, 0.17165723,
                     0.25741926, 0.34301126, 0.42843375, 0.5136869, 0.60727, 0.6115189, 0.6836859,
                     0.76843226, 0.8445598, 0.8487851023674011], +1),
    "ratioCurveC": ([0, 0.022161618, 0.044248074, 0.109675795, 0.15605217, 0.15759958, 0.16078411,
                     0.16396354, 0.16698036, 0.16874956, 0.16941123, 0.17002447, 0.17005189,
                     0.17051566, 0.17105407, 0.17152713, 0.17155297100543976], +1),
}

TUBE_ROWS = [0, 512, 1024, 1536, 1792, 1920, 1984, 2016, 2032, 2047, 2048, 2049, 2064, 2080, 2112,
             2176, 2304, 2560, 3072, 3584, 4096]

TUBE_TABLES = {
    # name: (values at TUBE_ROWS, bottom plateau end or None, top plateau start or None,
    #        (minimum entry, value), (maximum entry, value))
    "analogTube1Curve": ([-0.881009, -0.8726033, -0.8929985, -0.9270718, -0.9454059, -0.6353706,
                          -0.35133952, -0.18229827, -0.092539206, -0.0058383634, 0, 0.005879981,
                          0.09476185, 0.19106747, 0.38574794, 0.7664044, 1.4122833, 2.2169557,
                          2.4616501, 2.4498603, 2.436486],
                         None, None, (1716, -0.9827736), (3310, 2.4871306)),
    "analogTube2Curve": ([-0.29020575, -0.29020575, -0.29020575, -0.28618717, -0.2941778, -0.3175346,
                          -0.2760228, -0.16738148, -0.08953187, -0.0058403984, 0, 0.005882923,
                          0.09615312, 0.19304319, 0.3699157, 0.62985384, 0.7992639, 0.8023789,
                          0.8005236, 0.8005236, 0.8005236],
                         1214, 2882, (1939, -0.3221851), (2462, 0.8153589)),
    "analogTube3Curve": ([-0.10053816, -0.10053816, -0.10053816, -0.10053816, -0.10031383,
                          -0.09927987, -0.10477096, -0.11001403, -0.0777288, -0.0058401604, 0,
                          0.0059201685, 0.09567219, 0.17333813, 0.2605816, 0.2736508, 0.2769391,
                          0.2773314, 0.2773314, 0.2773314, 0.2773314],
                         1760, 2336, (2011, -0.11161108), (2191, 0.2824704)),
}

TUBE_SIZE = 4097
SHORT_SIZE = 200


# ---------------------------------------------------------------------------
# Monotone cubic interpolation

def _sign(v):
    return (v > 0) - (v < 0)


def pchip_slopes(xs, ys):
    """Node slopes that keep the Hermite cubic monotone between every pair of nodes."""
    n = len(xs)
    h = [xs[k + 1] - xs[k] for k in range(n - 1)]
    delta = [(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    slopes = [0.0] * n
    for k in range(1, n - 1):
        if _sign(delta[k - 1]) * _sign(delta[k]) <= 0:
            continue  # a turn or a plateau edge: flat there
        w1 = 2 * h[k] + h[k - 1]
        w2 = h[k] + 2 * h[k - 1]
        slopes[k] = (w1 + w2) / (w1 / delta[k - 1] + w2 / delta[k])

    def end_slope(h0, h1, d0, d1):
        s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
        if _sign(s) != _sign(d0):
            return 0.0
        if _sign(d0) != _sign(d1) and abs(s) > abs(3 * d0):
            return 3 * d0
        return s

    if n > 2:
        slopes[0] = end_slope(h[0], h[1], delta[0], delta[1])
        slopes[-1] = end_slope(h[-1], h[-2], delta[-1], delta[-2])
    else:
        slopes[0] = slopes[-1] = delta[0]
    return slopes


def interpolate(size, anchors):
    """Single-precision entries 0..size-1 through the (entry, value) anchors."""
    xs = sorted(anchors)
    ys = [anchors[x] for x in xs]
    slopes = pchip_slopes(xs, ys)
    table = []
    for i in range(size):
        if i in anchors:
            table.append(anchors[i])
            continue
        k = max(j for j in range(len(xs) - 1) if xs[j] < i)
        x0, x1 = xs[k], xs[k + 1]
        hk = x1 - x0
        t = (i - x0) / hk
        h00 = (1 + 2 * t) * (1 - t) ** 2
        h10 = t * (1 - t) ** 2
        h01 = t * t * (3 - 2 * t)
        h11 = t * t * (t - 1)
        v = h00 * ys[k] + h10 * hk * slopes[k] + h01 * ys[k + 1] + h11 * hk * slopes[k + 1]
        table.append(f32(v))
    return table


# ---------------------------------------------------------------------------
# Tables and their checks

def settle(table, edge, step):
    """Keeps the curve moving right up to a flat stretch that ends at `edge`.

    A curve that joins a flat stretch with zero slope comes within rounding of
    it a few entries early; walking away from the stretch (by `step`), each
    entry that has not yet left the value of its neighbour moves one float
    further out, so the stretch ends exactly at `edge`.
    """
    flat = table[edge]
    i = edge + step
    outward = math.inf if table[i + step] > flat else -math.inf
    while 0 <= i < len(table) and not (abs(table[i] - flat) > abs(table[i - step] - flat)):
        table[i] = f32_next(table[i - step], outward)
        i += step


def build_short(values, direction):
    anchors = {i: f32(v) for i, v in zip(SHORT_ROWS, values)}
    table = interpolate(SHORT_SIZE, anchors)
    for i, v in anchors.items():
        assert table[i] == v
    for a, b in zip(table, table[1:]):
        assert (b - a) * direction > 0, "not strictly monotonic"
    assert all(v * direction >= 0 for v in table), "changes sign"
    return table


def build_tube(values, bottom_end, top_start, minimum, maximum):
    anchors = {i: f32(v) for i, v in zip(TUBE_ROWS, values)}
    last = TUBE_SIZE - 1
    # A plateau is pinned at both of its ends; interpolation keeps it flat between.
    if bottom_end is not None:
        anchors[bottom_end] = anchors[0]
    if top_start is not None:
        anchors[top_start] = anchors[last]
    anchors[minimum[0]] = f32(minimum[1])
    anchors[maximum[0]] = f32(maximum[1])
    table = interpolate(TUBE_SIZE, anchors)
    settle(table, bottom_end if bottom_end is not None else 0, +1)
    settle(table, top_start if top_start is not None else last, -1)

    for i, v in anchors.items():
        assert table[i] == v
    if bottom_end is not None:
        assert all(v == table[0] for v in table[: bottom_end + 1])
        assert table[bottom_end + 1] != table[0], "bottom plateau runs on"
    else:
        assert table[1] != table[0]
    if top_start is not None:
        assert all(v == table[last] for v in table[top_start:])
        assert table[top_start - 1] != table[last], "top plateau starts early"
    else:
        assert table[last - 1] != table[last]
    # The extremes are reached at their own entries and nowhere else.
    assert all(v > table[minimum[0]] for i, v in enumerate(table) if i != minimum[0])
    assert all(v < table[maximum[0]] for i, v in enumerate(table) if i != maximum[0])
    assert table[2048] == 0
    assert all(v < 0 for v in table[:2048]) and all(v > 0 for v in table[2049:])
    return table


def emit(name, size, table):
    assert all(f32(v) == v for v in table)
    lines = ["const std::array<float, %d> %s{{" % (size, name)]
    per_line = 8
    for start in range(0, size, per_line):
        chunk = ", ".join(f32_literal(v) for v in table[start : start + per_line])
        lines.append("    " + chunk + ",")
    lines.append("}};")
    return "\n".join(lines)


def main():
    root = Path(__file__).resolve().parents[2]
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else root / "engine" / "CurveTables.cpp"

    parts = [
        "// Written by tools/curvegen/curvegen.py: change the generator, not this file.",
        '#include "engine/CurveTables.h"',
        "",
        "namespace grelvane",
        "{",
        "// clang-format off",
    ]
    for name, (values, direction) in SHORT_TABLES.items():
        parts.append(emit(name, SHORT_SIZE, build_short(values, direction)))
        parts.append("")
    for name, spec in TUBE_TABLES.items():
        parts.append(emit(name, TUBE_SIZE, build_tube(*spec)))
        parts.append("")
    parts.append("// clang-format on")
    parts.append("} // namespace grelvane")
    out.write_text("\n".join(parts) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
