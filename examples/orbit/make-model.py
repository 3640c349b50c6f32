#!/usr/bin/env python3
"""Writes orbit.gltf, the model of the "orbit" example: a golden cube turning on a grey
floor, a blue and a red moon circling it, and a warm point light. Python standard library
only; the model is ours (no outside origin).

    python3 make-model.py                                  (run in this folder)
    pallomir-scene convert orbit.gltf orbit.qrn            (the scene the demo loads)
"""
import base64
import json
import math
import struct

SECONDS = 8.0
STEPS = 32  # samples over the loop

# A unit cube: four vertices a face, so that each face has its own normal.
FACES = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
         ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
         ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]


def cube():
    positions, normals, indices = [], [], []
    for n, u, v in FACES:
        base = len(positions)
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            positions.append(tuple(0.5 * (n[i] + su * u[i] + sv * v[i]) for i in range(3)))
            normals.append(n)
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    return positions, normals, indices


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def add(self, values, kind, component, fmt, count, target=None, minmax=None):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        self.data += struct.pack("<" + fmt * len(values), *values)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": kind}
        if minmax:
            accessor["min"], accessor["max"] = minmax
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def flat(rows):
    return [x for row in rows for x in row]


def main():
    buf = Buffer()
    positions, normals, indices = cube()
    pos = buf.add(flat(positions), "VEC3", 5126, "f", len(positions), 34962, ([-0.5] * 3, [0.5] * 3))
    nrm = buf.add(flat(normals), "VEC3", 5126, "f", len(normals), 34962)
    idx = buf.add(indices, "SCALAR", 5123, "H", len(indices), 34963)
    times = [SECONDS * k / STEPS for k in range(STEPS + 1)]
    time = buf.add(times, "SCALAR", 5126, "f", len(times), None, ([0.0], [SECONDS]))

    def spin(turns):
        rows = []
        for t in times:
            a = 2 * math.pi * turns * t / SECONDS / 2
            rows.append((0.0, math.sin(a), 0.0, math.cos(a)))
        return buf.add(flat(rows), "VEC4", 5126, "f", len(rows))

    def circle(radius, turns, height, phase):
        rows = []
        for t in times:
            a = 2 * math.pi * turns * t / SECONDS + phase
            rows.append((radius * math.cos(a), height + 0.3 * math.sin(2 * a), radius * math.sin(a)))
        return buf.add(flat(rows), "VEC3", 5126, "f", len(rows))

    colours = {"gold": [1.0, 0.72, 0.25, 1], "blue": [0.25, 0.5, 1.0, 1], "red": [1.0, 0.3, 0.25, 1],
               "floor": [0.55, 0.55, 0.6, 1]}
    materials = [{"name": name, "pbrMetallicRoughness": {"baseColorFactor": c, "metallicFactor": 0.0}}
                 for name, c in colours.items()]
    meshes = [{"name": name + " cube",
               "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nrm}, "indices": idx, "material": i}]}
              for i, name in enumerate(colours)]
    nodes = [
        {"name": "floor", "mesh": 3, "translation": [0, -1.2, 0], "scale": [6, 0.2, 6]},
        {"name": "core", "mesh": 0, "scale": [1.2, 1.2, 1.2]},
        {"name": "moon", "mesh": 1, "scale": [0.45, 0.45, 0.45]},
        {"name": "ember", "mesh": 2, "scale": [0.3, 0.3, 0.3]},
        {"name": "lamp", "translation": [3, 4, -4], "extensions": {"KHR_lights_punctual": {"light": 0}}},
    ]
    samplers = [{"input": time, "output": spin(1), "interpolation": "LINEAR"},
                {"input": time, "output": circle(2.4, 1, 0.2, 0.0), "interpolation": "LINEAR"},
                {"input": time, "output": circle(1.6, -2, 0.6, math.pi), "interpolation": "LINEAR"}]
    channels = [{"sampler": 0, "target": {"node": 1, "path": "rotation"}},
                {"sampler": 1, "target": {"node": 2, "path": "translation"}},
                {"sampler": 2, "target": {"node": 3, "path": "translation"}}]
    gltf = {
        "asset": {"version": "2.0", "generator": "make-model.py"},
        "extensionsUsed": ["KHR_lights_punctual"],
        "extensions": {"KHR_lights_punctual": {"lights": [
            {"name": "lamp", "type": "point", "color": [1.0, 0.92, 0.8], "intensity": 1.0}]}},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": meshes,
        "materials": materials,
        "animations": [{"name": "orbit", "samplers": samplers, "channels": channels}],
        "buffers": [{"byteLength": len(buf.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(buf.data).decode()}],
        "bufferViews": buf.views,
        "accessors": buf.accessors,
    }
    with open("orbit.gltf", "w") as out:
        json.dump(gltf, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
