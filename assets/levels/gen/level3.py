# Level index 3: the car run to the crossroads.
import math

from gen.common import *

# ---------- Level index 3: the car run to the crossroads ----------
# The boarding point stays outside the objective chain so it keeps handling
# the get-out button while the player drives; the car's own spot in the
# chain is a marker that the boarding completes.
CAR_PARK = [4, 0.25, 10]
def build():
    env = [ground(260, "Sand"),
           box("Road", [4, 0.02, 48], [7, 0.04, 104], "Road", collider=False),
           box("CrossRoad", [-20, 0.02, 92], [90, 0.04, 7], "Road", collider=False),
           house("Garage", -6, 8, 6, 5, 3.2, "Concrete", yaw=90),
           house("HouseA", -10, 34, 6, 5, 3.5), house("HouseB", 18, 44, 7, 6, 4, "Concrete"),
           house("HouseC", -11, 66, 6, 5, 3.5, "Concrete"), house("HouseD", 19, 80, 6, 5, 3.5),
           house("SafeHouse", -46, 104, 8, 6, 4, "Brick", yaw=180),
           fence("YardW", -54, 97, -54, 84), fence("YardS", -54, 84, -41, 84),
           crate("Crate1", 12, 96), crate("Crate2", 13.2, 97, 1, 25),
           box("Sign", [9, 1.6, 86], [0.2, 3.2, 0.2], "Metal"), box("SignBoard", [9, 3, 86], [2.4, 0.8, 0.1], "White", collider=False),
           ] + [tree("Tree%d" % i, x, z, h) for i, (x, z, h) in enumerate(
               [(-22, 5, 5), (26, 10, 6), (24, 62, 5), (-26, 48, 6), (-30, 20, 5), (30, 100, 6), (-62, 80, 5), (-20, 110, 6)])]
    car = place("Car", "Car", CAR_PARK)
    door = boarding_point("CarDoor", [CAR_PARK[0] - 2.3, 0, CAR_PARK[2]], "EnterLeaveCar")
    get_car = obj("GetInCar", active=False, comps=[marker([0.2, 0.6, 1, 1])],
                  children=[obj("Spot", [CAR_PARK[0], 0, CAR_PARK[2]])])
    case = obj("GetBriefcase", active=False, comps=[marker([1, 0.85, 0.1, 1])],
               children=[reach_spot("Briefcase", [4, 0, 92], (6, 3, 6), case=True)])
    drop = obj("SafeHouseYard", active=False, comps=[marker([0.2, 0.9, 0.3, 1])],
               children=[reach_spot("Yard", [-46, 0, 90], (10, 3, 8))])
    mission = ("The intelligence briefcase was dropped at the crossroads north of the village. "
               "Take the car parked by the garage, drive up the road and pick the case up at the crossroads, "
               "then turn left and bring it into the yard of the safe house. You have 3 minutes.")
    return level_root(4, env, [[0, 0, 0, 0], [CAR_PARK[0], CAR_PARK[1], CAR_PARK[2], 0]], [get_car, case, drop], mission, 180,
                      stages=["@/player/PlayerCharacter", "@./Car"], extra=[car, door])

