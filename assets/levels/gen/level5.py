# Level index 5: the plane, its rings and the far strip.
import math

from gen.common import *

# ---------- Level index 5: the plane, its rings and the far strip ----------
PLANE_PARK = [8, 1.2, 14]
RINGS = [(8, 10, 150, 0), (2, 16, 270, -6), (-12, 16, 390, -8)]
STRIP = [-26, 0, 560]
def build():
    env = [ground(1300, "Grass"),
           box("Runway", [8, 0.02, 90], [16, 0.04, 200], "Concrete", collider=False),
           box("Strip", [STRIP[0], 0.02, STRIP[2]], [20, 0.04, 140], "Concrete", collider=False),
           house("Hangar", -12, 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90), house("Tower", -8, 44, 4, 4, 7, "Concrete"),
           box("FuelTank", [-14, 1.5, 60], [3, 3, 5], "White"),
           house("FarHangar", STRIP[0] - 24, STRIP[2] + 20, 12, 10, 6, "Metal", "DarkMetal", yaw=90),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-30, 0, 6), (30, 20, 6), (34, 90, 7), (-34, 110, 6), (40, 200, 7), (-50, 240, 6), (44, 330, 7),
                (-60, 360, 6), (30, 450, 7), (-70, 470, 6), (10, 600, 7), (-60, 640, 6)])]
    plane = place("Plane", "Plane", PLANE_PARK)
    board = obj("BoardPlane", [PLANE_PARK[0] - 3.8, 0, PLANE_PARK[2]], active=False, comps=[
        {"class": "BoxCollider", "fields": {"isTrigger": True, "size": [2.4, 3, 3.2], "center": [0, 1.5, 0]}},
        marker([0.2, 0.6, 1, 1]), {"class": "GetVehicle", "fields": {"GetInVehicle": "@/Canvas/VehicleButtons/GetInVehicle"}}])
    rings = [obj("Ring%d" % (i + 1), active=False, comps=[marker([1, 0.85, 0.1, 1])],
                 children=[place("Ring", "Ring", [x, y, z], yaw)]) for i, (x, y, z, yaw) in enumerate(RINGS)]
    land = obj("Land", active=False, comps=[marker([0.2, 0.9, 0.3, 1])],
               children=[place("LandingSpot", "LandingSpot", STRIP)])
    mission = ("The plane waits on the runway. Board it, push the throttle up to take off and fly through the "
               "three rings on the way north, then bring it down on the far strip. You have 3 minutes.")
    poses = [[0, 0, 0, 0], PLANE_PARK + [0], [STRIP[0] + 14, 0, STRIP[2] + 10, 180]]
    return level_root(6, env, poses, [board] + rings + [land], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Plane", "@/player/PlayerCharacter"], extra=[plane])

