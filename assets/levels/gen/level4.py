# Level index 4: the mountain pass at nightfall. The armoury sells the
# bazooka (its pickup opens the purchase dialog until "BazookaUpgraded" is 1);
# the half-tracks and bunkers that bar the pass shrug off gunfire, so only
# missiles open the way.
from gen.common import *

CAMP = (8, 44)
ARMOURY = (20, 56)
FORT_Z = 162

CLIFFS = [(-62, 40, 30, 60, 18, 8), (-58, 110, 26, 70, 24, -6), (-60, 185, 30, 60, 30, 4),
          (64, 30, 30, 60, 16, -10), (60, 105, 26, 70, 22, 5), (62, 190, 30, 60, 28, -4)]

def make_ground():
    # A stony valley climbing gently to the fort, its sides rising into
    # mountains behind the scree; rock shows wherever the slopes steepen.
    g = terrain((560, 520), seed=53, spacing=6, center=(0, 100), relief=3.0, feature=40, rim=60, rim_width=200,
                material="TerrainDesert", steep=0.35)
    g.pad(CAMP[0] + 4, CAMP[1] + 4, 34, 30, blend=12)             # the forward camp and the armoury
    g.pad(2, 121, 44, 28, blend=12)                               # where the half-tracks and escorts stand
    g.pad(0, FORT_Z + 4, 66, 22, blend=12)                        # the fort, its bunkers and towers
    g.pad(0, 203, 16, 10, blend=8)                                # the signal mast past the pass
    for x, z, w, d, h, yaw in CLIFFS:
        g.pad(x, z, w, d, yaw=yaw, margin=0, blend=12)            # under the scree walls
    g.pad(0, 0, 10, 10, y=0, blend=10)                            # where the player starts
    g.road([(0, -20), (0, 30), (2, 80), (-2, 130), (0, 180), (0, 220)], width=7)
    return g

def build():
    g = make_ground()
    env = [
           # The valley walls: scree slopes and boulders either side of the road.
           ] + [box("Cliff%d" % i, [x, h / 2, z], [w, h, d], "Rock", rot=[0, yaw, 0]) for i, (x, z, w, d, h, yaw) in enumerate(
               CLIFFS)] + [
           obj("Boulder%d" % i, [x, s * 0.35, z], [0, i * 41, 0], comps=rend(mesh("sphere", radius=s), "Rock") +
               [{"class": "SphereCollider", "fields": {"radius": s}}]) for i, (x, z, s) in enumerate(
               [(-26, 70, 3), (28, 88, 3.5), (-34, 132, 4), (36, 140, 3), (-18, 30, 2.5), (40, 60, 2.5)])] + [
           # The forward camp: tents, sandbags and the armoury hut.
           tent("CampTentA", CAMP[0] - 6, CAMP[1] - 2, 90), tent("CampTentB", CAMP[0] + 10, CAMP[1] - 6, 0),
           box("CampSandbags", [CAMP[0], 0.45, CAMP[1] + 8], [10, 0.9, 0.8], "Sand"),
           house("Armoury", ARMOURY[0] + 5, ARMOURY[1] + 4, 6, 5, 3.2, "Military", "DarkMetal", yaw=-90),
           crate("AmmoA", ARMOURY[0] + 2, ARMOURY[1] - 3), crate("AmmoB", ARMOURY[0] + 3.3, ARMOURY[1] - 2.5, 1.0, 25),
           # The fort across the pass: walls with a gap for the road.
           box("FortWallW", [-22, 2, FORT_Z + 8], [30, 4, 1.2], "Concrete"), box("FortWallE", [22, 2, FORT_Z + 8], [30, 4, 1.2], "Concrete"),
           box("TowerW", [-8, 4, FORT_Z + 8], [3, 8, 3], "Concrete"), box("TowerE", [8, 4, FORT_Z + 8], [3, 8, 3], "Concrete"),
           box("Barrier", [0, 0.6, FORT_Z - 30], [6, 1.2, 0.4], "Red", rot=[0, 15, 0]),
           box("Signal", [0, 8, 205], [0.5, 16, 0.5], "Metal"),
           ]
    halftracks = goal("HalfTracks", "Destroy the two half-tracks (missiles)", [0.9, 0.2, 0.2, 1], [
        place("HalfTrack", "HalfTrackA", [-8, 0, 112], 200), place("HalfTrack", "HalfTrackB", [12, 0, 124], 160)])
    bunkers = goal("Bunkers", "Destroy the two bunkers (missiles)", [0.9, 0.2, 0.2, 1], [
        place("Bunker", "BunkerW", [-16, 0, FORT_Z], 180), place("Bunker", "BunkerE", [16, 0, FORT_Z], 180)])
    escorts = obj("Escorts", children=[soldier("EscortA", [-14, 0, 118], 180), soldier("EscortB", [18, 0, 130], 180)])
    camp = goal("ReachCamp", "Reach the forward camp", [1, 0.85, 0.1, 1], [
        reach_spot("CampGate", [CAMP[0], 0, CAMP[1]], (6, 3, 5))])
    bazooka = goal("TakeBazooka", "Take the bazooka at the armoury", [1, 0.85, 0.1, 1], [
        place("WeaponPickup", "Bazooka", [ARMOURY[0], 0, ARMOURY[1]])])
    pass_ = goal("ThePass", "Go through the pass", [0.2, 0.9, 0.3, 1], [
        reach_spot("PassMarker", [0, 0, 200], (10, 3, 6))])
    mission = ("The pass is held by two half-tracks and two bunkers, and gunfire only rings off their armour. "
               "Reach the forward camp, then take the bazooka at the armoury: it costs 30000 coins, and without it "
               "the mission cannot go on. With it, destroy the half-tracks on the road and the bunkers at the fort "
               "with missiles, and go through the pass beyond. You have 4 minutes.")
    look = level_look([0.78, 0.82, 1.0, 1], 0.7, [20, 30, 0], [0.3, 0.32, 0.43, 1], [0.26, 0.32, 0.52, 1],
                      [0.42, 0.45, 0.58, 1], 40, 250)
    guards = obj("FortGuns", children=[gunner("GunW", [-8, 8.1, FORT_Z + 8], 180), gunner("GunE", [8, 8.1, FORT_Z + 8], 180)])
    return level_root(5, env, [[0, 0, 0, 0]], [camp, bazooka, halftracks, bunkers, pass_], mission, 240,
                      extra=[escorts, guards], look=look, ground=g)
