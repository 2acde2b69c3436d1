#!/usr/bin/env python3
# Dresses the character rigs: writes the look of every bone (a "parts" mesh of
# primitives with vertex colours, one draw per bone) into the templates that
# carry a rig, for the three sides a player must tell apart: the hero (blue,
# cap), enemy soldiers (olive, helmet, red armband, rifle) and prisoners
# (grey, bare-headed, hands behind the back). Bones, their positions and
# everything else in the templates are left as they are, so clips and other
# edits keep working. Run: python3 assets/anim/make_rigs.py
import copy, json, os

ASSETS = os.environ.get("GEN_ROOT", os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# ---- colours per side ----
SIDES = {
    "hero": dict(skin=[0.86, 0.67, 0.52], shirt=[0.20, 0.32, 0.56], trousers=[0.17, 0.19, 0.25],
                 vest=[0.12, 0.12, 0.13], pouch=[0.18, 0.18, 0.19], boots=[0.10, 0.08, 0.07],
                 gloves=[0.08, 0.08, 0.08], hair=[0.20, 0.13, 0.08], hat="cap", hatc=[0.10, 0.14, 0.30],
                 band=[0.95, 0.75, 0.15], pack=None),
    "soldier": dict(skin=[0.78, 0.60, 0.46], shirt=[0.33, 0.36, 0.20], trousers=[0.30, 0.31, 0.19],
                    vest=[0.42, 0.38, 0.26], pouch=[0.34, 0.31, 0.21], boots=[0.15, 0.12, 0.09],
                    gloves=[0.09, 0.09, 0.08], hair=[0.12, 0.09, 0.06], hat="helmet", hatc=[0.27, 0.31, 0.17],
                    band=[0.78, 0.10, 0.08], pack=[0.40, 0.36, 0.24]),
    "prisoner": dict(skin=[0.72, 0.54, 0.42], shirt=[0.78, 0.76, 0.70], trousers=[0.36, 0.29, 0.21],
                     vest=None, pouch=None, boots=[0.30, 0.22, 0.15], gloves=None, hair=[0.16, 0.11, 0.07],
                     hat=None, hatc=None, band=None, pack=None),
}
EYE_WHITE, PUPIL, MOUTH, METAL, GRIP = [0.95, 0.95, 0.92], [0.08, 0.07, 0.06], [0.45, 0.18, 0.16], [0.16, 0.16, 0.17], [0.10, 0.09, 0.08]


def part(prim, pos, color, rot=None, scale=None, **kw):
    p = {"primitive": prim, "position": [round(v, 4) for v in pos], "color": color + [1]}
    if rot: p["rotation"] = rot
    if scale: p["scale"] = scale
    p.update(kw)
    return p
def box(pos, size, color, **kw): return part("box", pos, color, size=size, **kw)
def ball(pos, r, color, segs=12, **kw): return part("sphere", pos, color, radius=r, segments=segs, **kw)
def caps(pos, r, h, color, segs=10, **kw): return part("capsule", pos, color, radius=r, height=h, segments=segs, **kw)
def cyl(pos, r, h, color, segs=12, **kw): return part("cylinder", pos, color, radius=r, height=h, segments=segs, **kw)


# ---- one list of parts per bone, in the bone's own space (bind pose: +y up, +z forward) ----
def hips(s):
    p = [box([0, -0.01, 0], [0.34, 0.2, 0.21], s["trousers"]),
         box([0, 0.07, 0], [0.35, 0.05, 0.225], [0.12, 0.1, 0.08]),
         box([0, 0.07, 0.114], [0.05, 0.035, 0.01], [0.6, 0.55, 0.4])]
    if s["pouch"]:
        p += [box([x, 0.03, 0.085], [0.06, 0.08, 0.05], s["pouch"]) for x in (-0.14, 0.14)]
    return p

def spine(s):
    p = [box([0, 0.11, 0], [0.31, 0.22, 0.19], s["shirt"]),
         box([0, 0.345, 0.005], [0.38, 0.28, 0.22], s["shirt"]),
         ball([-0.2, 0.45, 0], 0.078, s["shirt"], scale=[1, 0.8, 1]), ball([0.2, 0.45, 0], 0.078, s["shirt"], scale=[1, 0.8, 1]),
         cyl([0, 0.53, 0.005], 0.052, 0.1, s["skin"])]
    if s["vest"]:
        p += [box([0, 0.305, 0], [0.395, 0.32, 0.245], s["vest"]),
              box([0, 0.475, -0.01], [0.2, 0.04, 0.17], s["vest"])]
        p += [box([x, 0.21, 0.135], [0.08, 0.09, 0.04], s["pouch"]) for x in (-0.1, 0, 0.1)]
    else:  # an open collar and a few buttons on a plain shirt
        p += [box([0, 0.45, 0.1], [0.1, 0.06, 0.03], s["skin"])]
        p += [box([0, y, 0.112], [0.015, 0.015, 0.01], [0.5, 0.48, 0.44]) for y in (0.34, 0.26, 0.18)]
    if s["pack"]:
        p += [box([0, 0.3, -0.18], [0.3, 0.32, 0.14], s["pack"]),
              cyl([0, 0.49, -0.17], 0.05, 0.32, [0.3, 0.32, 0.22], rot=[0, 0, 90])]
    if s is SIDES["hero"]:  # a radio on the shoulder strap
        p += [box([0.12, 0.4, 0.13], [0.05, 0.08, 0.03], [0.05, 0.05, 0.05]),
              cyl([0.13, 0.47, 0.13], 0.005, 0.08, [0.05, 0.05, 0.05], segs=6)]
    return p

def head(s):
    # Drawn a little large and low on the neck, as stylised heads read at a distance.
    p = [ball([0, 0.125, 0], 0.115, s["skin"], segs=16, scale=[0.92, 1.05, 1.0]),
         box([0, 0.065, 0.03], [0.14, 0.07, 0.13], s["skin"]),
         box([0, 0.115, 0.113], [0.03, 0.045, 0.035], [c * 0.93 for c in s["skin"]]),
         box([0, 0.072, 0.1], [0.05, 0.012, 0.01], MOUTH)]
    for x in (-0.042, 0.042):
        p += [ball([x, 0.14, 0.094], 0.019, EYE_WHITE, segs=8), ball([x, 0.14, 0.109], 0.0095, PUPIL, segs=6),
              box([x, 0.168, 0.103], [0.046, 0.012, 0.016], s["hair"]),
              ball([x * 2.65, 0.125, 0], 0.026, s["skin"], segs=8, scale=[0.5, 1, 0.8])]
    if s["hat"] == "helmet":
        p += [ball([0, 0.2, -0.005], 0.132, s["hatc"], segs=16, scale=[1, 0.6, 1.08]),
              part("torus", [0, 0.16, -0.005], s["hatc"], majorRadius=0.127, minorRadius=0.012, segments=20, sides=6,
                   scale=[1, 1, 1.08]),
              box([0, 0.03, 0.07], [0.17, 0.012, 0.02], [0.15, 0.13, 0.1], rot=[-30, 0, 0])]
    elif s["hat"] == "cap":
        p += [ball([0, 0.168, -0.012], 0.116, s["hair"], segs=12),
              cyl([0, 0.205, -0.005], 0.119, 0.05, s["hatc"], segs=16),
              ball([0, 0.228, -0.005], 0.119, s["hatc"], segs=16, scale=[1, 0.42, 1]),
              box([0, 0.19, 0.125], [0.17, 0.014, 0.09], s["hatc"], rot=[-8, 0, 0]),
              box([0, 0.215, 0.115], [0.04, 0.03, 0.006], s["band"])]
    else:
        p += [ball([0, 0.158, -0.02], 0.116, s["hair"], segs=12)]
    for q in p:
        q["position"] = [round(q["position"][0] * 1.06, 4), round(q["position"][1] * 1.06 - 0.03, 4), round(q["position"][2] * 1.06, 4)]
        q["scale"] = [round(v * 1.06, 4) for v in q.get("scale", [1, 1, 1])]
    return p

def upper_arm(s, side):
    p = [caps([0, -0.14, 0], 0.058, 0.33, s["shirt"])]
    if s["band"] and s is not SIDES["hero"] and side < 0:  # the enemy's armband, left arm
        p += [cyl([0, -0.1, 0], 0.063, 0.045, s["band"])]
    if s is SIDES["hero"] and side < 0:
        p += [box([-0.058, -0.07, 0], [0.01, 0.05, 0.045], [0.15, 0.3, 0.8])]
    return p

def lower_arm(s):
    sleeve = s["skin"] if s is SIDES["prisoner"] else s["shirt"]
    p = [caps([0, -0.13, 0], 0.05, 0.29, sleeve)]
    if s is SIDES["prisoner"]:  # rolled sleeves
        p += [cyl([0, -0.02, 0], 0.056, 0.05, s["shirt"])]
    return p

def hand(s, side):
    c = s["gloves"] or s["skin"]
    return [box([0, -0.045, 0.005], [0.075, 0.1, 0.05], c),
            box([-side * 0.042, -0.03, 0.02], [0.022, 0.05, 0.028], c, rot=[0, 0, side * 15])]

def upper_leg(s, side):
    p = [caps([0, -0.21, 0], 0.08, 0.47, s["trousers"])]
    if s["pouch"]:
        p += [box([side * 0.082, -0.24, 0.01], [0.03, 0.1, 0.09], [c * 0.9 for c in s["trousers"]])]
    return p

def lower_leg(s):
    p = [caps([0, -0.2, 0], 0.068, 0.42, s["trousers"]),
         cyl([0, -0.36, 0], 0.074, 0.16, s["boots"])]
    if s["pouch"]:
        p += [box([0, -0.02, 0.06], [0.11, 0.09, 0.04], [0.12, 0.12, 0.1])]
    return p

def foot(s):
    return [box([0, 0, 0.045], [0.11, 0.085, 0.26], s["boots"]),
            box([0, -0.04, 0.048], [0.118, 0.028, 0.275], [0.06, 0.05, 0.04])]

def rifle():
    # Along the hand's -y, which points ahead when aiming; sights toward +z.
    return [box([0, -0.16, 0.02], [0.055, 0.34, 0.085], METAL),
            cyl([0, -0.44, 0.035], 0.014, 0.26, METAL, segs=8),
            cyl([0, -0.3, 0.035], 0.025, 0.12, [0.12, 0.12, 0.12], segs=8),
            box([0, 0.09, 0.0], [0.045, 0.2, 0.095], GRIP),
            box([0, -0.11, -0.07], [0.038, 0.05, 0.13], METAL, rot=[-12, 0, 0]),
            box([0, -0.03, -0.045], [0.035, 0.04, 0.08], GRIP),
            box([0, -0.2, 0.078], [0.02, 0.12, 0.02], METAL),
            box([0, -0.55, 0.06], [0.01, 0.02, 0.03], METAL)]


def bone_parts(bone, s):
    side = -1 if bone.startswith("Left") else 1
    plain = bone.replace("Left", "").replace("Right", "")
    return {"Hips": lambda: hips(s), "Spine": lambda: spine(s), "Head": lambda: head(s),
            "UpperArm": lambda: upper_arm(s, side), "LowerArm": lambda: lower_arm(s), "Hand": lambda: hand(s, side),
            "UpperLeg": lambda: upper_leg(s, side), "LowerLeg": lambda: lower_leg(s), "Foot": lambda: foot(s)}[plain]()

BONES = ["Hips", "Spine", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm",
         "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"]
GUNS = ("Rifle", "GunMesh")


def look(parts):
    return [{"class": "MeshFilter", "fields": {"mesh": {"primitive": "parts", "parts": parts}}},
            {"class": "MeshRenderer", "fields": {"materials": ["Fabric"]}}]

def dress(node, side):
    # Each "<Bone>Mesh" node takes the bone's look at the bone's origin; the
    # gun nodes take the rifle. Nodes keep their names, flags and children.
    name = node.get("name", "")
    if name.endswith("Mesh") and name[:-4] in BONES:
        node["position"] = [0, 0, 0]
        node["components"] = look(bone_parts(name[:-4], side))
    elif name in GUNS:
        node["position"] = [0, 0, 0]
        node["components"] = look(rifle())
    for child in node.get("children", []):
        dress(child, side)

def find(node, name):
    if node.get("name") == name: return node
    for c in node.get("children", []):
        f = find(c, name)
        if f: return f
    return None


CAPTIVE = {"name": "Captive", "parameters": [], "defaultState": "Idle", "states": [{"name": "Idle", "clip": "captive"}]}

def prisoner_rig(template, humanoid):
    # The rescued ally: the trigger and its component stay on the root, the
    # rig of the humanoid replaces the stand-in body.
    hips_node = copy.deepcopy(find(humanoid, "Hips"))
    template["children"] = [c for c in template.get("children", []) if c.get("name") not in ("Body", "Hips")] + [hips_node]
    comps = [c for c in template.get("components", []) if c.get("class") != "Animator"]
    template["components"] = comps + [{"class": "Animator", "fields": {"controller": CAPTIVE}}]


def load(rel):
    with open(os.path.join(ASSETS, rel)) as f:
        text = f.read()
    return json.loads(text), text.endswith("\n")

def save(rel, doc, newline):
    with open(os.path.join(ASSETS, rel), "w") as f:
        f.write(json.dumps(doc, indent=1) + ("\n" if newline else ""))

def main():
    kinds = {"anim/Rigs.json": {"Humanoid": "hero", "Soldier": "soldier"},
             "templates/Combat.json": {"PlayerCharacter": "hero", "EnemySoldier": "soldier", "EnemyGunner": "soldier"},
             "templates/Pickups.json": {"Ally": "prisoner"}}
    rigs, _ = load("anim/Rigs.json")
    humanoid = next(t for t in rigs["templates"] if t["name"] == "Humanoid")
    for rel, table in kinds.items():
        doc, newline = load(rel)
        for t in doc["templates"]:
            kind = table.get(t.get("name"))
            if not kind: continue
            if kind == "prisoner" and not find(t, "Hips"): prisoner_rig(t, humanoid)
            dress(t, SIDES[kind])
        save(rel, doc, newline)

if __name__ == "__main__":
    main()
