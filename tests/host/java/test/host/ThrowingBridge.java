// A host bridge whose invoke throws on every second call of the run, after
// recording it.
package test.host;

public class ThrowingBridge extends RecordingBridge {
    private static int calls;

    @Override
    public void invoke(String action) {
        super.invoke(action);
        if (calls++ % 2 == 1) throw new IllegalStateException("the host refuses " + action);
    }
}
