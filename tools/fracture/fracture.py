#!/usr/bin/env python3
"""Pre-cuts convex solids into convex fragments and writes them as mesh files.

A solid is convex: a box, or a box cut by extra half-spaces (a gable roof, an eight-sided
tank). It is split into the Voronoi cells of seeded random points inside it, each cell
clipped to the solid, so the fragments fill the solid exactly and every fragment is convex.
The same solid, count and seed always give the same fragments, to the byte.

Each fragment is written as a mesh file (the engine's format, see engine/render/MeshFile.h):
flat-shaded triangles, the corner points as the convex hull for its collider, and its
volume. Its points are relative to its centre of mass, which the file gives as "centre" in
the solid's frame, so a fragment's object is placed there and its body turns about it.

Python 3 standard library only. Run `fracture.py --help` for the command line; the shipped
props and buildings are made by build_content.py.
"""

import argparse
import json
import math
import os
import random

EPS = 1e-9
HULL_INSET = 0.015  # world units the collider's corners are drawn in towards the centre


# --- Vectors ---------------------------------------------------------------------------------

def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def normalised(a):
    n = length(a)
    return mul(a, 1.0 / n) if n > 0 else (0.0, 1.0, 0.0)


# --- Convex polyhedra --------------------------------------------------------------------------
# A polyhedron is a list of faces; a face is a list of points running counter-clockwise seen
# from outside (so cross(b - a, c - a) points out of the solid, right-handed).

def box(size, centre=(0.0, 0.0, 0.0)):
    """A box of `size` (x, y, z) centred on `centre`."""
    hx, hy, hz = size[0] / 2.0, size[1] / 2.0, size[2] / 2.0
    cx, cy, cz = centre

    def p(sx, sy, sz):
        return (cx + sx * hx, cy + sy * hy, cz + sz * hz)

    return [
        [p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1)],      # +x
        [p(-1, -1, -1), p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1)],  # -x
        [p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1)],      # +y
        [p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1)],  # -y
        [p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1)],      # +z
        [p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)],  # -z
    ]


def face_normal(face):
    n = (0.0, 0.0, 0.0)
    for i in range(1, len(face) - 1):
        n = add(n, cross(sub(face[i], face[0]), sub(face[i + 1], face[0])))
    return normalised(n)


def clip(poly, normal, offset):
    """The part of `poly` where dot(normal, x) <= offset (a convex polyhedron, or [])."""
    kept = []
    cap = []
    for face in poly:
        out = []
        count = len(face)
        for i in range(count):
            a = face[i]
            b = face[(i + 1) % count]
            da = dot(normal, a) - offset
            db = dot(normal, b) - offset
            if da <= EPS:
                out.append(a)
                if da >= -EPS:
                    cap.append(a)
            if (da < -EPS and db > EPS) or (da > EPS and db < -EPS):
                t = da / (da - db)
                point = add(a, mul(sub(b, a), t))
                out.append(point)
                cap.append(point)
        out = dedupe(out)
        if len(out) >= 3 and area(out) > 1e-12:
            kept.append(out)
    if len(kept) == len(poly) and not cap_is_face(cap):
        return kept
    cap = dedupe_set(cap)
    if len(cap) >= 3:
        ordered = order_around(cap, normal)
        if area(ordered) > 1e-12:
            # Drop faces lying in the cutting plane itself: the cap replaces them.
            kept = [f for f in kept if not in_plane(f, normal, offset)]
            kept.append(ordered)
    return kept if len(kept) >= 4 else []


def cap_is_face(cap):
    return len(dedupe_set(cap)) >= 3


def in_plane(face, normal, offset):
    return all(abs(dot(normal, p) - offset) <= 1e-7 for p in face) and dot(face_normal(face), normal) > 0.999


def dedupe(points):
    out = []
    for p in points:
        if not out or length(sub(p, out[-1])) > 1e-9:
            out.append(p)
    while len(out) > 1 and length(sub(out[0], out[-1])) <= 1e-9:
        out.pop()
    return out


def dedupe_set(points):
    out = []
    for p in points:
        if all(length(sub(p, q)) > 1e-9 for q in out):
            out.append(p)
    return out


