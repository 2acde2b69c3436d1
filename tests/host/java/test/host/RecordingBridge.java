// A host bridge that keeps every action string the game sends, checks that
// each call comes on the thread that runs the game, and lets a test hold the
// game at a chosen action string until other threads have done their part.
package test.host;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

public class RecordingBridge {
    public static final List<String> received = Collections.synchronizedList(new ArrayList<>());
    public static final List<WeakReference<Object>> instances = Collections.synchronizedList(new ArrayList<>());
    public static final List<String> wrongThread = Collections.synchronizedList(new ArrayList<>());
    /** Action string -> what the game thread waits for before going on. */
    public static final ConcurrentHashMap<String, CountDownLatch> holdAt = new ConcurrentHashMap<>();
    /** Action string -> counted down when the game sends it. */
    public static final ConcurrentHashMap<String, CountDownLatch> seen = new ConcurrentHashMap<>();
    public static volatile Thread gameThread;

    public RecordingBridge() {
        instances.add(new WeakReference<>(this));
    }

    public void invoke(String action) {
        received.add(action);
        if (gameThread != null && Thread.currentThread() != gameThread) wrongThread.add(action);
        CountDownLatch s = seen.get(action);
        if (s != null) s.countDown();
        CountDownLatch hold = holdAt.get(action);
        if (hold != null) {
            try {
                if (!hold.await(60, TimeUnit.SECONDS)) wrongThread.add("held too long at " + action);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        }
    }
}
