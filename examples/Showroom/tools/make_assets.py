#!/usr/bin/env python3
"""Makes the showroom's crate: a glTF 2.0 model (crate.gltf with its crate.bin) whose material
samples crate.png, a 64 x 64 texture of planks drawn here. Nothing is downloaded; run it again after
changing it and commit the three files (assets/).

Usage: make_assets.py [output folder]   (default: the example's assets/)"""
import json
import struct
import sys
import zlib
from pathlib import Path

OUT = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[1] / "assets"

SIDE = 64
PLANK = (214, 128, 48)
GROOVE = (96, 52, 20)
FRAME = (60, 34, 12)


def texel(x, y):
    if x < 6 or y < 6 or x >= SIDE - 6 or y >= SIDE - 6:
        return FRAME
    if (y - 6) % 13 == 12:
        return GROOVE
    # A little grain along the planks, the same on every run.
    shade = ((x * 7 + (y // 13) * 23) % 11) - 5
    return tuple(max(0, min(255, c + shade)) for c in PLANK)


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


# A cube from -1 to 1, four vertices per face so that each face has its own normal and the whole
# texture; counter-clockwise seen from outside, as glTF has it.
FACES = [
    # normal, right, up (right x up = normal)
    ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
    ((0, 0, -1), (-1, 0, 0), (0, 1, 0)),
    ((1, 0, 0), (0, 0, -1), (0, 1, 0)),
    ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
    ((0, 1, 0), (1, 0, 0), (0, 0, -1)),
    ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


assert all(cross(r, u) == n for n, r, u in FACES)


def cube():
    positions, normals, uvs, indices = [], [], [], []
    for n, r, u in FACES:
        base = len(positions)
        for sr, su, uv in ((-1, -1, (0, 1)), (1, -1, (1, 1)), (1, 1, (1, 0)), (-1, 1, (0, 0))):
            positions.append(tuple(n[i] + sr * r[i] + su * u[i] for i in range(3)))
            normals.append(n)
            uvs.append(uv)
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return positions, normals, uvs, indices


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    positions, normals, uvs, indices = cube()
    blob = b"".join(struct.pack("<3f", *p) for p in positions)
    blob += b"".join(struct.pack("<3f", *n) for n in normals)
    blob += b"".join(struct.pack("<2f", *t) for t in uvs)
    blob += b"".join(struct.pack("<H", i) for i in indices)
    count = len(positions)
    views = [(0, 12 * count, 34962), (12 * count, 12 * count, 34962), (24 * count, 8 * count, 34962),
             (32 * count, 2 * len(indices), 34963)]
    gltf = {
        "asset": {"version": "2.0", "generator": "make_assets.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        # Lifted so that the crate stands on the ground at its entity's place.
        "nodes": [{"mesh": 0, "translation": [0.0, 1.0, 0.0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
                                     "indices": 3, "material": 0}]}],
        "materials": [{"pbrMetallicRoughness": {"baseColorFactor": [1.0, 1.0, 1.0, 1.0],
                                                "baseColorTexture": {"index": 0}}}],
        "textures": [{"source": 0}],
        "images": [{"uri": "crate.png"}],
        "buffers": [{"uri": "crate.bin", "byteLength": len(blob)}],
        "bufferViews": [{"buffer": 0, "byteOffset": o, "byteLength": n, "target": t} for o, n, t in views],
        "accessors": [
            {"bufferView": 0, "componentType": 5126, "count": count, "type": "VEC3",
             "min": [-1.0, -1.0, -1.0], "max": [1.0, 1.0, 1.0]},
            {"bufferView": 1, "componentType": 5126, "count": count, "type": "VEC3"},
            {"bufferView": 2, "componentType": 5126, "count": count, "type": "VEC2"},
            {"bufferView": 3, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
        ],
    }
    (OUT / "crate.bin").write_bytes(blob)
    (OUT / "crate.gltf").write_text(json.dumps(gltf, indent=1) + "\n")
    (OUT / "crate.png").write_bytes(png(SIDE, SIDE, texel))


if __name__ == "__main__":
    main()
