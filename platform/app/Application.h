#pragma once

#include <string>

namespace engine
{

// The GL surface the view is asked for.
struct GLContextAttributes
{
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

// Base of the game's application object: the one object the engine calls at launch, on entering the
// background and the foreground. Constructing it registers it as the instance; main thread only.
class Application
{
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null until an application object exists.
    static Application* getInstance();

    // Asked before the view exists; the default keeps the attributes as they are.
    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The host's side of the life cycle, safe to call without an application object.
    // Entering the background calls applicationDidEnterBackground, then holds every sound's clock and writes
    // changed settings. Coming
    // back lets the sounds' clocks run, calls applicationWillEnterForeground, then posts the custom event
    // "event_come_to_foreground".
    // A memory warning frees the textures nobody uses.
    static void hostEnterBackground();
    static void hostEnterForeground();
    static void hostMemoryWarning();

    static void setGLContextAttributes(const GLContextAttributes& attributes);
    static GLContextAttributes getGLContextAttributes();

    // The device's language in the engine's numbering: 0 English, 1 Chinese, 2 French, 3 Italian, 4 German,
    // 5 Spanish, 6 Dutch, 7 Russian, 8 Korean, 9 Japanese, 10 Hungarian, 11 Portuguese, 12 Arabic.
    // Read from the locale environment (LC_ALL, LC_MESSAGES, LANG) unless set; 0 when unknown.
    int getCurrentLanguage() const;
    void setCurrentLanguage(int language);
    // "zh_CN.UTF-8" -> 1; 0 for anything unknown.
    static int languageFromLocaleName(const std::string& localeName);

private:
    int m_language = -1;
};

} // namespace engine
