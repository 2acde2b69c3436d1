# Level index 1: the desert depot.
import math

from gen.common import *

def make_ground():
    # Dunes round a levelled depot yard, rocky mesas on the skyline.
    g = terrain((460, 460), seed=11, center=(10, 60), relief=3.2, feature=55, rim=30, rim_width=110,
                material="TerrainDesert", steep=0.45)
    g.pad(2, 56, 48, 66, blend=16)                               # the yard inside the walls
    g.pad(30, 60, 12, 146, blend=12)                             # runway
    g.pad(46, 90, 16, 18, blend=10)                              # hangar
    g.pad(-20, 78, 10, 8, blend=8)                               # office and radio
    g.pad(8, 12, 8, 8, blend=8)                                  # bunker
    g.pad(-34, 82, 16, 16, blend=8)                              # fuel tanks
    g.pad(-16, 100, 4, 4, blend=6)                               # radar pylon
    g.pad(0, 0, 10, 10, blend=10)                                # where the player starts
    return g

def build():
    g = make_ground()
    rocks = [(-30, 20, 3), (35, 15, 4), (-25, 60, 5), (40, 75, 3.5), (-45, 95, 6), (20, 110, 4), (55, 40, 5), (-55, 45, 4)]
    g.road([(30, -10), (30, 130)], width=10, mat="Concrete", markings="runway", name="Runway")
    env = [
           box("WallW", [-12, 1.5, 45], [0.6, 3, 30], "Concrete"), box("WallN", [4, 1.5, 95], [40, 3, 0.6], "Concrete"),
           house("Hangar", 46, 90, 14, 12, 7, "Metal", "DarkMetal", yaw=-90), house("Office", -20, 78, 8, 6, 4, "Concrete"),
           house("Bunker", 8, 12, 5, 5, 2.5, "Military"),
           box("Barrel1", [-4, 0.6, 24], [0.9, 1.2, 0.9], "Red"), box("Barrel2", [-5, 0.6, 25], [0.9, 1.2, 0.9], "Red"),
           crate("Crate1", 12, 34), crate("Crate2", -6, 40, 1.5, 30), crate("Crate3", 18, 40, 1.2, 10),
           cyl("Tank1", [-30, 3, 85], 3, 6, "White"), cyl("Tank2", [-38, 3, 78], 3, 6, "White"),
           box("Pylon", [-16, 8, 100], [0.6, 16, 0.6], "Metal"),
           ] + [obj("Rock%d" % i, [x, s * 0.3, z], [0, i * 37, 0], comps=rend(mesh("sphere", radius=s), "Rock") +
                    [{"class": "SphereCollider", "fields": {"radius": s}}]) for i, (x, z, s) in enumerate(rocks)]
    props = obj("Props", children=[
        obj("RadarMast", [-16, 16.3, 100], comps=[{"class": "AutoRotate", "fields": {"speed": [0, 45, 0]}}], children=[
            box("Antenna", [0, 0.3, 0], [3, 0.4, 0.3], "Metal", collider=False)]),
        obj("WindSock", [26, 0, 30], children=[cyl("Pole", [0, 2, 0], 0.08, 4, "White", collider=False),
            obj("Fan", [0, 4.2, 0], [90, 0, 0], comps=[{"class": "spin"}], children=[
                box("Vane", [0, 0, 0], [1.6, 0.15, 0.05], "Orange", collider=False)])])])
    # The rifle: GunUpgrade comes before WeaponPickUp on the object, since the
    # pickup puts its objective away in the same contact.
    rifle = obj("Rifle", [2, 0, 22], comps=[
        {"class": "SphereCollider", "fields": {"isTrigger": True, "radius": 1.0}},
        {"class": "GunUpgrade", "fields": {"damage": 12}},
        {"class": "WeaponPickUp"}], children=[
        box("Stock", [0, 0.45, 0], [0.2, 0.12, 0.5], "Wood", collider=False),
        obj("Gun", [0, 0.5, 0], comps=rend(mesh("box", size=[1.3, 0.12, 0.12]), "DarkMetal") + [{"class": "spin"}]),
        box("Crate", [0, 0.2, 0], [1.4, 0.4, 0.7], "Wood", collider=False)])
    weapon = goal("GetWeapon", "Take the rifle by the bunker", [1, 0.85, 0.1, 1], [rifle])
    sentries = goal("GateSentries", "Shoot the two sentries at the yard", [0.9, 0.2, 0.2, 1], [
        soldier("SentryA", [-4, 0, 42], 180), soldier("SentryB", [10, 0, 46], 200)])
    boxes = goal("DestroyContainers", "Destroy the three fuel tanks", [0.9, 0.2, 0.2, 1], [
        place("FuelTank", "FuelTankA", [-2, 0, 70], 90), place("FuelTank", "FuelTankB", [6, 0, 74], 90),
        place("FuelTank", "FuelTankC", [14, 0, 70], 90)])
    guards = obj("Guards", children=[gunner("GunnerEast", [34, 0, 64], -90), gunner("GunnerNorth", [-4, 0, 104], 180)])
    radio = goal("ReachRadio", "Call the extraction from the radio", [0.2, 0.9, 0.3, 1], [
        obj("Radio", [-20, 0, 70], comps=[{"class": "BoxCollider", "fields": {"isTrigger": True, "size": [3, 3, 3], "center": [0, 1.5, 0]}},
                                          {"class": "BriefcasePickup"}],
            children=[box("Set", [0, 0.5, 0], [0.8, 1, 0.6], "DarkMetal", collider=False),
                      obj("Beacon", [0, 1.3, 0], comps=rend(mesh("sphere", radius=0.3), "Glow"))])])
    mission = ("The depot's fuel tanks have armoured shells: your sidearm's rounds glance off them, and it takes a "
               "long burst to drop a man. Take the rifle from the crate by the bunker first: it hits three times as "
               "hard and goes through the tanks. Then shoot the two sentries at the yard, destroy the three fuel "
               "tanks north of the wall, and call the extraction from the radio next to the office. Keep out of "
               "reach of the two gun posts. You have 4 minutes.")
    look = level_look([1, 0.95, 0.8, 1], 1.2, [66, -20, 0], [0.5, 0.46, 0.4, 1], [0.5, 0.68, 0.95, 1],
                      [0.88, 0.8, 0.66, 1], 90, 380)
    return level_root(2, env, [[0, 0, 0, 0]], [weapon, sentries, boxes, radio], mission, 240, extra=[props, guards],
                      look=look, ground=g)

