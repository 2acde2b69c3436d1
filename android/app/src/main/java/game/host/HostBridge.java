// The host's bridge class, named by assets/host.json ("JavaClassStr"). The
// game makes one with the no-argument constructor whenever it starts talking
// to the host in a scene and calls invoke with each action string, on the
// game thread. Plain Java, so the desktop build checks it too; what the app
// does with the strings is the activity's (see GameActivity).
package game.host;

public class HostBridge {
    /** Receives every action string the game sends, on the game thread. */
    public interface Listener {
        void onAction(String action);
    }

    private static volatile Listener listener;

    public static void setListener(Listener l) {
        listener = l;
    }

    public HostBridge() {}

    public void invoke(String action) {
        Listener l = listener;
        if (l != null) {
            l.onAction(action);
        } else {
            System.out.println("game host: " + action);
        }
    }
}
