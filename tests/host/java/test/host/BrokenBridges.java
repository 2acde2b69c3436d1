// Bridge classes the game cannot use: each must be refused and logged, and
// the game must play on without a bridge.
package test.host;

public final class BrokenBridges {
    private BrokenBridges() {}

    /** Only a constructor that takes an argument. */
    public static class NoDefaultConstructor {
        public NoDefaultConstructor(String name) {}

        public void invoke(String action) {}
    }

    /** No invoke(String) at all. */
    public static class NoInvoke {
        public void invoke(int action) {}
    }

    /** Its constructor throws. */
    public static class FailingConstructor {
        public FailingConstructor() {
            throw new IllegalStateException("no bridge today");
        }

        public void invoke(String action) {}
    }
}
