#!/usr/bin/env python3
"""Writes automata_cases.tsv beside this script: reference results for the automata arithmetic,
computed independently of the C++ code.

- Big integers: Python's own integers (sum, difference, product, truncating division, remainder,
  comparison, products and quotients by machine integers), operands up to thousands of digits.
- The recurrence solver: the number triangle built line by line modulo 12, from line 0 down and
  from imposed values up, with no closed form and no big integer.
- The suite generation: the same line-by-line triangle driven by the generation's settings.

One case per line, fields separated by tabs. Run it again after changing it and commit the
output; the tests read the committed file.
"""

import os
import random
import re
import sys

sys.set_int_max_str_digits(0)

rng = random.Random(20240611)
lines = []


def emit(*fields):
    lines.append("\t".join(str(f) for f in fields))


# --------------------------------------------------------------------------------------------
# Big integers

def trunc_divmod(x, y):
    q = abs(x) // abs(y)
    if (x < 0) != (y < 0):
        q = -q
    return q, x - q * y


def number(digits):
    if digits == 0:
        return 0
    return rng.randrange(10 ** (digits - 1), 10 ** digits)


def shaped(digits):
    """Random digits, or a shape that stresses carries, borrows and zero limbs."""
    kind = rng.randrange(6)
    if digits == 0:
        return 0
    if kind == 0:
        return 10 ** digits - 1                       # every limb at its maximum
    if kind == 1:
        return 10 ** (digits - 1)                     # a single 1 above zero limbs
    if kind == 2:
        return 10 ** (digits - 1) + rng.randrange(1000)
    return number(digits)


def signed(v):
    return -v if rng.random() < 0.5 else v


sizes = [0, 1, 5, 9, 10, 18, 19, 27, 50, 100, 193, 400]
for dx in sizes:
    for dy in sizes:
        for _ in range(2 if dx + dy < 400 else 1):
            x, y = signed(shaped(dx)), signed(shaped(dy))
            emit("add", x, y, x + y)
            emit("sub", x, y, x - y)
            emit("less", x, y, int(x < y))
            emit("mul", x, y, x * y)
            if y != 0:
                q, r = trunc_divmod(x, y)
                emit("divmod", x, y, q, r)

# Products across the Karatsuba threshold and several levels deep.
for dx, dy in [(192, 192), (193, 193), (200, 5), (1500, 1400), (3000, 3000), (3000, 17)]:
    x, y = signed(shaped(dx)), signed(shaped(dy))
    emit("mul", x, y, x * y)

