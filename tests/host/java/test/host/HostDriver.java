// A Java host driving libgame.so the way the phone app does: the game runs on
// this thread through NativeGame.run while other threads send messages in.
// Usage: java -Dgame.library=LIB test.host.HostDriver SCENARIO WORKDIR
// Scenarios: "rewards" (bridge class from host.json, rewards and several
// senders during a win), "throwing" (an invoke that throws), "broken" (bridge
// classes that cannot be made). Exits 0 when every check holds.
package test.host;

import game.host.NativeGame;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class HostDriver {
    static final List<String> WIN_PATH =
            List.of("Load2", "ClickPlayButton", "ClickSelectLevel1", "LoadGamePlay", "OpenGameWin");
    static final int WIN_REWARD = 10000;
    static final String MENU_SCRIPT =
            "7.0 click Canvas/Consent/Dialog/AcceptBtn\n8.0 click Canvas/PlayBtn\n10.0 click Canvas/Levels/Level1\n";

    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("FAILED: " + what);
        }
    }

    public static void main(String[] args) throws Exception {
        String scenario = args[0];
        Path work = Paths.get(args[1]).toAbsolutePath();
        deleteTree(work);
        Files.createDirectories(work);
        switch (scenario) {
            case "rewards" -> rewards(work);
            case "throwing" -> throwing(work);
            case "broken" -> broken(work);
            default -> throw new IllegalArgumentException("unknown scenario " + scenario);
        }
        System.err.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.exit(failures == 0 ? 0 : 1);
    }

    // A win of level 0 through the menus, the bridge class named only by
    // host.json. Rewards come from one thread while four others send
    // unregistered keys, each a numbered run of awkward texts.
    static void rewards(Path work) throws Exception {
        String library = useOwnAssets(work, "test.host.RecordingBridge");
        System.setProperty("game.library", library);
        NativeGame.sendMessage("AndroidMsg", "CustomReward", "m7");  // before any run: dropped

        int rewardCount = 3, rewardEach = 250;
        CountDownLatch rewardsSent = new CountDownLatch(1);
        RecordingBridge.holdAt.put("ClickSelectLevel1", rewardsSent);
        CountDownLatch levelChosen = new CountDownLatch(1);
        RecordingBridge.seen.put("ClickSelectLevel1", levelChosen);
        Thread rewarder = new Thread(() -> {
            try {
                levelChosen.await();
                for (int i = 0; i < rewardCount; i++) NativeGame.sendMessage("AndroidMsg", "CustomReward", "gem" + rewardEach);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            } finally {
                rewardsSent.countDown();
            }
        });

        int senders = 4, perSender = 60;
        CountDownLatch menuShown = new CountDownLatch(1);
        RecordingBridge.seen.put("Load2", menuShown);
        CountDownLatch stormDone = new CountDownLatch(senders);
        RecordingBridge.holdAt.put("Load2", stormDone);
        List<Thread> storm = new ArrayList<>();
        for (int t = 0; t < senders; t++) {
            final int sender = t;
            storm.add(new Thread(() -> {
                try {
                    menuShown.await();
                    for (int i = 0; i < perSender; i++) NativeGame.sendMessage("AndroidMsg", "GetAndroidMsg", stormText(sender, i));
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                } finally {
                    stormDone.countDown();
                }
            }));
        }

        rewarder.start();
        storm.forEach(Thread::start);
        Path store = work.resolve("store.json"), trace = work.resolve("trace.jsonl");
        RecordingBridge.gameThread = Thread.currentThread();
        int code = NativeGame.run(menuRun(work, store, trace, null));
        rewarder.join();
        for (Thread t : storm) t.join();
        NativeGame.sendMessage("AndroidMsg", "CustomReward", "m9");  // after the run: dropped

        check(code == 0, "the run exits with 0, got " + code);
        check(RecordingBridge.received.equals(WIN_PATH), "action strings " + RecordingBridge.received + " are the win path " + WIN_PATH);
        check(RecordingBridge.wrongThread.isEmpty(), "every invoke on the game thread: " + RecordingBridge.wrongThread);
        String stored = Files.readString(store, StandardCharsets.UTF_8);
        int coins = WIN_REWARD + rewardCount * rewardEach;
        check(stored.contains("\"Coins\":" + coins), "coins on disk are " + coins + ": " + stored);

        List<String> delivered = delivered(Files.readString(trace, StandardCharsets.UTF_8), "GetAndroidMsg");
        for (int t = 0; t < senders; t++) {
            List<String> mine = new ArrayList<>(), expected = new ArrayList<>();
            for (String d : delivered)
                if (d.startsWith("sender " + t + " ")) mine.add(d);
            for (int i = 0; i < perSender; i++) expected.add(stormText(t, i));
            check(mine.equals(expected), "sender " + t + "'s messages arrive whole and in order: got " + mine.size() + " of " + perSender
                    + (mine.isEmpty() ? "" : ", first " + mine.get(0)));
        }
        check(delivered.size() == senders * perSender, "nothing but the senders' messages: " + delivered.size());

        // The bridge objects are the game's only hold on them: once the run
        // has ended they must be free for the collector.
        check(allCollected(), "no bridge object is still held after the run");

        // The same process can run the game again.
        RecordingBridge.received.clear();
        int again = NativeGame.run(new String[] {"--headless", "--scene", "GamePlay", "--level", "0", "--frames", "5",
                "--store", work.resolve("again.json").toString()});
        check(again == 0, "a second run in the same process exits with 0, got " + again);
        check(RecordingBridge.received.equals(List.of("LoadGamePlay")), "the second run reports its scene: " + RecordingBridge.received);
    }

    // Every second invoke throws: the game logs it and still wins.
    static void throwing(Path work) throws Exception {
        Path store = work.resolve("store.json"), trace = work.resolve("trace.jsonl");
        RecordingBridge.gameThread = Thread.currentThread();
        int code = NativeGame.run(menuRun(work, store, trace, "jni:test.host.ThrowingBridge"));
        check(code == 0, "the run exits with 0, got " + code);
        check(RecordingBridge.received.equals(WIN_PATH), "every action string still reaches invoke: " + RecordingBridge.received);
        String stored = Files.readString(store, StandardCharsets.UTF_8);
        check(stored.contains("\"Coins\":" + WIN_REWARD), "the win is paid: " + stored);
        String log = Files.readString(trace, StandardCharsets.UTF_8);
        check(count(log, "\"text\":\"error: JavaObject异常\"") == 2, "each throw is logged once as JavaObject异常");
        check(allCollected(), "no bridge object is still held after the run");
    }

    // Classes that cannot serve as the bridge: each run logs the line and
    // plays on; with a wrong name the whole win still happens.
    static void broken(Path work) throws Exception {
        String[] classes = {"test.host.BrokenBridges$NoDefaultConstructor", "test.host.BrokenBridges$NoInvoke",
                "test.host.BrokenBridges$FailingConstructor"};
        for (String cls : classes) {
            Path trace = work.resolve(cls + ".jsonl");
            int code = NativeGame.run(new String[] {"--headless", "--scene", "GamePlay", "--level", "0", "--frames", "10",
                    "--store", work.resolve(cls + ".json").toString(), "--trace", trace.toString(), "--host", "jni:" + cls});
            check(code == 0, cls + ": the run exits with 0, got " + code);
            check(Files.readString(trace, StandardCharsets.UTF_8).contains("\"text\":\"error: JavaObject异常\""), cls + ": JavaObject异常 is logged");
        }
        Path store = work.resolve("store.json"), trace = work.resolve("trace.jsonl");
        int code = NativeGame.run(menuRun(work, store, trace, "jni:test.host.NoSuchBridge"));
        check(code == 0, "wrong class: the run exits with 0, got " + code);
        check(Files.readString(trace, StandardCharsets.UTF_8).contains("\"text\":\"error: JavaObject异常\""), "wrong class: JavaObject异常 is logged");
        check(Files.readString(store, StandardCharsets.UTF_8).contains("\"Coins\":" + WIN_REWARD), "wrong class: the game still wins");
    }

    static String stormText(int sender, int i) {
        // Quotes, a backslash, a tab, accents, CJK and a character outside the
        // BMP: the kinds of text that break a careless bridge.
        return "sender " + sender + " message " + i + " \"q\" \\ \t é 漢字 \uD83D\uDE00 end";
    }

    static String[] menuRun(Path work, Path store, Path trace, String host) throws IOException {
        Path script = work.resolve("menu.txt");
        Files.writeString(script, MENU_SCRIPT, StandardCharsets.UTF_8);
        // The frame limit only stops a run that went wrong; a win takes
        // about 6000 frames.
        List<String> a = new ArrayList<>(List.of("--headless", "--frames", "30000", "--scene", "Splash", "--level", "0", "--autoplay", "--store",
                store.toString(), "--trace", trace.toString(), "--input-script", script.toString()));
        if (host != null) a.addAll(List.of("--host", host));
        return a.toArray(new String[0]);
    }

    // The library beside its own assets folder, a copy of the real one whose
    // host.json names `bridgeClass`: the game must find that folder from where
    // the library lies.
    static String useOwnAssets(Path work, String bridgeClass) throws IOException {
        Path realLib = Paths.get(System.getProperty("game.library")).toRealPath();
        Path realAssets = realLib.getParent().resolve("assets");
        Path dir = work.resolve("app");
        Path assets = dir.resolve("assets");
        Files.createDirectories(assets);
        try (var files = Files.walk(realAssets)) {
            for (Path from : (Iterable<Path>) files::iterator) {
                Path to = assets.resolve(realAssets.relativize(from).toString());
                if (Files.isDirectory(from)) Files.createDirectories(to);
                else Files.copy(from, to);
            }
        }
        Files.writeString(assets.resolve("host.json"), "{\"JavaClassStr\": \"" + bridgeClass + "\"}\n", StandardCharsets.UTF_8,
                java.nio.file.StandardOpenOption.TRUNCATE_EXISTING);
        Path lib = dir.resolve("libgame.so");
        try {
            Files.createLink(lib, realLib);
        } catch (IOException | UnsupportedOperationException e) {
            Files.copy(realLib, lib);
        }
        return lib.toString();
    }

    static final Pattern DELIVER = Pattern.compile("\\{\"op\":\"deliver\",\"target\":\"AndroidMsg\",\"method\":\"(\\w+)\",\"text\":\"((?:[^\"\\\\]|\\\\.)*)\"");

    // Texts of the deliveries of `method` in the trace, in order.
    static List<String> delivered(String trace, String method) {
        List<String> out = new ArrayList<>();
        Matcher m = DELIVER.matcher(trace);
        while (m.find())
            if (m.group(1).equals(method)) out.add(unescape(m.group(2)));
        return out;
    }

    static String unescape(String s) {
        StringBuilder b = new StringBuilder();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c != '\\' || i + 1 == s.length()) {
                b.append(c);
                continue;
            }
            char n = s.charAt(++i);
            switch (n) {
                case 'n' -> b.append('\n');
                case 'r' -> b.append('\r');
                case 't' -> b.append('\t');
                case 'u' -> {
                    b.append((char) Integer.parseInt(s.substring(i + 1, i + 5), 16));
                    i += 4;
                }
                default -> b.append(n);
            }
        }
        return b.toString();
    }

    static int count(String text, String part) {
        int n = 0;
        for (int i = text.indexOf(part); i >= 0; i = text.indexOf(part, i + 1)) n++;
        return n;
    }

    static boolean allCollected() throws InterruptedException {
        for (int attempt = 0; attempt < 50; attempt++) {
            System.gc();
            synchronized (RecordingBridge.instances) {
                if (!RecordingBridge.instances.isEmpty() && RecordingBridge.instances.stream().allMatch(r -> r.get() == null)) return true;
            }
            Thread.sleep(20);
        }
        return false;
    }

    static void deleteTree(Path p) throws IOException {
        if (!Files.exists(p, java.nio.file.LinkOption.NOFOLLOW_LINKS)) return;
        if (Files.isDirectory(p, java.nio.file.LinkOption.NOFOLLOW_LINKS)) {
            try (DirectoryStream<Path> entries = Files.newDirectoryStream(p)) {
                for (Path e : entries) deleteTree(e);
            }
        }
        Files.delete(p);
    }
}
