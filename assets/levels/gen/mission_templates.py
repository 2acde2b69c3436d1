# Templates the missions place beyond the shared combat ones
# (assets/templates/Targets.json): targets that take a particular weapon.
# Each destructible keeps its wreck-coloured body as its first child, where
# CarDamage puts the wreck material.
from gen.common import mesh, rend, obj, box, cyl

def _destructible(name, tag, health, armour, size, center_y, wreck, blip, kids):
    # A solid box the size of the target, its health and armour, a wreck
    # colour and the mini-map blip it shows while it stands.
    return obj(name, tag=tag, comps=[
        {"class": "BoxCollider", "fields": {"center": [0, center_y, 0], "size": size}},
        {"class": "CarDamage", "fields": {"health": health, "armour": armour, "blast": "@template:Blast",
                                          "CarDamagedMesh": {"color": wreck}}},
        {"class": "MiniMapMarker", "fields": {"color": blip}}], children=kids)

def fuel_tank():
    # A pressure tank on cradles: the sidearm's rounds glance off its shell,
    # the rifle's go through (armour between the two).
    body = obj("Body", [0, 1.4, 0], [90, 0, 0], comps=rend(mesh("cylinder", radius=1.25, height=5.6),
               {"color": [0.86, 0.84, 0.78, 1]}))
    kids = [body,
            obj("Band", [0, 1.4, 0], [90, 0, 0], comps=rend(mesh("cylinder", radius=1.28, height=0.5), "Red", False)),
            box("CradleA", [0, 0.3, -1.8], [2.2, 0.6, 0.4], "DarkMetal", collider=False),
            box("CradleB", [0, 0.3, 1.8], [2.2, 0.6, 0.4], "DarkMetal", collider=False),
            obj("Cap", [0, 1.4, 2.85], [90, 0, 0], comps=rend(mesh("sphere", radius=1.0), "DarkMetal", False))]
    return _destructible("FuelTank", "container", 60, 10, [2.5, 2.7, 6], 1.35, [0.1, 0.09, 0.08, 1], [1, 0.6, 0.1, 1], kids)

def half_track():
    # Armour plate all round: gunfire does nothing, a missile breaks it.
    olive = {"color": [0.42, 0.45, 0.3, 1]}
    kids = [box("Hull", [0, 1.0, 0], [2.4, 1.3, 5.2], olive, collider=False),
            box("Glacis", [0, 1.2, 2.75], [2.3, 0.9, 0.5], olive, rot=[-35, 0, 0], collider=False),
            box("TrackL", [-1.15, 0.45, -0.6], [0.5, 0.9, 3.6], "Black", collider=False),
            box("TrackR", [1.15, 0.45, -0.6], [0.5, 0.9, 3.6], "Black", collider=False),
            cyl("WheelL", [-1.15, 0.45, 1.9], 0.45, 0.35, "Black", collider=False, rot=[0, 0, 90]),
            cyl("WheelR", [1.15, 0.45, 1.9], 0.45, 0.35, "Black", collider=False, rot=[0, 0, 90]),
            box("Turret", [0, 1.95, -0.4], [1.4, 0.6, 1.6], olive, collider=False),
            cyl("Gun", [0, 2.0, 1.0], 0.09, 1.8, "DarkMetal", collider=False, rot=[90, 0, 0]),
            box("Star", [0, 1.2, -2.62], [0.5, 0.5, 0.05], "White", collider=False)]
    return _destructible("HalfTrack", "car", 100, 50, [2.6, 2.2, 5.6], 1.1, [0.12, 0.11, 0.1, 1], [1, 0.35, 0.1, 1], kids)

def bunker():
    # A concrete pillbox with a firing slit; only a missile cracks it.
    kids = [box("Shell", [0, 1.25, 0], [5, 2.5, 4], "Concrete", collider=False),
            box("Roof", [0, 2.65, 0], [5.6, 0.3, 4.6], "Concrete", collider=False),
            box("Slit", [0, 1.6, 2.01], [3, 0.35, 0.05], "Black", collider=False),
            box("SandbagsL", [-2.2, 0.4, 2.6], [1.4, 0.8, 0.8], "Sand", collider=False),
            box("SandbagsR", [2.2, 0.4, 2.6], [1.4, 0.8, 0.8], "Sand", collider=False)]
    return _destructible("Bunker", "car", 100, 50, [5.2, 2.8, 4.4], 1.4, [0.18, 0.17, 0.16, 1], [1, 0.35, 0.1, 1], kids)

def build():
    return {"templates": [fuel_tank(), half_track(), bunker()]}