# Divisions whose quotient digits reach the limb maximum and whose divisors have small or large
# top limbs (large or no normalisation).
for dy in [9, 10, 18, 19, 40, 100, 400]:
    for top in [1, 2, 499999999, 500000000, 999999999]:
        y = top * 10 ** (9 * ((dy - 1) // 9)) + number(min(dy, 9 * ((dy - 1) // 9)))
        for q in [10 ** 9 - 1, 10 ** 18 - 1, number(dy), 1]:
            for r in [0, y - 1, rng.randrange(y)]:
                x = signed(y * q + r)
                ys = signed(y)
                qq, rr = trunc_divmod(x, ys)
                emit("divmod", x, ys, qq, rr)

# Machine-integer products, quotients and remainders, the 32-bit extremes included.
factors = [0, 1, -1, 2, 12, -12, 999999999, 1000000000, 2 ** 31 - 1, -2 ** 31]
for digits in [0, 1, 9, 10, 30, 200]:
    for m in factors:
        x = signed(shaped(digits))
        emit("times", x, m, x * m)
        if m != 0:
            q, r = trunc_divmod(x, m)
            emit("divby", x, m, q)
            emit("rem", x, m, r)

# The 64-bit extremes of the constructor.
for v in [0, 1, -1, 10 ** 9, -(10 ** 9), 2 ** 63 - 1, -2 ** 63]:
    emit("int64", v)

# --------------------------------------------------------------------------------------------
# The number triangle, line by line, modulo 12

def line_below(line, op):
    if op == "SUB":
        return [(line[b + 1] - line[b]) % 12 for b in range(len(line) - 1)]
    return [(line[b] + line[b + 1]) % 12 for b in range(len(line) - 1)]


def line_above(below, col, val, op):
    """The line from which `below` is made, with `val` imposed at column `col`."""
    width = len(below)
    line = [0] * width
    line[col] = val % 12
    for b in range(col, width - 1):
        line[b + 1] = (below[b] - line[b]) % 12 if op == "ADD" else (below[b] + line[b]) % 12
    for b in range(col - 1, -1, -1):
        line[b] = (below[b] - line[b + 1]) % 12 if op == "ADD" else (line[b + 1] - below[b]) % 12
    return line


def triangle(suite, op, antecedents, width):
    """Lines -len(antecedents) .. 7 of the periodic triangle, as a dict from line to values."""
    lines_by_number = {0: [suite[b % len(suite)] % 12 for b in range(width)]}
    for k, (col, val) in enumerate(antecedents, start=1):
        lines_by_number[-k] = line_above(lines_by_number[-k + 1], col, val, op)
    for a in range(1, 8):
        lines_by_number[a] = line_below(lines_by_number[a - 1], op)
    return lines_by_number


for _ in range(150):
    suite = [rng.randrange(-30, 31) for _ in range(rng.randrange(1, 8))]
    op = rng.choice(["ADD", "SUB"])
    antecedents = [(rng.randrange(10), rng.randrange(-15, 16)) for _ in range(rng.randrange(5))]
    table = triangle(suite, op, antecedents, 60)
    ante_text = ";".join(f"{c}:{v}" for c, v in antecedents) or "-"
    for a in range(-len(antecedents), 8):
        emit("solver", op, ",".join(map(str, suite)), ante_text, a, ",".join(map(str, table[a][:20])))

# --------------------------------------------------------------------------------------------
# Suite generation

def parse(text):
    """Formatted int extraction: stop at the first token that is not a number or not 32-bit."""
    out = []
    for token in text.split():
        m = re.match(r"[+-]?\d+", token)
        if not m or not -2 ** 31 <= int(m.group(0)) < 2 ** 31:
            break
        out.append(int(m.group(0)))
        if m.end() != len(token):
            break
    return out


def generate(suite_text, op, kind, val, col, line, count):
    u = parse(suite_text)
    n = len(u)
    if n == 0:
        return "ERR"
    op = "SUB" if op == "SUB" else "ADD"
    finite = kind == "FINITE"
    if finite and line < -1:
        return "ERR"
    width = (n if finite else max(count, 0)) + abs(line) + max(col, 0) + n + 8
    L = [u[b % n] % 12 for b in range(width)]
    for i in range(-line):
        if finite:
            c = max(col, 0)
        else:
            c = col if 0 <= col <= n + i else n + i
        L = line_above(L, c, val, op)
    for _ in range(max(line, 0)):
        L = line_below(L, op)
    length = (n - line) if finite else count
    return ",".join(map(str, L[:max(length, 0)])) or "EMPTY"


def suite_text():
    kind = rng.randrange(8)
    values = [str(rng.randrange(-40, 41)) for _ in range(rng.randrange(1, 9))]
    if kind == 0:
        values.insert(rng.randrange(len(values) + 1), rng.choice(["3x", "x", "4,5", "99999999999", "+7", "1.5"]))
    if kind == 1:
        return "\t".join(values).replace("\t", rng.choice(["  ", "\n", " \t"]))
    return " ".join(values)


cases = [("1 3 8 2 5", "ADD", "FINITE", 2, 0, 1, 20),
         ("1 3 8 2 5", "ADD", "PERIODIC", 7, 10, -3, 12),
         ("1 3 8 2 5", "SUB", "PERIODIC", 2, 0, 64, 10),
         ("2 7 1 8 2 8 1 8 2 8 4 5", "ADD", "FINITE", 2, 0, 4, 20)]
for _ in range(250):
    kind = rng.choice(["FINITE", "PERIODIC", "periodic", ""])
    line = rng.choice([rng.randrange(-4, 8), rng.randrange(-40, 120)])
    if kind == "FINITE":
        line = max(line, -2)
    cases.append((suite_text(), rng.choice(["ADD", "SUB", "add", ""]), kind,
                  rng.randrange(-20, 40), rng.randrange(-3, 14), line, rng.randrange(-2, 40)))

for text, op, kind, val, col, line, count in cases:
    # The suite text goes last and may hold tabs and new lines: write those as escapes.
    assert "\\" not in text
    escaped = text.replace("\t", "\\t").replace("\n", "\\n")
    emit("generate", op, kind, val, col, line, count, generate(text, op, kind, val, col, line, count), escaped)

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "automata_cases.tsv")
with open(path, "w", encoding="utf-8") as out:
    out.write("\n".join(lines) + "\n")
