"""Distances to the ligand, through a cell index."""

import math


class Neighbourhood:
    """Distances to a set of points (the ligand atoms), through 4 A cells."""
    CELL = 4.0

    def __init__(self, points):
        self.points = list(points)
        self.cells = {}
        for point in self.points:
            self.cells.setdefault(self.cell(point), []).append(point)

    def cell(self, point):
        return tuple(math.floor(v / self.CELL) for v in point)

    def nearest(self, point, reach):
        """Distance to the nearest point if it is within reach, else None."""
        span = math.ceil(reach / self.CELL)
        base = self.cell(point)
        best = None
        for dx in range(-span, span + 1):
            for dy in range(-span, span + 1):
                for dz in range(-span, span + 1):
                    for other in self.cells.get((base[0] + dx, base[1] + dy, base[2] + dz), ()):
                        distance = math.dist(point, other)
                        if distance <= reach and (best is None or distance < best):
                            best = distance
        return best

    def nearest_of(self, points, reach):
        found = [d for d in (self.nearest(p, reach) for p in points) if d is not None]
        return min(found) if found else None

    def distance(self, points):
        """Smallest distance between the points and the set, however far."""
        return min(math.dist(p, q) for p in points for q in self.points)
