#!/usr/bin/env python3
# Listens to the game from outside: runs it in a window (under the virtual
# display) with OpenAL Soft's file output (the "wave" driver) and measures
# the recording. Level index 0: standing still, walking, firing, paused and
# resumed; level index 5: the parked plane's engine. Prints the loudest 50 ms
# of each stretch in dB below full scale, and the plane engine's harmonics
# against the bands beside them.
#
#   scripts/measure-audio.py [build/release/src/game]
#
# The script times are the game's unscaled seconds and the recording starts
# when the sound device opens, so each stretch is measured well inside its
# window. The store starts fresh with the music switched off, so what is
# heard is the world and the interface.
import array, math, os, subprocess, sys, tempfile, wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/src/game")

def run(level, script, seconds, work):
    out = os.path.join(work, "level%d.wav" % level)
    conf = os.path.join(work, "alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers = wave\nfrequency = 48000\nchannels = stereo\nsample-type = int16\n"
                "[wave]\nfile = %s\n" % out)
    store = os.path.join(work, "store%d.json" % level)
    with open(store, "w") as f:
        f.write('{"version":1,"ints":{"showHelp":1,"GameStarted":1,"MusicOff":1,"CurrentLevel":%d}}' % level)
    path = os.path.join(work, "level%d.txt" % level)
    with open(path, "w") as f:
        f.write(script + "%.1f quit\n" % seconds)
    env = dict(os.environ, ALSOFT_CONF=conf, ALSOFT_DRIVERS="wave")
    subprocess.run([os.path.join(ROOT, "scripts/with-display.sh"), GAME, "--scene", "GamePlay", "--store", store,
                    "--input-script", path], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with wave.open(out) as w:
        rate, channels = w.getframerate(), w.getnchannels()
        frames = w.readframes(w.getnframes())
    pcm = array.array("h", frames)  # 16-bit, as the configuration asks
    mono = [sum(pcm[i:i + channels]) / (channels * 32768.0) for i in range(0, len(pcm), channels)]
    return mono, rate

def loudest(x, rate, t0, t1):
    win = rate // 20
    a, b = int(t0 * rate), min(len(x), int(t1 * rate))
    best = 0.0
    for i in range(a, max(a, b - win), win // 4):
        best = max(best, math.sqrt(sum(v * v for v in x[i:i + win]) / win))
    return best

def db(v):
    return 20 * math.log10(v) if v > 1e-9 else float("-inf")

def goertzel(x, rate, hz):
    k = 2 * math.cos(2 * math.pi * hz / rate)
    s1 = s2 = 0.0
    for v in x:
        s1, s2 = v + k * s1 - s2, s1
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / len(x)

def main():
    work = tempfile.mkdtemp(prefix="measure-audio-")
    # Level index 0: the briefing closed at 1 s, still until 3 s, walking until
    # 6 s, firing in aim mode until 9 s, paused from 10 s to 13 s, then on.
    script0 = ("1.0 click Canvas/StoryDialog/Box/StoryOkBtn\n1.2 click Canvas/MissionDialog/Box/StartBtn\n"
               "3.0 key W down\n6.0 key W up\n6.2 key Tab down\n6.3 key Tab up\n7.0 key Space down\n9.0 key Space up\n"
               "10.0 click Canvas/PauseBtn\n13.0 click Canvas/PauseDialog/Box/ResumeBtn\n")
    x, rate = run(0, script0, 15.0, work)
    rows = [("standing (ambience)", 1.8, 2.8), ("walking", 3.6, 5.8), ("firing", 7.3, 8.8),
            ("paused", 10.5, 12.8), ("resumed", 13.5, 14.8)]
    print("level index 0, loudest 50 ms of each stretch:")
    levels = {}
    for name, a, b in rows:
        levels[name] = loudest(x, rate, a, b)
        print("  %-20s %7.1f dBFS" % (name, db(levels[name])))
    print("  firing over walking  %+6.1f dB" % (db(levels["firing"]) - db(levels["walking"])))
    print("  paused under resumed %+6.1f dB" % (db(levels["paused"]) - db(levels["resumed"])))
    # Level index 5: the plane waits 16 m from the player with its engine on.
    x, rate = run(5, "1.0 click Canvas/MissionDialog/Box/StartBtn\n", 6.0, work)
    part = x[int(2.5 * rate):int(5.5 * rate)]
    # At rest the engine plays at pitch 0.75: blade pass 90 Hz -> 67.5 Hz.
    print("level index 5, the parked plane's engine (pitch 0.75):")
    for hz, beside in ((67.5, (52.0, 83.0)), (135.0, (118.0, 152.0))):
        on = goertzel(part, rate, hz)
        off = max(goertzel(part, rate, f) for f in beside)
        print("  %6.1f Hz  %+6.1f dB over the bands beside it" % (hz, db(on) - db(off)))
    print("(recordings in %s)" % work)

if __name__ == "__main__":
    main()
