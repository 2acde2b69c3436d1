# Level index 1: the desert depot.
import math

from gen.common import *

def build():
    rocks = [(-30, 20, 3), (35, 15, 4), (-25, 60, 5), (40, 75, 3.5), (-45, 95, 6), (20, 110, 4), (55, 40, 5), (-55, 45, 4)]
    env = [ground(240, "Sand"),
           box("Runway", [30, 0.02, 60], [10, 0.04, 140], "Concrete", collider=False),
           box("WallW", [-12, 1.5, 45], [0.6, 3, 30], "Concrete"), box("WallN", [4, 1.5, 95], [40, 3, 0.6], "Concrete"),
           house("Hangar", 46, 90, 14, 12, 7, "Metal", "DarkMetal", yaw=-90), house("Office", -20, 78, 8, 6, 4, "Concrete"),
           house("Bunker", 8, 12, 5, 5, 2.5, "Military"),
           box("Barrel1", [-4, 0.6, 24], [0.9, 1.2, 0.9], "Red"), box("Barrel2", [-5, 0.6, 25], [0.9, 1.2, 0.9], "Red"),
           crate("Crate1", 12, 34), crate("Crate2", -6, 40, 1.5, 30), crate("Crate3", 18, 40, 1.2, 10),
           cyl("Tank1", [-30, 3, 85], 3, 6, "White"), cyl("Tank2", [-38, 3, 78], 3, 6, "White"),
           box("Pylon", [-16, 8, 100], [0.6, 16, 0.6], "Metal"),
           ] + [obj("Rock%d" % i, [x, s * 0.3, z], [0, i * 37, 0], comps=rend(mesh("sphere", radius=s), "Concrete") +
                    [{"class": "SphereCollider", "fields": {"radius": s}}]) for i, (x, z, s) in enumerate(rocks)]
    props = obj("Props", children=[
        obj("RadarMast", [-16, 16.3, 100], comps=[{"class": "AutoRotate", "fields": {"speed": [0, 45, 0]}}], children=[
            box("Antenna", [0, 0.3, 0], [3, 0.4, 0.3], "Metal", collider=False)]),
        obj("WindSock", [26, 0, 30], children=[cyl("Pole", [0, 2, 0], 0.08, 4, "White", collider=False),
            obj("Fan", [0, 4.2, 0], [90, 0, 0], comps=[{"class": "spin"}], children=[
                box("Vane", [0, 0, 0], [1.6, 0.15, 0.05], "Orange", collider=False)])])])
    weapon = obj("GetWeapon", active=False, comps=[marker([1, 0.85, 0.1, 1])], children=[
        place("WeaponPickup", "Rifle", [2, 0, 22])])
    boxes = obj("DestroyContainers", active=False, comps=[marker([0.9, 0.2, 0.2, 1])], children=[
        container("ContainerA", [-2, 0, 70], 90), container("ContainerB", [6, 0, 74], 90), container("ContainerC", [14, 0, 70], 90)])
    guards = obj("Guards", children=[gunner("GunnerEast", [34, 0, 64], -90), gunner("GunnerNorth", [-4, 0, 104], 180)])
    radio = obj("ReachRadio", active=False, comps=[marker([0.2, 0.9, 0.3, 1])], children=[
        obj("Radio", [-20, 0, 70], comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": [3, 3, 3], "center": [0, 1.5, 0]}},
                                          {"class": "BriefcasePickup"}],
            children=[box("Set", [0, 0.5, 0], [0.8, 1, 0.6], "DarkMetal", collider=False),
                      obj("Beacon", [0, 1.3, 0], comps=rend(mesh("sphere", radius=0.3), "Glow"))])])
    mission = ("The depot guns are manned. Take the rifle from the crate by the bunker, then blow up the three "
               "fuel containers north of the wall. Rifle fire cannot hurt the two gun posts, but a bazooka missile "
               "destroys either of them; without one, stay out of their reach. "
               "Finish by calling the extraction from the radio next to the office. You have 4 minutes.")
    return level_root(2, env, [[0, 0, 0, 0]], [weapon, boxes, radio], mission, 240, extra=[props, guards])

