"""Tests of the rifle models' geometry helpers and of the player's hold:

    python3 -m unittest discover -s tests/tools/figures -p "test_*.py"
"""
import math
import os
import sys
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "figures"))

import make_figures  # noqa: E402
import rifle_models  # noqa: E402


def signed_volume(mesh, origin=(0.0, 0.0, 0.0)):
    """Volume enclosed by the mesh, positive when every front face looks out of the solid
    (front faces wind so that cross(b - a, c - a) points into the solid)."""
    p = mesh["positions"]
    t = mesh["triangles"]

    def v(i):
        return [p[3 * i + k] - origin[k] for k in range(3)]

    total = 0.0
    for i in range(0, len(t), 3):
        a, b, c = v(t[i]), v(t[i + 1]), v(t[i + 2])
        # det(a, c, b) / 6: the triangle turned so its cross product points outwards.
        cross = (c[1] * b[2] - c[2] * b[1], c[2] * b[0] - c[0] * b[2], c[0] * b[1] - c[1] * b[0])
        total += sum(a[k] * cross[k] for k in range(3)) / 6.0
    return total


def polygon_area(poly):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(poly, poly[1:] + poly[:1]))) / 2.0


class Triangulation(unittest.TestCase):
    def test_a_concave_outline_is_covered_exactly_once(self):
        # An L: 3 x 1 along the bottom, 1 x 2 standing on its left end; area 3 + 2 = 5.
        ell = [(0, 0), (3, 0), (3, 1), (1, 1), (1, 3), (0, 3)]
        tris = rifle_models.triangulate(ell)
        self.assertEqual(len(tris), len(ell) - 2)
        area = 0.0
        for a, b, c in tris:
            pa, pb, pc = ell[a], ell[b], ell[c]
            doubled = (pb[0] - pa[0]) * (pc[1] - pa[1]) - (pb[1] - pa[1]) * (pc[0] - pa[0])
            self.assertGreater(doubled, 0, "every triangle keeps the outline's turn")
            area += doubled / 2.0
        self.assertAlmostEqual(area, 5.0)

    def test_a_self_crossing_outline_is_refused(self):
        bow_tie = [(0, 0), (2, 2), (2, 0), (0, 2)]
        with self.assertRaises(ValueError):
            rifle_models.triangulate(bow_tie)


class Extrusion(unittest.TestCase):
    def test_a_square_gives_a_box_of_the_right_volume_facing_out_either_winding(self):
        square = [(0, 0), (0.5, 0), (0.5, 0.2), (0, 0.2)]
        for outline in (square, list(reversed(square))):
            mesh = rifle_models.extrude("box", outline, 0.05)
            # 0.5 long, 0.2 high, 0.1 across.
            self.assertAlmostEqual(signed_volume(mesh), 0.01, places=6)
            self.assertAlmostEqual(signed_volume(mesh, (3, -1, 2)), 0.01, places=6)
            self.assertEqual(len(mesh["triangles"]), 3 * (2 * 2 + 4 * 2))

    def test_normals_agree_with_the_winding(self):
        mesh = rifle_models.extrude("ell", [(0, 0), (3, 0), (3, 1), (1, 1), (1, 3), (0, 3)], 0.5)
        p, n, t = mesh["positions"], mesh["normals"], mesh["triangles"]
        for i in range(0, len(t), 3):
            a, b, c = ([p[3 * j + k] for k in range(3)] for j in t[i:i + 3])
            e1 = [b[k] - a[k] for k in range(3)]
            e2 = [c[k] - a[k] for k in range(3)]
            inward = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
            normal = n[3 * t[i]:3 * t[i] + 3]
            self.assertLess(sum(inward[k] * normal[k] for k in range(3)), 0)
        # The L's area 5 times its width 1.
        self.assertAlmostEqual(signed_volume(mesh), 5.0, places=6)


