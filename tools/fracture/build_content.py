#!/usr/bin/env python3
"""Makes the breakable props and collapsing buildings of the shipped content.

Writes, under the content folder (default: the repository's content/):
  meshes/materials/palette.png, palette.json  one material whose swatches colour every part
  meshes/props/<prop>/..., meshes/buildings/<building>/...   intact meshes and fragments
  templates/props/<prop>.json, templates/buildings/<building>.json

Everything is cut with fixed seeds, so running it again writes the same bytes.
Usage: build_content.py [--content DIR]
"""

import argparse
import json
import os
import struct
import zlib

import fracture as fx

# Palette swatches: index -> colour. Each part of a prop or building takes one.
SWATCHES = [
    ("plaster", (0xD9, 0xC7, 0xA3)),
    ("roof", (0x8E, 0x3B, 0x2E)),
    ("dark wood", (0x6B, 0x47, 0x2A)),
    ("stone", (0x8C, 0x8A, 0x84)),
    ("metal", (0x5F, 0x72, 0x7A)),
    ("light wood", (0xB0, 0x86, 0x52)),
    ("shed planks", (0x8A, 0x5E, 0x3B)),
    ("whitewash", (0xEC, 0xE6, 0xD6)),
]
PLASTER, ROOF, DARK_WOOD, STONE, METAL, LIGHT_WOOD, PLANKS, WHITEWASH = range(len(SWATCHES))
SWATCH_PIXELS = 8  # each swatch an 8 x 8 block, sampled at its centre

MATERIAL = "meshes/materials/palette.json"


