"""The fracture tool: fragments fill the solid exactly, are convex, and come out the same for a seed."""

import filecmp
import json
import math
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "fracture"))

import fracture  # noqa: E402


def file_volume(data):
    """Volume enclosed by a written mesh, from its triangles alone (divergence theorem).

    Written triangles run clockwise seen from outside (the engine's left-handed frame), so
    each one's signed volume is negated."""
    p = data["positions"]
    t = data["triangles"]
    total = 0.0
    for i in range(0, len(t), 3):
        a, b, c = (p[3 * t[i + k]:3 * t[i + k] + 3] for k in range(3))
        total -= (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0])
                  + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6.0
    return total


SOLIDS = [
    ("box", fracture.Solid((2.0, 1.0, 1.0)), 2.0),
    ("roof", fracture.gable_roof(6.0, 5.0, 2.0, 3.0), 6.0 * 2.0 / 2.0 * 5.0),
    ("tank", fracture.eight_sided(1.0, 2.0, 0.0), 8.0 * math.tan(math.pi / 8.0) * 2.0),
]


class FractureTest(unittest.TestCase):
    def test_fragment_volumes_sum_to_the_solid(self):
        for name, solid, expected in SOLIDS:
            for count in (1, 7, 30):
                with self.subTest(solid=name, count=count):
                    self.assertAlmostEqual(solid.volume(), expected, places=9)
                    cells = fracture.fracture(solid, count, seed=11)
                    self.assertEqual(len(cells), count)
                    total = sum(fracture.volume_and_centre(c)[0] for c in cells)
                    self.assertAlmostEqual(total, expected, places=6)

    def test_fragments_are_convex_and_inside_the_solid(self):
        for name, solid, _ in SOLIDS:
            with self.subTest(solid=name):
                for cell in fracture.fracture(solid, 20, seed=5):
                    points = fracture.vertices(cell)
                    for p in points:
                        self.assertTrue(fracture.inside(solid.planes, p) or
                                        all(fracture.dot(n, p) <= d + 1e-6 for n, d in solid.planes))
                    for face in cell:
                        n = fracture.face_normal(face)
                        d = fracture.dot(n, face[0])
                        for p in points:
                            self.assertLessEqual(fracture.dot(n, p), d + 1e-6, "a point beyond a face: not convex")

    def test_written_files_hold_the_same_volume_and_are_identical_for_a_seed(self):
        solid = fracture.Solid((3.0, 1.2, 0.4))
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b, \
                tempfile.TemporaryDirectory() as c:
            first = fracture.write_fragments(solid, 10, 42, a, "wall")
            fracture.write_fragments(solid, 10, 42, b, "wall")
            fracture.write_fragments(solid, 10, 43, c, "wall")
            names = sorted(os.listdir(a))
            self.assertEqual(len(names), 10)
            match, mismatch, errors = filecmp.cmpfiles(a, b, names, shallow=False)
            self.assertEqual((mismatch, errors), ([], []), "same seed, same bytes")
            self.assertNotEqual(filecmp.cmpfiles(a, c, names, shallow=False)[1], [], "another seed cuts otherwise")
            total = 0.0
            for path, centre, volume in first:
                with open(path, encoding="utf-8") as f:
                    data = json.load(f)
                self.assertAlmostEqual(file_volume(data), volume, places=3)
                self.assertAlmostEqual(data["volume"], volume, places=4)
                self.assertEqual(len(data["positions"]) % 3, 0)
                self.assertEqual(len(data["hull"]) % 3, 0)
                # Points are about the centre of mass: they average out near the origin.
                self.assertLess(abs(sum(data["hull"][0::3]) / (len(data["hull"]) / 3)), 0.6)
                total += file_volume(data)
            self.assertAlmostEqual(total, 3.0 * 1.2 * 0.4, places=3)


if __name__ == "__main__":
    unittest.main()


class ShippedContentTest(unittest.TestCase):
    def test_the_shipped_fragments_are_what_the_tool_writes(self):
        import build_content
        shipped = os.path.join(ROOT, "content")
        with tempfile.TemporaryDirectory() as out:
            build_content.write_palette(out)
            build_content.props(out)
            build_content.buildings(out)
            for folder in ("meshes", os.path.join("templates", "props"), os.path.join("templates", "buildings")):
                for base, _, files in os.walk(os.path.join(out, folder)):
                    for name in files:
                        written = os.path.join(base, name)
                        relative = os.path.relpath(written, out)
                        with self.subTest(file=relative):
                            committed = os.path.join(shipped, relative)
                            self.assertTrue(os.path.exists(committed), "not committed: run tools/fracture/build_content.py")
                            self.assertTrue(filecmp.cmp(written, committed, shallow=False),
                                            "differs from the tool's output: run tools/fracture/build_content.py")
