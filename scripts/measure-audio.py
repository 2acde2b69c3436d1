#!/usr/bin/env python3
# Listens to the game from outside: runs it in a window (under the virtual
# display) with OpenAL Soft's file output (the "wave" driver) and measures
# the recording. Level index 0: standing, walking and firing, each stretch
# followed by the pause dialog, whose silence also marks where the stretches
# lie in the recording (a loaded machine runs late, so wall time cannot);
# level index 5: the parked plane's engine, as tones at its harmonics over
# the bands beside them. Levels are the loudest 50 ms, in dB below full scale.
#
#   scripts/measure-audio.py [build/release/src/game]
#
# The store starts fresh with the music switched off, so what is heard is the
# world and the interface.
import array, math, os, struct, subprocess, sys, tempfile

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
    rate, channels, pcm = read_wave(out)
    mono = [sum(pcm[i:i + channels]) / (channels * 32768.0) for i in range(0, len(pcm), channels)]
    return mono, rate

def read_wave(path):
    # OpenAL Soft writes the extensible header, which Python's wave module
    # refuses; the chunks are plain RIFF, 16-bit as the configuration asks.
    with open(path, "rb") as f:
        data = f.read()
    at, rate, channels, pcm = 12, 0, 0, array.array("h")
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            channels, rate = struct.unpack("<HI", body[2:8])
        elif tag == b"data":
            pcm = array.array("h", body[:len(body) // 2 * 2])
        at += 8 + size + (size & 1)
    return rate, channels, pcm

def loudest(x, rate, t0, t1):
    win = rate // 20
    a, b = int(t0 * rate), min(len(x), int(t1 * rate))
    best = 0.0
    for i in range(a, max(a, b - win), win // 4):
        best = max(best, math.sqrt(sum(v * v for v in x[i:i + win]) / win))
    return best

# The quieter half of a stretch: what lies under its events.
def bed(x, rate, t0, t1):
    win = rate // 20
    a, b = int(t0 * rate), min(len(x), int(t1 * rate))
    levels = sorted(math.sqrt(sum(v * v for v in x[i:i + win]) / win) for i in range(a, max(a + 1, b - win), win // 2))
    return levels[len(levels) // 2]

def db(v):
    return 20 * math.log10(v) if v > 1e-9 else float("-inf")

def goertzel(x, rate, hz):
    k = 2 * math.cos(2 * math.pi * hz / rate)
    s1 = s2 = 0.0
    for v in x:
        s1, s2 = v + k * s1 - s2, s1
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / len(x)

# Stretches of sound between silences (the briefing, the pauses): at least
# `gap` seconds below -70 dBFS end one.
def stretches(x, rate, gap=0.4):
    win = rate // 50
    quiet = [math.sqrt(sum(v * v for v in x[i:i + win]) / win) < 10 ** (-70 / 20) for i in range(0, len(x) - win, win)]
    out, start, run = [], None, 0
    for k, q in enumerate(quiet):
        run = run + 1 if q else 0
        if not q and start is None:
            start = k
        if q and start is not None and run * win >= gap * rate:
            out.append(((start * win) / rate, ((k - run + 1) * win) / rate))
            start = None
    if start is not None:
        out.append(((start * win) / rate, len(x) / rate))
    return out

def main():
    work = tempfile.mkdtemp(prefix="measure-audio-")
    # Level index 0: the briefing (silent: the world waits, the music is off),
    # then standing, walking, firing in aim mode, each ended by a second paused.
    script0 = ("1.0 click Canvas/StoryDialog/Box/StoryOkBtn\n1.2 click Canvas/MissionDialog/Box/StartBtn\n"
               "3.0 click Canvas/PauseBtn\n4.0 click Canvas/PauseDialog/Box/ResumeBtn\n"
               "4.1 key W down\n7.0 key W up\n7.1 click Canvas/PauseBtn\n8.1 click Canvas/PauseDialog/Box/ResumeBtn\n"
               "8.2 key Tab down\n8.3 key Tab up\n9.0 key Space down\n11.0 key Space up\n"
               "11.1 click Canvas/PauseBtn\n12.1 click Canvas/PauseDialog/Box/ResumeBtn\n")
    x, rate = run(0, script0, 13.0, work)
    found = stretches(x, rate)
    # A button's click is a stretch of its own; the three long ones are ours.
    long = [s for s in found if s[1] - s[0] > 1.0][:3]
    if len(long) < 3:
        print("level index 0: expected three stretches between silences, found %s" % found)
        return 1
    print("level index 0, loudest 50 ms and the median 50 ms (the bed under the events):")
    levels = {}
    for name, (a, b) in zip(("standing (ambience)", "walking", "firing"), long):
        levels[name] = loudest(x, rate, a + 0.15, b - 0.15)
        print("  %-20s %7.1f dBFS, bed %7.1f dBFS   (%.1f to %.1f s of the recording)"
              % (name, db(levels[name]), db(bed(x, rate, a + 0.15, b - 0.15)), a, b))
    pause = (long[0][1] + 0.2, long[1][0] - 0.2)
    levels["paused"] = loudest(x, rate, *pause)
    print("  %-20s %7.1f dBFS" % ("paused", db(levels["paused"])))
    print("  firing over walking  %+6.1f dB" % (db(levels["firing"]) - db(levels["walking"])))
    # Level index 5: the plane waits 16 m from the player with its engine on.
    x, rate = run(5, "1.0 click Canvas/MissionDialog/Box/StartBtn\n", 7.0, work)
    found = [s for s in stretches(x, rate) if s[1] - s[0] > 2.0]
    if not found:
        print("level index 5: nothing heard")
        return 1
    a, b = found[0]
    part = x[int((a + 0.5) * rate):int(min(b, a + 3.5) * rate)]
    # At rest the engine plays at pitch 0.75: blade pass 90 Hz -> 67.5 Hz.
    print("level index 5, the parked plane's engine (pitch 0.75), %.1f dBFS loudest:" % db(loudest(part, rate, 0, 3)))
    for hz, beside in ((67.5, (52.0, 83.0)), (135.0, (118.0, 152.0))):
        on = goertzel(part, rate, hz)
        off = max(goertzel(part, rate, f) for f in beside)
        print("  %6.1f Hz  %+6.1f dB over the bands beside it" % (hz, db(on) - db(off)))
    print("(recordings in %s)" % work)
    return 0

if __name__ == "__main__":
    sys.exit(main())
