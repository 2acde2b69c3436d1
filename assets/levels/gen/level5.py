# Level index 5: the ring flight. From the coast airfield out over the sea,
# through the three rings between the sea stacks, to the strip on the
# island. The sea, the stacks, the masts and the land off the runways are
# all hard: a plane that meets them under power is lost.
import math

from gen.common import *
from gen.battle import *

PLANE_PARK = [8, 1.2, 14]
COAST = 200     # the mainland ends here; the sea runs north to the island
ISLAND = 505
RINGS = [(8, 12, 240, 0), (2, 16, 340, -6), (-12, 16, 440, -8)]
STRIP = [-26, 0, 580]
# Sea stacks either side of each ring, masts on the shore.
STACKS = [(-8, 240, 6, 34), (24, 240, 6, 30), (-14, 340, 6.5, 40), (18, 340, 6, 36), (-28, 440, 6, 38), (4, 440, 6.5, 34),
          (40, 300, 9, 26), (-40, 390, 10, 30), (30, 480, 8, 24)]
MASTS = [(32, 186, 42), (-22, 194, 38)]
# Coast guns on both shores turn after the plane and fire when it is in reach.
GUNS = [(46, 178, 210), (-40, 170, 150), (14, 540, 200)]

def make_ground():
    # Meadows on the mainland and the island with the strait between them,
    # dirt aprons by the hangars, high hills far off. The land is a crash
    # surface like the sea; the runways are slabs laid on level pads.
    g = terrain((900, 1150), seed=5, spacing=10, center=(-10, 325), relief=2.2, feature=80, rim=45, rim_width=200,
                material="TerrainGrass", shore=0.6)
    g.coast(0, COAST, 0, 1, depth=4, beach=10, width=ISLAND - COAST)
    g.components.append({"class": "DestroyPlayer", "fields": {"blast": "@template:VehicleBlast"}})
    g.pad(8, 90, 20, 206, y=0.3, blend=20)                          # runway
    g.pad(STRIP[0], STRIP[2], 24, 156, y=0.3, blend=16)             # island strip
    g.pad(-12, 32, 22, 52, blend=12)                                # hangar, tower and fuel store
    g.pad(STRIP[0] - 24, STRIP[2] + 20, 16, 16, blend=10)           # far hangar
    g.pad(40, ISLAND + 14, 8, 8, blend=8)                           # lighthouse
    g.pad(0, 0, 12, 12, blend=10)                                   # where the player starts
    g.road([(8, -10), (8, 190)], width=16, mat="Concrete", markings="runway", lift=0.2, name="RunwayPaint")
    g.road([(STRIP[0], STRIP[2] - 75), (STRIP[0], STRIP[2] + 75)], width=20, mat="Concrete", markings="runway",
           lift=0.2, name="StripPaint")
    return g

def build():
    g = make_ground()
    env = [slab("Runway", 8, 90, 16, 200),
           slab("Strip", STRIP[0], STRIP[2], 20, 150),
           house("Hangar", -12, 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90), house("Tower", -8, 44, 4, 4, 7, "Concrete"),
           box("FuelTank", [-14, 1.5, 60], [3, 3, 5], "White"),
           absolute(box("Jetty", [40, 0.4, COAST + 14], [4, 0.8, 30], "Wood")),
           house("FarHangar", STRIP[0] - 24, STRIP[2] + 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90),
           house("Lighthouse", 40, ISLAND + 14, 4, 4, 14, "White", "Red"),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-30, 0, 6), (30, 20, 6), (34, 90, 7), (-34, 110, 6), (40, 160, 7), (-50, 150, 6),
                (10, 640, 7), (-60, 640, 6), (20, 560, 7), (-70, 540, 6)])]
    hazards = obj("Hazards", children=[deadly(rock("Stack%d" % i, x, z, r, h, shoulders=False)) for i, (x, z, r, h) in enumerate(STACKS)] +
                  [mast("Mast%d" % i, x, z, h) for i, (x, z, h) in enumerate(MASTS)])
    for m in hazards["children"]:
        for part in m.get("children", []):
            if part["name"] == "Pole": deadly(part)
    # The sea: three deadly volumes side by side between the shores.
    seas = [absolute(place("SeaVolume", "Sea%d" % i, [x, -1.3, (COAST + ISLAND) / 2], scale=[1, 1, (ISLAND - COAST) / 400.0]))
            for i, x in enumerate([-400, 0, 400])]
    guns = obj("CoastGuns", children=[gun_pit("CoastGun%d" % (i + 1), [x, 0, z], "@/Levels/Level6/Plane", yaw, reach=90,
                                              target_marker=False)
                                      for i, (x, z, yaw) in enumerate(GUNS)])
    plane = place("Plane", "Plane", PLANE_PARK)
    board = obj("BoardPlane", [PLANE_PARK[0] - 3.8, 0, PLANE_PARK[2]], active=False, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [2.4, 3, 3.2], "center": [0, 1.5, 0]}},
        marker([0.2, 0.6, 1, 1]), {"class": "GetVehicle", "fields": {"GetInVehicle": "@/Canvas/VehicleButtons/GetInVehicle"}},
        {"class": "ObjectiveText", "fields": {"text": "Board the plane on the runway"}}])
    # Rings hang at their height above the water, not above the sea bed.
    rings = [obj("Ring%d" % (i + 1), active=False, comps=[marker([1, 0.85, 0.1, 1], follow=True),
                 {"class": "ObjectiveText", "fields": {"text": "Fly through ring %d of 3" % (i + 1)}}],
                 children=[absolute(place("Ring", "Ring", [x, y, z], yaw))]) for i, (x, y, z, yaw) in enumerate(RINGS)]
    land = obj("Land", active=False, comps=[marker([0.2, 0.9, 0.3, 1], follow=True),
                                         {"class": "ObjectiveText", "fields": {"text": "Land on the far strip"}}],
               children=[place("LandingSpot", "LandingSpot", STRIP)])
    mission = ("The plane waits on the coast runway. Board it, push the throttle up to take off and fly north over "
               "the sea through the three rings between the sea stacks, then bring it down on the island strip. "
               "Keep off the water, the rocks and the masts, mind the coast guns, and ease the throttle back before "
               "you touch down. "
               "You have 3 minutes.")
    poses = [[0, 0, 0, 0], PLANE_PARK + [0], [STRIP[0] + 14, 0, STRIP[2] + 10, 180]]
    # A clear noon over the sea.
    look = level_look([1, 0.97, 0.9, 1], 1.15, [58, 40, 0], [0.45, 0.5, 0.56, 1], [0.42, 0.64, 0.95, 1],
                      [0.76, 0.86, 0.93, 1], 120, 460)
    return level_root(6, env, poses, [board] + rings + [land], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Plane", "@/player/PlayerCharacter"],
                      extra=[plane, hazards, guns] + seas, look=look, ground=g)