class Rifles(unittest.TestCase):
    def build(self):
        out = {}
        for name, build in rifle_models.RIFLES:
            meshes = {}
            out[name] = (build(meshes), meshes)
        return out

    def test_part_names_are_unique_within_a_rifle(self):
        for name, (parts, _) in self.build().items():
            names = [p["name"] for p in parts]
            self.assertEqual(len(names), len(set(names)), name)

    def test_every_material_and_mesh_a_part_names_is_written(self):
        materials = {rifle_models.pm(m) for m in rifle_models.MATERIALS}
        for name, (parts, meshes) in self.build().items():
            written = {"templates/player/meshes/%s.json" % m for m in meshes}
            for part in parts:
                fields = part["components"][0]["fields"]
                self.assertIn(fields["material"], materials, (name, part["name"]))
                if "mesh" in fields:
                    self.assertIn(fields["mesh"], written, (name, part["name"]))

    def test_stock_meshes_are_closed_solids(self):
        for name, (_, meshes) in self.build().items():
            for mesh_name, mesh in meshes.items():
                volume = signed_volume(mesh)
                self.assertGreater(volume, 0, mesh_name)
                self.assertAlmostEqual(signed_volume(mesh, (1, 2, 3)), volume, places=7, msg=mesh_name)


class Grain(unittest.TestCase):
    def pixels(self):
        import struct
        import zlib
        data = rifle_models.grain_png()
        self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
        width, height = struct.unpack(">II", data[16:24])
        idat = data.index(b"IDAT")
        size = struct.unpack(">I", data[idat - 4:idat])[0]
        raw = zlib.decompress(data[idat + 4:idat + 4 + size])
        stride = 1 + 3 * width
        return width, height, [[raw[y * stride + 1 + 3 * x] for x in range(width)] for y in range(height)]

    def test_the_grain_tiles_without_a_seam(self):
        w, h, px = self.pixels()

        def step(get):
            return sum(abs(a - b) for a, b in get) / h

        # Stepping across the wrap-around changes the picture no more than a step inside it.
        inside_u = max(step((px[y][x], px[y][x + 1]) for y in range(h)) for x in range(w - 1))
        across_u = step((px[y][w - 1], px[y][0]) for y in range(h))
        self.assertLessEqual(across_u, inside_u * 1.5)
        inside_v = max(sum(abs(px[y][x] - px[y + 1][x]) for x in range(w)) / w for y in range(h - 1))
        across_v = sum(abs(px[h - 1][x] - px[0][x]) for x in range(w)) / w
        self.assertLessEqual(across_v, inside_v * 1.5)

    def test_the_grain_runs_along_u(self):
        w, h, px = self.pixels()
        along = sum(abs(px[y][x] - px[y][(x + 1) % w]) for y in range(h) for x in range(w))
        across = sum(abs(px[y][x] - px[(y + 1) % h][x]) for y in range(h) for x in range(w))
        self.assertLess(along * 2, across, "lines along the stock change slowly along it")
        self.assertGreater(min(min(row) for row in px), 100, "a tint, not a dark pattern")


class Hold(unittest.TestCase):
    def forward(self, shoulder, turn, elbow):
        """Where the glove ends up for the arm's turn and elbow bend."""
        frame = make_figures.euler(turn)
        bend = make_figures._apply(make_figures.euler((elbow, 0, 0)), [0, -make_figures.LOWER, 0])
        arm = make_figures._apply(frame, [bend[0], bend[1] - make_figures.UPPER, bend[2]])
        return [shoulder[k] + arm[k] for k in range(3)]

    def test_the_engine_rotation_order_and_handedness(self):
        # Pitching down 90 degrees sends forward to straight down; yawing 90 sends it right.
        down = make_figures._apply(make_figures.euler((90, 0, 0)), [0, 0, 1])
        right = make_figures._apply(make_figures.euler((0, 90, 0)), [0, 0, 1])
        for got, want in ((down, [0, -1, 0]), (right, [1, 0, 0])):
            for g, w in zip(got, want):
                self.assertAlmostEqual(g, w)

    def test_both_gloves_reach_their_holds_on_the_rifle(self):
        hold = make_figures.hold()
        position, rotation = hold["mount"]
        frame = make_figures.euler(rotation)
        for side, local in make_figures.HAND_HOLDS.items():
            shoulder, turn, elbow = hold["Arm" + side]
            offset = make_figures._apply(frame, local)
            want = [position[k] + offset[k] for k in range(3)]
            got = self.forward(shoulder, turn, elbow)
            self.assertLess(math.dist(got, want), 0.005, side)

    def test_the_rifle_is_held_below_and_right_of_the_eye_and_in_front_of_it(self):
        position, _ = make_figures.mount()
        self.assertGreater(position[0], 0.05)
        self.assertLess(position[1], make_figures.EYE_Y - 0.1)
        self.assertGreater(position[2], 0.3)


if __name__ == "__main__":
    unittest.main()
