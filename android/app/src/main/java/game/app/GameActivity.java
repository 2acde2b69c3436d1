// SDL2's activity running the game: SDL loads the libraries below in order
// and starts the game by calling SDL_main in the last one, libgame.so, on its
// own thread, which then is the game thread. The game's action strings come
// here through HostBridge; rewards go back through NativeGame.sendMessage.
package game.app;

import android.os.Vibrator;
import android.util.Log;

import game.host.HostBridge;
import game.host.NativeGame;

import org.libsdl.app.SDLActivity;

public class GameActivity extends SDLActivity {
    private static final String TAG = "game";
    private volatile boolean vibrate = true;

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "openal", "game"};
    }

    @Override
    protected void onStart() {
        super.onStart();
        HostBridge.setListener(this::onAction);
    }

    @Override
    protected void onStop() {
        HostBridge.setListener(null);
        super.onStop();
    }

    // On the game thread: keep it short and hand anything slow to the UI
    // thread. This app has no advert network, so an advert asked for is
    // granted at once, as the game expects the answer to come.
    private void onAction(String action) {
        Log.i(TAG, "host action " + action);
        if (action.startsWith("Reward")) {
            NativeGame.sendMessage("AndroidMsg", "GetAndroidMsg", action);
        } else if (action.equals("OpenVibrate") || action.equals("CloseVibrate")) {
            vibrate = action.equals("OpenVibrate");
        } else if (action.equals("OpenGameLose") && vibrate) {
            runOnUiThread(() -> {
                Vibrator v = (Vibrator) getSystemService(VIBRATOR_SERVICE);
                if (v != null) v.vibrate(300);
            });
        }
    }
}
