// JNI glue. The VM comes from JNI_OnLoad, so the library needs no link to
// libjvm. Strings cross as UTF-16 (not JNI's "modified UTF-8"), so every
// message arrives whole whatever it holds. run() sits in one long native
// frame: each call into Java pushes its own local frame so references never
// pile up, and every Java exception is taken, cleared and turned into text.
#include "platform/host/JavaHost.h"

#include <jni.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/core/Log.h"
#include "platform/host/HostInbox.h"

namespace eng {
namespace {

// Runs the game's registered main inside a Java VM and converts text, objects and exceptions where
// the two languages meet. JNI_OnLoad stores the VM; Java's run, or SDL_main on Android, then goes
// through RunHosted, which opens the inbox, calls main, and afterwards closes the inbox and
// releases the Java objects. During a run, CreateObject finds a class through the stored loader
// and wraps an instance in a JavaObject, whose DoCall invokes methods by name. In the other
// direction, sendMessage only posts to the inbox.
JavaVM* g_vm = nullptr;
JavaHost::MainFunction g_main = nullptr;
// Claimed by compare-exchange in RunHosted, so when two threads start a run at once, one gets it
// and the other gets -1.
std::atomic<bool> g_running{false};
jobject g_loader = nullptr;  // global reference: class loader of NativeGame

class JavaObject;
// Game thread only. Never destroyed, so objects outliving static
// destruction still find it.
std::vector<JavaObject*>& Live() {
  static auto* live = new std::vector<JavaObject*>();
  return *live;
}

// Asks the VM at each call, because a JNIEnv belongs to one thread and cannot be kept for another.
// GetEnv does not attach: a thread the VM does not know gets null, which callers must handle.
JNIEnv* Env() {
  if (!g_vm) return nullptr;
  void* env = nullptr;
  if (g_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

// Expects a code point up to 0x10FFFF that is not a surrogate; nothing is checked here. The lead
// byte carries the length and the top bits, each following byte six more: U+20AC takes the third
// branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unpaired surrogates become U+FFFD, as Java's own UTF-8 encoder does.
std::string Utf16ToUtf8(const jchar* s, jsize n) {
  std::string out;
  out.reserve(static_cast<size_t>(n));
  for (jsize i = 0; i < n; ++i) {
    char32_t c = s[i];
    // The length test comes before s[i + 1] is read, so a high surrogate at the very end drops to
    // the branch below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // second unit is then skipped.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Malformed UTF-8 bytes become U+FFFD each.
std::vector<jchar> Utf8ToUtf16(const std::string& s) {
  std::vector<jchar> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length; 0 marks a byte that cannot start a sequence,
    // such as 0x80 to 0xBF.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    // Checked before the loop, so a sequence cut off by the end of the string is never read past
    // it.
    bool ok = len > 0 && i + static_cast<size_t>(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs this many bytes. It rejects overlong forms: C0 80 decodes
    // to 0, which is below 0x80, so both bytes end as U+FFFD.
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : len == 4 ? 0x10000 : 0;
    if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a good character after a broken sequence survives: E2 82 41
      // gives two U+FFFD and then "A".
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // The reverse of the pairing above: 0x1F600 leaves 0xF600, whose upper ten bits give D83D
      // and lower ten DE00.
      cp -= 0x10000;
      out.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<jchar>(cp));
    }
    i += static_cast<size_t>(len);
  }
  return out;
}

// Returns a local reference that belongs to the caller's frame, or null with a Java exception
// pending when the string cannot be made.
jstring ToJava(JNIEnv* env, const std::string& s) {
  std::vector<jchar> u = Utf8ToUtf16(s);
  return env->NewString(u.data(), static_cast<jsize>(u.size()));
}

// A null Java string reads as "".
std::string FromJava(JNIEnv* env, jstring s) {
  if (!s) return "";
  const jsize n = env->GetStringLength(s);
  const jchar* chars = env->GetStringChars(s, nullptr);
  if (!chars) {
    env->ExceptionClear();
    return "";
  }
  std::string out = Utf16ToUtf8(chars, n);
  // The characters must not be read after this release, so the conversion is done first.
  env->ReleaseStringChars(s, chars);
  return out;
}

// Takes the pending exception off the thread and returns its toString().
std::string TakeException(JNIEnv* env) {
  jthrowable ex = env->ExceptionOccurred();
  if (!ex) return "no exception";
  // Cleared before the calls below, since JNI allows hardly any call while an exception is
  // pending. The local reference ex still holds the throwable.
  env->ExceptionClear();
  std::string text = "an exception";
  jclass cls = env->GetObjectClass(ex);
  jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
  if (toString) {
    auto s = static_cast<jstring>(env->CallObjectMethod(ex, toString));
    // toString() may itself throw; that second exception is dropped and the general text stays.
    if (env->ExceptionCheck()) env->ExceptionClear();
    else if (s) text = FromJava(env, s);
  } else {
    env->ExceptionClear();
  }
  return text;
}

// Local references made inside live until the scope ends.
class LocalFrame {
 public:
  // A failed push leaves an exception pending. It is cleared here, callers learn of it through
  // ok(), and the destructor pops only a frame that was really pushed.
  LocalFrame(JNIEnv* env, int capacity) : env_(env), ok_(env->PushLocalFrame(capacity) == 0) {
    if (!ok_) env_->ExceptionClear();
  }
  ~LocalFrame() {
    if (ok_) env_->PopLocalFrame(nullptr);
  }
  bool ok() const { return ok_; }
  LocalFrame(const LocalFrame&) = delete;
  LocalFrame& operator=(const LocalFrame&) = delete;

 private:
  JNIEnv* env_;
  bool ok_;
};

// Keeps a Java instance and its class alive through global references, since the local ones end
// with the frame in CreateObject. Each object enters itself in Live so ReleaseAll can reach it
// whoever owns it. It cannot be copied, as two owners would delete the same references.
class JavaObject final : public HostObject {
 public:
  JavaObject(const std::string& className, JNIEnv* env, jclass cls, jobject obj)
      : HostObject(className),
        cls_(static_cast<jclass>(env->NewGlobalRef(cls))),
        obj_(env->NewGlobalRef(obj)) {
    Live().push_back(this);
  }
  ~JavaObject() override {
    Release();
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
  }
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;

  void Release() {
    // A null obj_ marks a released object: a second Release, such as the destructor's after
    // ReleaseAll, does nothing, and DoCall refuses.
    if (!obj_) return;
    if (JNIEnv* env = Env()) {
      env->DeleteGlobalRef(obj_);
      env->DeleteGlobalRef(cls_);
    }
    obj_ = nullptr;
    cls_ = nullptr;
  }

 protected:
  // Calls a void Java method that takes one String per argument. Each failure returns false with
  // the reason in error and leaves no Java exception pending.
  bool DoCall(const std::string& method, const std::vector<std::string>& args, std::string& error) override {
    if (!obj_) {
      error = className() + " was released when the game ended";
      return false;
    }
    JNIEnv* env = Env();
    if (!env) {
      error = "this thread is not attached to the Java VM";
      return false;
    }
    // One slot for each argument string, and eight spare for what TakeException creates when the
    // call fails.
    LocalFrame frame(env, static_cast<int>(args.size()) + 8);
    if (!frame.ok()) {
      error = "out of Java local references";
      return false;
    }
    // Two arguments give "(Ljava/lang/String;Ljava/lang/String;)V", so among overloads the number
    // of arguments alone decides.
    std::string signature = "(";
    for (size_t i = 0; i < args.size(); ++i) signature += "Ljava/lang/String;";
    signature += ")V";
    // The class name check serves for method names too; the dot is refused separately because it
    // is legal in a dotted class name.
    const std::string bad = Host::CheckJavaClassName(method);
    if (!bad.empty() || method.find('.') != std::string::npos) {
      error = className() + " has no method named " + Host::OneLine(method);
      return false;
    }
    jmethodID m = env->GetMethodID(cls_, method.c_str(), signature.c_str());
    if (!m) {
      error = className() + "." + method + signature + ": " + TakeException(env);
      return false;
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
      values[i].l = ToJava(env, args[i]);
      if (!values[i].l) {
        error = "cannot make a Java string: " + TakeException(env);
        return false;
      }
    }
    env->CallVoidMethodA(obj_, m, values.data());
    // A void call has no result to show failure, so the exception must be looked for before any
    // other JNI call.
    if (env->ExceptionCheck()) {
      error = className() + "." + method + " threw " + TakeException(env);
      return false;
    }
    return true;
  }

 private:
  jclass cls_;
  jobject obj_;
};

// Through NativeGame's class loader when known; FindClass otherwise (on a
// thread that came from Java, it uses the loader of the calling class).
jclass FindHostClass(JNIEnv* env, const std::string& name, std::string& error) {
  if (g_loader) {
    // Each step runs only if the one before gave a result, so a failure anywhere in the chain
    // reaches the single check below with its exception still pending.
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID forName = classClass ? env->GetStaticMethodID(classClass, "forName",
                                                            "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;")
                                   : nullptr;
    jstring jname = forName ? ToJava(env, name) : nullptr;
    // JNI_TRUE initialises the class during the lookup, so a static initialiser that throws is
    // reported here as a missing class.
    jobject cls = jname ? env->CallStaticObjectMethod(classClass, forName, jname, JNI_TRUE, g_loader) : nullptr;
    if (!cls || env->ExceptionCheck()) {
      error = "no class " + name + ": " + TakeException(env);
      return nullptr;
    }
    return static_cast<jclass>(cls);
  }
  // FindClass wants slashes where forName takes dots: "a.b.C" becomes "a/b/C".
  std::string slashed = name;
  std::replace(slashed.begin(), slashed.end(), '.', '/');
  jclass cls = env->FindClass(slashed.c_str());
  if (!cls) {
    error = "no class " + name + ": " + TakeException(env);
    return nullptr;
  }
  return cls;
}

// Keeps the first loader found until the run ends. If none can be had, g_loader stays null and
// FindHostClass falls back to FindClass.
void SetLoaderFrom(JNIEnv* env, jclass nativeGame) {
  if (g_loader || !nativeGame) return;
  LocalFrame frame(env, 8);
  jclass classClass = env->GetObjectClass(nativeGame);
  jmethodID getLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
  jobject loader = getLoader ? env->CallObjectMethod(nativeGame, getLoader) : nullptr;
  if (env->ExceptionCheck()) env->ExceptionClear();
  // The local reference ends with the frame on return, so the loader needs a global one.
  if (loader) g_loader = env->NewGlobalRef(loader);
}

}  // namespace

void JavaHost::SetMain(MainFunction main) { g_main = main; }

bool JavaHost::InsideJvm() { return g_vm != nullptr; }

HostObjectPtr JavaHost::CreateObject(const std::string& className, std::string& error) {
  JNIEnv* env = Env();
  if (!env) {
    error = g_vm ? "this thread is not attached to the Java VM" : "not running inside a Java VM";
    return nullptr;
  }
  if (std::string bad = Host::CheckJavaClassName(className); !bad.empty()) {
    error = bad;
    return nullptr;
  }
  LocalFrame frame(env, 16);
  if (!frame.ok()) {
    error = "out of Java local references";
    return nullptr;
  }
  jclass cls = FindHostClass(env, className, error);
  if (!cls) return nullptr;
  jmethodID ctor = env->GetMethodID(cls, "<init>", "()V");
  if (!ctor) {
    error = className + " has no constructor without arguments: " + TakeException(env);
    return nullptr;
  }
  // Only tests that the method exists, before the constructor can run; the ID is not kept, as
  // DoCall looks methods up itself.
  if (!env->GetMethodID(cls, "invoke", "(Ljava/lang/String;)V")) {
    error = className + " has no method void invoke(String): " + TakeException(env);
    return nullptr;
  }
  jobject obj = env->NewObject(cls, ctor);
  if (!obj || env->ExceptionCheck()) {
    error = "new " + className + "() failed: " + TakeException(env);
    return nullptr;
  }
  // JavaObject takes its own global references here, while the frame still holds the local ones.
  return std::make_shared<JavaObject>(className, env, cls, obj);
}

// Release leaves the list itself unchanged, so it can be walked here; an object leaves Live in its
// destructor.
void JavaHost::ReleaseAll() {
  for (JavaObject* o : Live()) o->Release();
}

int JavaHost::RunHosted(int argc, char** argv) {
  if (!g_main) {
    Log::Error("game: this library holds no game to run");
    return 1;
  }
  bool expected = false;
  if (!g_running.compare_exchange_strong(expected, true)) return -1;
  JNIEnv* env = Env();
  if (env && !g_loader) {
    // Started by SDL's activity rather than NativeGame.run: the class, when
    // the app ships it, still names the loader of the app's classes.
    jclass nativeGame = env->FindClass("game/host/NativeGame");
    if (nativeGame) {
      SetLoaderFrom(env, nativeGame);
      env->DeleteLocalRef(nativeGame);
    } else {
      // Not finding the class is an accepted case, but its exception must not stay pending when
      // main starts.
      env->ExceptionClear();
    }
  }
  HostInbox::Open();
  // Stays the exit code when main ends by throwing, as a C++ exception must not travel on into
  // Java's frames.
  int code = 1;
  try {
    code = g_main(argc, argv);
  } catch (const std::exception& e) {
    Log::Error(std::string("game: stopped by an error: ") + e.what());
  } catch (...) {
    Log::Error("game: stopped by an unknown error");
  }
  // The order counts: the inbox closes first, then objects and loader go, and g_running is cleared
  // last so no new run can start while this one's state is still being taken down.
  HostInbox::Close();
  ReleaseAll();
  if (env && g_loader) env->DeleteGlobalRef(g_loader);
  g_loader = nullptr;
  g_running = false;
  return code;
}

}  // namespace eng

extern "C" {

// The VM calls this on loading the library, before native methods are used; InsideJvm is true from
// here on.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  eng::g_vm = vm;
  return JNI_VERSION_1_6;
}

JNIEXPORT jint JNICALL Java_game_host_NativeGame_run(JNIEnv* env, jclass cls, jobjectArray args) {
  // Java's arguments hold no program name, so one is put first: two arguments give an argc of 3.
  std::vector<std::string> words{"game"};
  const jsize n = args ? env->GetArrayLength(args) : 0;
  for (jsize i = 0; i < n; ++i) {
    auto s = static_cast<jstring>(env->GetObjectArrayElement(args, i));
    words.push_back(eng::FromJava(env, s));
    // This native frame lasts for the whole run, so each element's reference is dropped at once.
    if (s) env->DeleteLocalRef(s);
  }
  std::vector<char*> argv;
  // Pointers are taken only once words is complete, since a later push_back could move the
  // strings.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  if (!eng::g_running.load()) eng::SetLoaderFrom(env, cls);
  const int code = eng::JavaHost::RunHosted(static_cast<int>(words.size()), argv.data());
  if (code == -1) {
    jclass ise = env->FindClass("java/lang/IllegalStateException");
    // ThrowNew only marks the exception; Java sees it when this function returns, and the returned
    // code is then ignored.
    if (ise) env->ThrowNew(ise, "the game is already running in this process");
  }
  return code;
}

// Converts the strings on the calling thread, so the inbox receives plain C++ text and no Java
// references. Java is not told when a message is dropped.
JNIEXPORT void JNICALL Java_game_host_NativeGame_sendMessage(JNIEnv* env, jclass, jstring objectName,
                                                             jstring methodName, jstring message) {
  eng::HostInbox::Post(eng::FromJava(env, objectName), eng::FromJava(env, methodName), eng::FromJava(env, message));
}

#ifdef __ANDROID__
// SDL's Android activity starts the game by calling SDL_main on its own
// thread, which Java created, so the same run serves it.
JNIEXPORT int SDL_main(int argc, char* argv[]) { return eng::JavaHost::RunHosted(argc, argv); }
#endif

}  // extern "C"
