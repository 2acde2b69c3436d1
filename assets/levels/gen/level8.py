# Level index 8: the rescue, in three stages. On foot to the car, a drive up
# the forest road to the prison camp, the guards and the prisoners on foot,
# then out in the camp's helicopter to the landing zone at the friendly base.
from gen.common import *
from gen.battle import *

LEVEL = "Level9"
CAR_PARK = [4, 0.25, 12]
GATE = [4, 0, 196]
GUARDS = [("Guard1", -6, 236), ("Guard2", 6, 242), ("Guard3", 16, 233)]
PRISONERS = [("Prisoner1", -16, 262), ("Prisoner2", -11, 265), ("Prisoner3", -6, 262)]
HELI_PAD = [26, 1.15, 258]
BASE_LZ = [118, 0, 420]

def make_ground():
    # Forested hills: the road winds over them from the clearing to the camp,
    # which stands on a levelled, trodden yard; the friendly base lies on a
    # levelled apron to the north-east, a lake below it.
    g = terrain((720, 720), seed=83, spacing=8, center=(40, 220), relief=4.5, feature=50, rim=40, rim_width=130,
                material="TerrainMeadow", steep=0.45)
    g.pad(-2, 8, 26, 20, y=0, blend=12)                           # the clearing, the hut and the car
    g.pad(7, 246, 64, 66, y=0, blend=14)                          # the camp
    g.pad(6, 246, 58, 60, y=0, blend=0, margin=0, paint=True)     # its trodden yard
    g.pad(BASE_LZ[0] + 6, BASE_LZ[2] + 2, 46, 30, y=0, blend=14)  # the base
    g.pad(62, 328, 20, 150, yaw=33, y=0, blend=20)                # the meadows on the way there, flown low
    g.road([(4, -12), (4, 40), (2, 100), (6, 160), (4, 212)], width=7, shoulder=1.2)
    g.river([(190, 300), (160, 340), (150, 370), (170, 392)], width=26, depth=2.0, bank=6, name="Lake")
    return g

def scenery(g):
    env = [
           # The camp: a fence with its gate on the road, huts, a watchtower and the pen.
           fence("CampFenceW1", -24, 214, -24, 278, "Metal", 2.2), fence("CampFenceE", 38, 214, 38, 278, "Metal", 2.2),
           fence("CampFenceN", -24, 278, 38, 278, "Metal", 2.2),
           fence("CampFenceS1", -24, 214, 0, 214, "Metal", 2.2), fence("CampFenceS2", 8, 214, 38, 214, "Metal", 2.2),
           house("Barracks", 24, 226, 10, 6, 3.5, "Military", yaw=90), house("Office", -14, 228, 6, 5, 3.2, "Concrete"),
           fence("PenW", -20, 256, -20, 270, "Metal", 2), fence("PenN", -20, 270, -2, 270, "Metal", 2),
           fence("PenE", -2, 270, -2, 262, "Metal", 2),
           box("Watchtower", [-20, 4, 218], [0.5, 8, 0.5], "Wood"), box("TowerDeck", [-20, 8, 218], [3, 0.3, 3], "Wood", collider=False),
           box("CampPad", [HELI_PAD[0], 0.05, HELI_PAD[2]], [10, 0.1, 10], "Concrete"),
           barrel("CampFuel1", 34, 246), barrel("CampFuel2", 34.8, 247, "Yellow"),
           # The start: a clearing with a hut; the friendly base to the north-east.
           house("Hut", -10, 4, 5, 4, 3, "Wood"),
           box("BasePad", [BASE_LZ[0], 0.05, BASE_LZ[2]], [16, 0.1, 16], "Concrete"),
           house("BaseHangar", BASE_LZ[0] + 20, BASE_LZ[2] + 4, 12, 10, 6, "Metal", "DarkMetal", yaw=-90),
           box("BaseFlagpole", [BASE_LZ[0] - 10, 4, BASE_LZ[2]], [0.15, 8, 0.15], "Metal"),
           box("BaseFlag", [BASE_LZ[0] - 9.3, 7.4, BASE_LZ[2]], [1.4, 0.9, 0.05], "Blue", collider=False),
           ] + [tree("Pine%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-14, 30, 8), (16, 40, 9), (-16, 62, 8), (18, 80, 9), (-14, 104, 8), (16, 122, 9), (-18, 146, 8),
                (17, 168, 9), (-15, 186, 8), (-40, 120, 9), (40, 100, 8), (-44, 180, 9), (50, 170, 8), (60, 300, 9),
                (80, 340, 8), (-50, 300, 9), (100, 380, 8), (140, 400, 9), (70, 260, 8), (-60, 40, 9)])]
    return env

def build():
    g = make_ground()
    env = scenery(g)
    car = place("Car", "Car", CAR_PARK)
    door = boarding_point("CarDoor", [CAR_PARK[0] - 2.3, 0, CAR_PARK[2]], "EnterLeaveCar")
    heli = place("Helicopter", "Helicopter", HELI_PAD, -90)
    get_car = group("GetInCar", BOARD, [obj("Spot", [CAR_PARK[0], 0, CAR_PARK[2]])], text="Get in the car")
    drive = group("DriveToCamp", CHECKPOINT, [reach_spot("Gate", GATE, (9, 3, 6))], text="Drive to the camp gate")
    guards = group("KillGuards", [0.9, 0.2, 0.2, 1], [soldier(n, [x, 0, z]) for n, x, z in GUARDS], text="Shoot the three guards")
    prisoners = group("RescuePrisoners", BOARD, [place("Ally", n, [x, 0, z]) for n, x, z in PRISONERS], text="Free the prisoners in the pen")
    # The helicopter faces west; its door is on its left, to the south.
    board = board_point("BoardHeli", [HELI_PAD[0], 0, HELI_PAD[2] - 3.8], size=(3.2, 3, 2.4), text="Board the camp's helicopter")
    extract = group("FlyOut", LANDING, [landing_zone("LZ", BASE_LZ, 10)], text="Fly them out to our base")
    mission = ("Three of our people are held in the prison camp at the end of the forest road. Take the car, "
               "drive up to the camp gate and get out, shoot the three guards in the yard and free the prisoners "
               "from the pen. Then fly them out in the camp's helicopter to the landing zone at our base to the "
               "north-east. You have 5 minutes.")
    poses = [[0, 0, 0, 0], CAR_PARK + [0], HELI_PAD + [-90]]
    # Night under the moon.
    look = level_look([0.6, 0.68, 0.95, 1], 0.5, [38, 150, 0], [0.2, 0.22, 0.32, 1], [0.08, 0.1, 0.22, 1],
                      [0.14, 0.16, 0.26, 1], 35, 240)
    return level_root(9, env, poses, [get_car, drive, guards, prisoners, board, extract], mission, 300,
                      stages=["@/player/PlayerCharacter", "@./Car", "@./Helicopter"], extra=[car, door, heli, gun_view(LEVEL)], look=look, ground=g)
