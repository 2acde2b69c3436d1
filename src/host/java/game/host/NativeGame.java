// The game as a Java host sees it: libgame.so behind two static methods.
// docs/host.md is the contract these methods keep.
package game.host;

public final class NativeGame {
    static {
        // A host may name the library file itself (a desktop test, a custom
        // layout); otherwise the usual library path finds libgame.so.
        String path = System.getProperty("game.library");
        if (path != null && !path.isEmpty()) {
            System.load(path);
        } else {
            System.loadLibrary("game");
        }
    }

    private NativeGame() {}

    /**
     * Runs the game on the calling thread with these command-line arguments,
     * as the game executable would, and returns its exit status. Throws
     * IllegalStateException when a run is already going on in this process.
     */
    public static native int run(String[] args);

    /**
     * Delivers {@code message} to the operation {@code methodName} of the
     * scene object {@code objectName} ("AndroidMsg": "GetAndroidMsg" or
     * "CustomReward"). Callable from any thread at any time; the game takes
     * it on its own thread at the start of its next frame, in arrival order.
     * Messages sent while no run is going on are logged and dropped.
     */
    public static native void sendMessage(String objectName, String methodName, String message);
}