def order_around(points, normal):
    centre = mul(sum_points(points), 1.0 / len(points))
    u = normalised(sub(points[0], centre))
    v = cross(normal, u)
    return sorted(points, key=lambda p: math.atan2(dot(sub(p, centre), v), dot(sub(p, centre), u)))


def sum_points(points):
    s = (0.0, 0.0, 0.0)
    for p in points:
        s = add(s, p)
    return s


def area(face):
    n = (0.0, 0.0, 0.0)
    for i in range(1, len(face) - 1):
        n = add(n, cross(sub(face[i], face[0]), sub(face[i + 1], face[0])))
    return length(n) / 2.0


def volume_and_centre(poly):
    """Volume and centre of mass of a convex polyhedron with outward faces."""
    total = 0.0
    moment = (0.0, 0.0, 0.0)
    for face in poly:
        a = face[0]
        for i in range(1, len(face) - 1):
            b, c = face[i], face[i + 1]
            v = dot(a, cross(b, c)) / 6.0
            total += v
            moment = add(moment, mul(add(add(a, b), c), v / 4.0))
    if total <= 0:
        return 0.0, (0.0, 0.0, 0.0)
    return total, mul(moment, 1.0 / total)


def vertices(poly):
    return dedupe_set([p for face in poly for p in face])


def inside(planes, point):
    return all(dot(n, point) <= d + EPS for n, d in planes)


# --- Solids --------------------------------------------------------------------------------------

class Solid:
    """A convex solid: a box cut by extra half-spaces, each (normal, offset) keeping dot <= offset."""

    def __init__(self, size, centre=(0.0, 0.0, 0.0), cuts=()):
        self.size = tuple(float(s) for s in size)
        self.centre = tuple(float(c) for c in centre)
        self.cuts = [(normalised(n), float(d) / length(n)) for n, d in cuts]
        poly = box(self.size, self.centre)
        for n, d in self.cuts:
            poly = clip(poly, n, d)
        self.poly = poly
        half = mul(self.size, 0.5)
        self.low = sub(self.centre, half)
        self.high = add(self.centre, half)
        self.planes = [((1, 0, 0), self.high[0]), ((-1, 0, 0), -self.low[0]), ((0, 1, 0), self.high[1]),
                       ((0, -1, 0), -self.low[1]), ((0, 0, 1), self.high[2]), ((0, 0, -1), -self.low[2])]
        self.planes += self.cuts

    def volume(self):
        return volume_and_centre(self.poly)[0]


def gable_roof(width, depth, height, base_y):
    """A roof over a `width` x `depth` storey: a prism with its ridge along z."""
    centre = (0.0, base_y + height / 2.0, 0.0)
    half = width / 2.0
    # The two slopes meet at the ridge (x = 0, y = base + height).
    cuts = [((height, half, 0.0), half * (base_y + height)),
            ((-height, half, 0.0), half * (base_y + height))]
    return Solid((width, height, depth), centre, cuts)


def eight_sided(radius, height, base_y):
    """An eight-sided upright prism (a tank) of inner radius `radius`."""
    side = 2.0 * radius
    cuts = []
    for k in range(8):
        angle = k * math.pi / 4.0
        cuts.append(((math.cos(angle), 0.0, math.sin(angle)), radius))
    return Solid((side, height, side), (0.0, base_y + height / 2.0, 0.0), cuts)


# --- Fracturing ------------------------------------------------------------------------------------

def seeds(solid, count, seed):
    """`count` points inside `solid`, drawn from `seed`."""
    rng = random.Random(seed)
    out = []
    tries = 0
    while len(out) < count:
        tries += 1
        if tries > 10000 * count:
            raise ValueError("could not place the seed points inside the solid")
        p = tuple(rng.uniform(solid.low[i], solid.high[i]) for i in range(3))
        if inside(solid.planes, p) and all(length(sub(p, q)) > 1e-4 for q in out):
            out.append(p)
    return out


