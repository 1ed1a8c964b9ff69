#!/usr/bin/env python3
"""A Poklady bot: walks to the treasure worth most per step, carries it home, and repeats."""

import sys
from collections import deque

STEPS = {"L": (-1, 0), "P": (1, 0), "D": (0, 1), "N": (0, -1)}


def read_reply():
    """The next reply's lines, or None when poklady-match has closed the input."""
    header = sys.stdin.readline()
    if not header:
        return None
    return [sys.stdin.readline().rstrip("\r\n") for _ in range(int(header))]


def read_board(lines):
    walls, treasures, home = set(), {}, None
    for y, row in enumerate(lines[2:12]):
        for x in range(10):
            cell = row[2 * x:2 * x + 2]
            if cell == "XX":
                walls.add((x, y))
            elif cell == "++":
                home = (x, y)
            elif cell.strip().isdigit():
                treasures[(x, y)] = int(cell)
    x, y, carried = (int(token) for token in lines[12].split()[:3])
    return walls, treasures, home, (x - 1, y - 1), carried


def first_moves(start, walls):
    """For every cell within reach: its distance and the first move of a shortest walk."""
    reached = {start: (0, None)}
    queue = deque([start])
    while queue:
        cell = queue.popleft()
        distance, first = reached[cell]
        for letter, (dx, dy) in STEPS.items():
            x, y = cell[0] + dx, cell[1] + dy
            if 0 <= x < 10 and 0 <= y < 10 and (x, y) not in walls and (x, y) not in reached:
                reached[(x, y)] = (distance + 1, first or letter)
                queue.append((x, y))
    return reached


def choose(lines):
    walls, treasures, home, player, carried = read_board(lines)
    reached = first_moves(player, walls)
    targets = [t for t in treasures if t in reached and t != player]
    if carried == 0 and targets:
        target = max(targets, key=lambda t: treasures[t] / reached[t][0])
    elif home in reached and home != player:
        target = home
    else:
        return "L" if player[0] > 0 else "P"
    return reached[target][1]


def main():
    last = None
    while (lines := read_reply()) is not None:
        if lines and lines[0].startswith("Konec hry"):
            return
        if lines and not lines[0].startswith("Chyba"):
            last = lines
        print(choose(last), flush=True)


if __name__ == "__main__":
    main()
