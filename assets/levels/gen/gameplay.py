# The "GamePlay" scene: the mission hub, camera, light, the player, the ten
# level includes and the interface canvas.
from gen.common import *

def settings_fields(root):
    return {"panel": "@/" + root, "musicLabel": "@/%s/Box/MusicBtn/Label|Text" % root,
            "soundLabel": "@/%s/Box/SoundBtn/Label|Text" % root, "vibrateLabel": "@/%s/Box/VibrateBtn/Label|Text" % root,
            "quitBtn": "@/%s/Box/QuitBtn" % root, "closeBtn": "@/%s/Box/CloseBtn|RectTransform" % root}

def build():
    inc = lambda p: {"include": p}
    templates = ["templates/Combat.json", "templates/Pickups.json", "templates/Vehicles.json", "templates/Aircraft.json",
                 "templates/Missions.json", "templates/Targets.json"]
    character = place("PlayerCharacter", "PlayerCharacter", [0, 0, 0], active=False)
    controls = [inc(f) for f in ["ui/OnFootControls.json", "ui/PlaneControls.json", "ui/CarControls.json",
                                 "ui/TankControls.json", "ui/HeliControls.json", "ui/VehicleButtons.json", "ui/Dialogs.json"]]
    ctl = ["@/Canvas/WeaponControls", "@/Canvas/PlaneControls", "@/Canvas/CarControls", "@/Canvas/TankControls", "@/Canvas/HeliControls"]
    ui = {
        "helpDailog": "@/Canvas/HelpDialog", "pauseDailog": "@/Canvas/PauseDialog", "LoadingDailog": "@/Canvas/LoadingDialog",
        "gameWinDailog": "@/Canvas/WinDialog", "gameLoseDailog": "@/Canvas/LoseDialog", "missionDailog": "@/Canvas/MissionDialog",
        "buyBazookaDialog": "@/Canvas/BazookaDialog", "repairPlaneDialog": "@/Canvas/RepairDialog",
        "startingStoryDialog": "@/Canvas/StoryDialog",
        "LoadingSlider": "@/Canvas/LoadingDialog/LoadingSlider|Slider", "gameWin": "win", "gameLose": "lose",
        "stopAudios": ["@/GameManager/Music|AudioSource"],
        "repairBtn": "@/Canvas/RepairDialog/Box/RepairBtn", "cancelBtn": "@/Canvas/RepairDialog/Box/CancelBtn",
        "cantRepairTextBox": "@/Canvas/RepairDialog/Box/CantRepairText", "BuyBtn": "@/Canvas/BazookaDialog/Box/BuyBtn",
        "DontBuyBtn": "@/Canvas/BazookaDialog/Box/DontBuyBtn", "CantBuyText": "@/Canvas/BazookaDialog/Box/CantBuyText",
        "nextLevelBtn": "@/Canvas/WinDialog/Box/NextLevelBtn", "rewardText": "@/Canvas/WinDialog/Box/RewardText|Text",
        "missionText": "@/Canvas/MissionDialog/Box/MissionText|Text",
        "loseReasonText": "@/Canvas/LoseDialog/Box/Reason|Text"}
    ui["planeWheels"] = ["@/Levels/Level6/Plane/Wheels", "@/Levels/Level10/Plane/Wheels"]
    gmf = {"player": "@/player", "Levels": "@/Levels", "mainCam": "@/Main Camera",
           "commonControl": "@/Canvas/CommonControl", "controlsCanvas": ctl}
    gmf["disableShoot"] = ["@/Canvas/WeaponControls/FireBtn", "@/Canvas/WeaponControls/MissileBtn",
                                         "@/Canvas/WeaponControls/fireModeBtn"]
    scene = {"name": "GamePlay", "objects": [inc(p) for p in templates] + [
        obj("GameManager", comps=[{"class": "GameManager", "fields": gmf},
                                  {"class": "Timer", "fields": {"timeSlider": "@/Canvas/TimeSlider|Slider"}},
                                  {"class": "UIManager1", "fields": ui},
                                  {"class": "AudioSource", "fields": {"clip": "click", "playOnAwake": False,
                                                                      "group": "interface"}},
                                  {"class": "SendMsgAndroidUtil"}],
            children=[obj("Music", comps=[{"class": "AudioSource", "fields": {
                "clip": "music_mission", "loop": True, "volume": 0.4, "group": "music"}}])]),
        # The host's addressee; whichever scene a run starts in carries one, and
        # the first one made is kept across loads while later copies remove themselves.
        obj("AndroidMsg", comps=[{"class": "ReciveAndroidMsgUtil"}]),
        # Always live, so the stored settings apply from the first frame; its
        # panel sits in the pause dialog.
        obj("Settings", comps=[{"class": "SettingsPanel", "fields": settings_fields("Canvas/PauseDialog/SettingsPanel")}]),
        obj("Main Camera", [0, 3, -6], tag="MainCamera", comps=[
            {"class": "Camera", "fields": {"fieldOfView": 60, "farClipPlane": 400}},
            {"class": "AudioListener"},
            {"class": "TouchLook"},
            {"class": "SmoothFollow", "fields": {"target": "@/player/PlayerCharacter/CamTarget", "distance": 6, "height": 3,
                                                 "rotationDamping": 3, "heightDamping": 2}},
            {"class": "SmoothMouseLook", "enabled": False},
            {"class": "ShakeObject"},
            # The hub points the vehicle cameras at whichever plane, tank or
            # helicopter stage comes in; the tank and helicopter bring their framing.
            {"class": "PlaneCameraSmoothFollow", "enabled": False, "fields": {"distance": 12, "height": 4, "damping": 4}},
            {"class": "CameraSmoothFollow", "enabled": False},
            {"class": "CarCamera", "enabled": False}]),
        obj("Directional Light", [0, 30, 0], [50, -30, 0], comps=[{"class": "Light", "fields": {"color": [1, 0.96, 0.88, 1], "intensity": 1.05}}]),
        obj("RenderSettings", comps=[{"class": "RenderSettings", "fields": {
            "ambientLight": [0.42, 0.45, 0.5, 1], "skyColor": [0.55, 0.72, 0.92, 1], "fogColor": [0.72, 0.8, 0.88, 1],
            "fog": True, "fogStart": 60, "fogEnd": 380, "gradientSky": True, "clouds": 0.45}}]),
        obj("player", children=[character]),
        place("CombatEffects", "CombatEffects", [0, 0, 0]),
        obj("Levels", children=[inc("levels/Level%d.json" % n) for n in range(1, 11)]),
        obj("Canvas", comps=[{"class": "Canvas"}], children=controls + [
            obj("MiniMap", comps=[{"class": "MiniMap", "fields": {"range": 90, "size": 150, "margin": [40, 125]}}])]),
    ]}
    return scene