def fracture(solid, count, seed):
    """The Voronoi cells of `count` seeded points, clipped to `solid`: a list of polyhedra."""
    if count < 1:
        raise ValueError("a solid is cut into at least one fragment")
    if count == 1:
        return [solid.poly]
    points = seeds(solid, count, seed)
    cells = []
    for i, si in enumerate(points):
        cell = solid.poly
        others = sorted((length(sub(sj, si)), j) for j, sj in enumerate(points) if j != i)
        for distance, j in others:
            reach = max(length(sub(v, si)) for v in vertices(cell))
            if distance / 2.0 > reach + 1e-9:
                break  # no farther point can cut this cell any more
            sj = points[j]
            n = sub(sj, si)
            cell = clip(cell, normalised(n), dot(normalised(n), mul(add(si, sj), 0.5)))
            if not cell:
                break
        if cell:
            cells.append(cell)
    return cells


# --- Mesh files ----------------------------------------------------------------------------------

def r(x):
    v = round(x, 5)
    return 0.0 if v == 0 else v


def mesh_file(name, poly, about, uv_scale=1.0, uv=None):
    """The engine's mesh file of `poly`, its points relative to `about`.

    Texture coordinates are the points projected along each face's main axis (times
    `uv_scale`), or the one coordinate `uv` for every vertex (a swatch of a palette).
    The engine's frame is left-handed: a triangle's front runs counter-clockwise, so the
    cross product of its edges points into the solid; the faces here are the other way
    round, so each triangle is written reversed."""
    positions, normals, uvs, triangles = [], [], [], []
    for face in poly:
        n = face_normal(face)
        axis = max(range(3), key=lambda k: abs(n[k]))
        u_axis, v_axis = [(1, 2), (0, 2), (0, 1)][axis]
        base = len(positions) // 3
        for p in face:
            q = sub(p, about)
            positions.extend(r(c) for c in q)
            normals.extend(r(c) for c in n)
            if uv is not None:
                uvs.extend((r(uv[0]), r(uv[1])))
            else:
                uvs.extend((r(p[u_axis] * uv_scale), r(p[v_axis] * uv_scale)))
        for i in range(1, len(face) - 1):
            triangles.extend((base, base + i + 1, base + i))
    # The collider's corners sit a hair inside the cut (HULL_INSET), so fragments cut from
    # one solid touch without overlapping and rest quietly once loose.
    hull = []
    for v in vertices(poly):
        q = sub(v, about)
        reach = length(q)
        scale = max(reach - HULL_INSET, 0.5 * reach) / reach if reach > 0 else 1.0
        hull.extend(r(c * scale) for c in q)
    volume, _ = volume_and_centre(poly)
    return {"mesh": name, "positions": positions, "normals": normals, "uvs": uvs, "triangles": triangles,
            "hull": hull, "volume": r(volume)}


def write_json(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def write_fragments(solid, count, seed, folder, prefix, uv=None):
    """Cuts `solid` and writes `<folder>/<prefix>_NN.json`; returns [(path, centre, volume)]."""
    out = []
    for index, cell in enumerate(fracture(solid, count, seed)):
        volume, centre = volume_and_centre(cell)
        name = "%s_%02d" % (prefix, index)
        path = os.path.join(folder, name + ".json")
        write_json(path, mesh_file(name, cell, centre, uv=uv))
        out.append((path, tuple(r(c) for c in centre), volume))
    return out


def main():
    parser = argparse.ArgumentParser(description="Cut a box (optionally with extra half-spaces) into convex fragments.")
    parser.add_argument("--size", type=float, nargs=3, required=True, metavar=("X", "Y", "Z"), help="box size, world units")
    parser.add_argument("--centre", type=float, nargs=3, default=(0, 0, 0), metavar=("X", "Y", "Z"))
    parser.add_argument("--cut", type=float, nargs=4, action="append", default=[], metavar=("NX", "NY", "NZ", "D"),
                        help="keep only where dot(n, x) <= d (repeatable)")
    parser.add_argument("--count", type=int, required=True, help="number of fragments")
    parser.add_argument("--seed", type=int, default=1, help="random seed (same seed, same fragments)")
    parser.add_argument("--out", required=True, help="folder for the mesh files")
    parser.add_argument("--prefix", default="piece", help="file name prefix")
    args = parser.parse_args()
    solid = Solid(args.size, args.centre, [((c[0], c[1], c[2]), c[3]) for c in args.cut])
    written = write_fragments(solid, args.count, args.seed, args.out, args.prefix)
    total = sum(v for _, _, v in written)
    print("%d fragments, volume %.5f of %.5f" % (len(written), total, solid.volume()))


if __name__ == "__main__":
    main()