def swatch_uv(index):
    return ((index + 0.5) / len(SWATCHES), 0.5)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_palette(content):
    width = SWATCH_PIXELS * len(SWATCHES)
    row = []
    for _, (r, g, b) in SWATCHES:
        row += [r, g, b, 255] * SWATCH_PIXELS
    path = os.path.join(content, "meshes", "materials", "palette.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(width, SWATCH_PIXELS, [row] * SWATCH_PIXELS))
    fx.write_json(os.path.join(content, MATERIAL),
                  {"asset": "Material", "fields": {"texture": "meshes/materials/palette.png"}})


def write_template(path, root):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump({"template": root}, f, indent=1)
        f.write("\n")


class Part:
    """One convex part of a prop or building: a solid, its swatch, how many fragments, density."""

    def __init__(self, name, solid, swatch, count, density, seed):
        self.name, self.solid, self.swatch, self.count, self.density, self.seed = name, solid, swatch, count, density, seed


def bounds(parts):
    lows = [p.solid.low for p in parts]
    highs = [p.solid.high for p in parts]
    low = tuple(min(l[i] for l in lows) for i in range(3))
    high = tuple(max(h[i] for h in highs) for i in range(3))
    return low, high


def write_intact(content, folder, parts):
    """One mesh of every part, uncut, in the object's own frame."""
    positions, normals, uvs, triangles = [], [], [], []
    for part in parts:
        m = fx.mesh_file("intact", part.solid.poly, (0.0, 0.0, 0.0), uv=swatch_uv(part.swatch))
        base = len(positions) // 3
        positions += m["positions"]
        normals += m["normals"]
        uvs += m["uvs"]
        triangles += [t + base for t in m["triangles"]]
    path = folder + "/intact.json"
    fx.write_json(os.path.join(content, path), {"mesh": path, "positions": positions, "normals": normals, "uvs": uvs,
                                                "triangles": triangles})
    return path


def fragment_objects(content, folder, part, prefix, layer, extra_components):
    """The fragment objects of a part: mesh, hull collider, body with mass by volume."""
    written = fx.write_fragments(part.solid, part.count, part.seed, os.path.join(content, folder), prefix,
                                 uv=swatch_uv(part.swatch))
    objects = []
    for path, centre, volume in written:
        mesh = os.path.relpath(path, content).replace(os.sep, "/")
        name = os.path.splitext(os.path.basename(path))[0]
        components = [
            {"type": "MeshRenderer", "fields": {"mesh": mesh, "material": MATERIAL}},
            {"type": "ConvexHullCollider", "fields": {"hull": mesh}},
            # Rough rubble that stops rather than sliding and rolling on: debris settles and sleeps.
            {"type": "Rigidbody", "fields": {"mass": round(max(volume * part.density, 0.05), 3), "drag": 0.2,
                                             "angularDrag": 1.5, "friction": 1.5,
                                             "rollingFriction": 0.02} | extra_components[0]},
        ] + extra_components[1]
        objects.append({"name": name, "layer": layer, "position": list(centre), "components": components})
    return objects


def box_collider(parts, query_only=False):
    low, high = bounds(parts)
    size = [fx.r(high[i] - low[i]) for i in range(3)]
    centre = [fx.r((high[i] + low[i]) / 2.0) for i in range(3)]
    fields = {"size": size, "center": centre}
    if query_only:
        fields["queryOnly"] = True
    return {"type": "BoxCollider", "fields": fields}


# --- Props ---------------------------------------------------------------------------------------

def prop(content, name, title, parts):
    """A BasicExplodable prop: the intact mesh and collider on the root, fragments under an
    inactive "Fragments" child on the "Debris" layer (so an explosion reaches the prop once,
    through its own collider)."""
    folder = "meshes/props/" + name
    intact = write_intact(content, folder, parts)
    fragments = []
    for part in parts:
        fragments += fragment_objects(content, folder, part, part.name, "Debris", ({}, []))
    root = {
        "name": title,
        "layer": "Default",
        "components": [
            box_collider(parts),
            {"type": "MeshRenderer", "fields": {"mesh": intact, "material": MATERIAL}},
            {"type": "BasicExplodable", "fields": {"Collider": title, "MeshRenderer": title,
                                                   "FragmentParent": title + "/Fragments"}},
        ],
        "children": [{"name": "Fragments", "active": False, "children": fragments}],
    }
    write_template(os.path.join(content, "templates", "props", name + ".json"), root)
    return sum(p.count for p in parts)


def box_part(name, size, centre, swatch, count, density, seed):
    return Part(name, fx.Solid(size, centre), swatch, count, density, seed)


def props(content):
    made = {}
    made["crate"] = prop(content, "crate", "Crate", [box_part("crate", (1, 1, 1), (0, 0.5, 0), LIGHT_WOOD, 8, 60, 101)])
    made["wall"] = prop(content, "wall", "Wall", [box_part("wall", (3, 1.2, 0.4), (0, 0.6, 0), STONE, 10, 150, 102)])
    fence = [box_part("post_a", (0.12, 1.1, 0.12), (-1.4, 0.55, 0), DARK_WOOD, 2, 60, 103),
             box_part("post_b", (0.12, 1.1, 0.12), (1.4, 0.55, 0), DARK_WOOD, 2, 60, 104),
             box_part("rail_low", (3.0, 0.12, 0.05), (0, 0.35, 0.085), LIGHT_WOOD, 3, 60, 105),
             box_part("rail_high", (3.0, 0.12, 0.05), (0, 0.85, 0.085), LIGHT_WOOD, 3, 60, 106)]
    made["fence"] = prop(content, "fence", "Fence", fence)
    tower = [Part("tank", fx.eight_sided(1.2, 2.0, 4.2), METAL, 16, 40, 107),
             box_part("deck", (2.6, 0.2, 2.6), (0, 4.1, 0), DARK_WOOD, 4, 80, 108)]
    for i, (x, z) in enumerate([(-0.9, -0.9), (0.9, -0.9), (-0.9, 0.9), (0.9, 0.9)]):
        tower.append(box_part("leg_%d" % i, (0.2, 4.0, 0.2), (x, 2.0, z), DARK_WOOD, 2, 80, 109 + i))
    made["water_tower"] = prop(content, "water_tower", "WaterTower", tower)
    post = [box_part("deck", (2.4, 0.2, 2.4), (0, 3.1, 0), LIGHT_WOOD, 5, 80, 113),
            Part("roof", fx.gable_roof(2.8, 2.8, 0.8, 4.6), ROOF, 6, 60, 114)]
    for i, (x, z) in enumerate([(-1.0, -1.0), (1.0, -1.0), (-1.0, 1.0), (1.0, 1.0)]):
        post.append(box_part("leg_%d" % i, (0.2, 3.0, 0.2), (x, 1.5, z), DARK_WOOD, 2, 80, 115 + i))
        post.append(box_part("pillar_%d" % i, (0.1, 1.4, 0.1), (x, 3.9, z), DARK_WOOD, 1, 80, 119 + i))
    made["watch_post"] = prop(content, "watch_post", "WatchPost", post)
    return made


# --- Buildings -------------------------------------------------------------------------------------

def building(content, name, title, managed, kit_parts):
    """A BuildingExplodable: the intact mesh and a query-only collider on the root (layer
    "Building"); under the inactive "Shatter" child, the fragments the collapse sets loose
    (PreExplodeManager) and the upper storeys and roof held by a destruction kit, which
    brings them down once what holds them up has gone (ChangeLayerOnCollapse moves those
    to "Debris")."""
    folder = "meshes/buildings/" + name
    parts = managed + kit_parts
    intact = write_intact(content, folder, parts)
    shatter = title + "/Shatter"
    children, managed_paths, kit_paths = [], [], []
    for part in managed:
        for o in fragment_objects(content, folder, part, part.name, "Building",
                                  ({"isKinematic": True, "friction": BUILDING_FRICTION}, [{"type": "FragmentExplodable"}])):
            children.append(o)
            managed_paths.append(shatter + "/" + o["name"])
    piece = {"type": "FracturePiece", "fields": {"impactImpulse": 40, "explosionForce": 1500}}
    for part in kit_parts:
        for o in fragment_objects(content, folder, part, part.name, "Building",
                                  ({"isKinematic": True, "friction": BUILDING_FRICTION}, [{"type": "FragmentExplodable"}, piece])):
            children.append(o)
            kit_paths.append(shatter + "/" + o["name"])
    shatter_components = [{"type": "PreExplodeManager", "fields": {"fragmentExplodables": managed_paths}}]
    if kit_paths:
        shatter_components += [
            {"type": "ChangeLayerOnCollapse", "fields": {"ShatterRigids": kit_paths, "ToLayer": "Debris"}},
            # A storey comes down once most of what holds it up has gone.
            {"type": "DestructionKit", "fields": {
                "supportShare": 0.75,
                "onActivation": [{"target": shatter, "operation": "ShatterRigidOnActivationEvent"}]}},
        ]
    root = {
        "name": title,
        "layer": "Building",
        "components": [
            box_collider(parts, query_only=True),
            {"type": "MeshRenderer", "fields": {"mesh": intact, "material": MATERIAL}},
            {"type": "BuildingExplodable", "fields": {"preExplodeManager": shatter, "BigCollider": title,
                                                      "BigRenderer": title, "ShatterObject": shatter}},
        ],
        "children": [{"name": "Shatter", "active": False, "components": shatter_components, "children": children}],
    }
    write_template(os.path.join(content, "templates", "buildings", name + ".json"), root)
    return len(children)


WALL = 0.3      # wall thickness, world units
SLAB = 0.25     # floor thickness
ROOF_SLAB = 0.2
OVERHANG = 0.3
DENSITY = 3     # walls and floors, kilograms per cubic unit: light rubble that a barrel beside it throws
ROOF_DENSITY = 2.5
# Building rubble slides off itself more readily than a prop's: set loose, a house's walls
# slump and its upper storey comes down on them instead of standing as a stack of blocks.
BUILDING_FRICTION = 0.5


def storey(prefix, width, depth, height, base, swatch, front, side, slab, seed):
    """A hollow storey: a floor slab (when `slab` fragments are asked for) and four walls."""
    parts = []
    floor = base
    if slab:
        parts.append(box_part(prefix + "_floor", (width, SLAB, depth), (0, base + SLAB / 2.0, 0), swatch, slab,
                              DENSITY, seed))
        floor = base + SLAB
    h = base + height - floor
    y = floor + h / 2.0
    inner = depth - 2 * WALL
    parts += [
        box_part(prefix + "_front", (width, h, WALL), (0, y, -depth / 2.0 + WALL / 2.0), swatch, front, DENSITY, seed + 1),
        box_part(prefix + "_back", (width, h, WALL), (0, y, depth / 2.0 - WALL / 2.0), swatch, front, DENSITY, seed + 2),
        box_part(prefix + "_left", (WALL, h, inner), (-width / 2.0 + WALL / 2.0, y, 0), swatch, side, DENSITY, seed + 3),
        box_part(prefix + "_right", (WALL, h, inner), (width / 2.0 - WALL / 2.0, y, 0), swatch, side, DENSITY, seed + 4),
    ]
    return parts


def roof(width, depth, top, height, slope_count, gable_count, roof_swatch, gable_swatch, seed):
    """A gable roof over a `width` x `depth` storey whose walls end at `top`: two slabs
    resting on the long walls' outer edges, meeting at a ridge along z, and the two
    triangular gable walls under them."""
    half = width / 2.0
    s = height / half                     # rise per unit across
    k = (1.0 + s * s) ** 0.5
    lift = ROOF_SLAB * k                  # the slabs' upper faces sit this far above their lower ones
    ridge = top + height + lift           # upper face at x = 0
    reach = half + OVERHANG
    low = top - s * OVERHANG              # lower face at the eave's tip
    parts = []
    for side, sign in (("east", 1.0), ("west", -1.0)):
        x0, x1 = (0.0, reach) if sign > 0 else (-reach, 0.0)
        solid = fx.Solid((reach, ridge - low, depth + 2 * OVERHANG), ((x0 + x1) / 2.0, (ridge + low) / 2.0, 0.0),
                         [((sign * s, 1.0, 0.0), ridge),               # below the upper face
                          ((-sign * s, -1.0, 0.0), -(ridge - lift))])  # above the lower face
        parts.append(Part("roof_" + side, solid, roof_swatch, slope_count, ROOF_DENSITY, seed + (1 if sign > 0 else 2)))
    for end, zsign in (("front", -1.0), ("back", 1.0)):
        z = zsign * (depth / 2.0 - WALL / 2.0)
        solid = fx.Solid((width, height, WALL), (0.0, top + height / 2.0, z),
                         [((s, 1.0, 0.0), top + height), ((-s, 1.0, 0.0), top + height)])
        parts.append(Part("gable_" + end, solid, gable_swatch, gable_count, DENSITY, seed + (3 if zsign < 0 else 4)))
    return parts


def buildings(content):
    made = {}
    made["shed"] = building(content, "shed", "Shed",
                           storey("walls", 3.0, 3.0, 2.4, 0.0, PLANKS, 4, 3, 0, 201) +
                           roof(3.0, 3.0, 2.4, 1.0, 4, 1, ROOF, PLANKS, 210), [])
    made["house_two_storey"] = building(
        content, "house_two_storey", "HouseTwoStorey",
        storey("ground", 6.0, 5.0, 3.0, 0.0, PLASTER, 6, 4, 0, 211),
        storey("upper", 6.0, 5.0, 3.0, 3.0, WHITEWASH, 6, 4, 6, 216) +
        roof(6.0, 5.0, 6.0, 2.2, 5, 2, ROOF, WHITEWASH, 222))
    made["house_three_storey"] = building(
        content, "house_three_storey", "HouseThreeStorey",
        storey("ground", 7.0, 6.0, 3.0, 0.0, STONE, 14, 10, 0, 231),
        storey("second", 7.0, 6.0, 3.0, 3.0, PLASTER, 12, 8, 12, 236) +
        storey("third", 7.0, 6.0, 3.0, 6.0, PLASTER, 12, 8, 12, 241) +
        roof(7.0, 6.0, 9.0, 2.5, 20, 4, ROOF, PLASTER, 246))
    return made


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Write the breakable props and buildings.")
    parser.add_argument("--content", default=os.path.normpath(os.path.join(here, "..", "..", "content")))
    args = parser.parse_args()
    write_palette(args.content)
    for kind, made in (("props", props(args.content)), ("buildings", buildings(args.content))):
        for name, count in made.items():
            print("%s/%s: %d fragments" % (kind, name, count))


if __name__ == "__main__":
    main()
