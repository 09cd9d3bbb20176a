package vk.utils;

// Test stand-in for the app's platform class: records the actions it gets and answers at once.
public class VKUtils {
    private static final StringBuilder received = new StringBuilder();

    public static native void cppcallback(int result, String message, int action);

    // Code 99 sends its text back as a named event.
    public static void cpp_actionvoid(int code, String text) {
        if (code == 99) {
            cppcallback(0, text, 56);
            return;
        }
        received.append(code).append(':').append(text).append(';');
    }

    // Answers a callback request at once, as a platform side may: the tag comes back as the result.
    public static void cpp_actionvoid_callback(int code, int tag, String text) {
        received.append(code).append('/').append(tag).append(':').append(text).append(';');
        cppcallback(tag, "answer to " + text, code);
    }

    // Code 0 hands over what was received so far; code 1 answers null; code 2 throws; others echo.
    public static String cpp_action_retstring(int code, String text) {
        if (code == 0) {
            String all = received.toString();
            received.setLength(0);
            return all;
        }
        if (code == 1) {
            return null;
        }
        if (code == 2) {
            throw new IllegalStateException("refused");
        }
        return code + "=" + text;
    }
}
