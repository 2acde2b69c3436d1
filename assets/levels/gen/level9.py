# Level index 9, the finale: on foot past the patrols to the airfield, where
# the damaged plane is held shut until it is repaired (the repair dialog
# opens at its door); then the flight out through the mountain pass and the
# landing at home, which ends the game. Enemies here are only a danger on
# the way: kills complete nothing on this level.
from gen.common import *
from gen.battle import *

LEVEL = "Level10"
GATE = [0, 0, 74]
PLANE_PARK = [10, 1.2, 104]
PATROLS = [("Patrol1", -14, 38), ("Patrol2", 16, 52)]
GUARDS = [("Guard1", -10, 94), ("Guard2", 22, 118)]
RINGS = [(10, 14, 300, 0), (2, 20, 460, -8)]
HOME_STRIP = [-18, 0, 660]

def make_ground():
    # Red desert at sunset: the village road over low dunes, the airfield and
    # the home strip on levelled aprons, and the mountains of the pass far
    # off on the skyline; the flight line stays low and open.
    g = terrain((1500, 1500), seed=97, spacing=10, center=(0, 330), relief=3.5, feature=70, rim=80, rim_width=380,
                material="TerrainDesert", steep=0.3)
    g.pad(0, 46, 44, 70, y=0, blend=14)                           # the ruined village and the gate
    g.pad(2, 176, 62, 270, y=0, blend=20)                         # the airfield
    g.pad(HOME_STRIP[0] - 10, HOME_STRIP[2] + 4, 52, 180, y=0, blend=20)   # the home strip and its hangar
    g.road([(0, -12), (0, 30), (0, 76)], width=6, shoulder=1.2)
    g.road([(PLANE_PARK[0], 70), (PLANE_PARK[0], 310)], width=18, mat="Concrete", markings="runway", lift=0.2,
           name="RunwayPaint")
    g.road([(HOME_STRIP[0], HOME_STRIP[2] - 80), (HOME_STRIP[0], HOME_STRIP[2] + 80)], width=22, mat="Concrete",
           markings="runway", lift=0.2, name="HomeRunwayPaint")
    return g

def scenery(g):
    env = [
           slab("Runway", PLANE_PARK[0], 190, 18, 240),
           slab("HomeRunway", HOME_STRIP[0], HOME_STRIP[2], 22, 160),
           # The airfield: its gate, a burnt-out hangar, the tower and the repair crates by the plane.
           wall("GateW", -8, GATE[2], 8, 3, "Concrete", 90), wall("GateE", 8, GATE[2], 8, 3, "Concrete", 90),
           box("GatePostW", [-4, 2, GATE[2]], [0.6, 4, 0.6], "Concrete"), box("GatePostE", [4, 2, GATE[2]], [0.6, 4, 0.6], "Concrete"),
           house("BurntHangar", -16, 110, 12, 14, 6, "DarkMetal", "Black", yaw=90),
           house("Tower", -10, 140, 4, 4, 8, "Concrete"),
           crate("RepairCrate1", 15, 98), crate("RepairCrate2", 16.2, 99.2, 1, 25), crate("RepairCrate3", 15.5, 98.6, 0.9, 10, 1.2),
           barrel("Oil1", 17, 112, "Black"), barrel("Oil2", 17.8, 113, "Black"),
           # The way there: a ruined village by the road.
           house("RuinA", -14, 20, 6, 5, 2.4, "Brick"), house("RuinB", 14, 30, 7, 5, 2.2, "Concrete"),
           house("RuinC", -16, 60, 6, 5, 2.6, "Brick"),
           # Home: a hangar and a flag by the strip.
           house("HomeHangar", HOME_STRIP[0] - 26, HOME_STRIP[2] + 30, 14, 12, 7, "Metal", "DarkMetal", yaw=90),
           box("HomeFlagpole", [HOME_STRIP[0] + 16, 4, HOME_STRIP[2] - 40], [0.15, 8, 0.15], "Metal"),
           box("HomeFlag", [HOME_STRIP[0] + 16.7, 7.4, HOME_STRIP[2] - 40], [1.4, 0.9, 0.05], "Blue", collider=False),
           ] + [rock("Peak%d" % i, x, z, r, h) for i, (x, z, r, h) in enumerate(
               [(-60, 300, 40, 70), (70, 320, 36, 64), (-50, 450, 38, 80), (60, 470, 34, 72), (-110, 380, 50, 90),
                (120, 400, 50, 86), (-90, 560, 40, 60), (80, 580, 40, 56)])]
    return env

def build():
    g = make_ground()
    env = scenery(g)
    plane = place("Plane", "Plane", PLANE_PARK)
    gate = group("ReachAirfield", CHECKPOINT, [reach_spot("Gate", GATE, (8, 3, 4))], text="Reach the airfield")
    board = board_point("BoardPlane", [PLANE_PARK[0] - 3.8, 0, PLANE_PARK[2]], text="Repair and board the plane")
    rings = [ring("Pass%d" % (i + 1), (x, y, z), yaw) for i, (x, y, z, yaw) in enumerate(RINGS)]
    land = group("LandAtHome", LANDING, [place("LandingSpot", "LandingSpot", HOME_STRIP)], text="Land on the home strip")
    patrols = obj("Patrols", children=[soldier(n, [x, 0, z]) for n, x, z in PATROLS])
    guards = obj("AirfieldGuards", children=[soldier(n, [x, 0, z]) for n, x, z in GUARDS])
    mission = ("The last flight home. Make your way up the road past the patrols to the airfield; shooting them "
               "wins nothing, only time. The plane there is damaged: at its door you can have it repaired for "
               "100000 coins. Then take off, fly through the two rings in the mountain pass and land on the home "
               "strip, easing the throttle back before you touch down. You have 4 minutes.")
    poses = [[0, 0, 0, 0], PLANE_PARK + [0]]
    # Sunset for the last flight home.
    look = level_look([1, 0.62, 0.36, 1], 1.0, [10, 280, 0], [0.42, 0.32, 0.32, 1], [0.45, 0.42, 0.64, 1],
                      [0.95, 0.6, 0.44, 1], 80, 420)
    return level_root(10, env, poses, [gate, board, rings[0], rings[1], land], mission, 240,
                      stages=["@/player/PlayerCharacter", "@./Plane"], extra=[plane, patrols, guards], look=look, ground=g)
