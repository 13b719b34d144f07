// The application object of the framework: start-up, idle and shut-down hooks around
// the message loop, and the main window.
#pragma once

#include <string>

namespace platform::gui {

class Window;

class Application {
public:
    explicit Application(std::string appName);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* Current();

    // Runs InitInstance, the message loop and ExitInstance; returns the exit code.
    int Run();

    // Start-up hook; false ends the program at once with ExitInstance.
    virtual bool InitInstance() = 0;
    // Called whenever the message queue is empty, with a count that restarts at 0 after
    // every message. True asks for another call when the queue is empty again; false makes
    // the loop wait for the next message. The framework's own idle work asks for more at count 0.
    virtual bool OnIdle(long count);
    // Shut-down hook; the framework's version returns the code of the quit message.
    virtual int ExitInstance();

    Window* MainWindow() const { return mainWindow_; }
    void SetMainWindow(Window* window) { mainWindow_ = window; }
    // The program file's name without its extension; the default caption of message boxes.
    const std::string& AppName() const { return appName_; }

private:
    std::string appName_;
    Window* mainWindow_ = nullptr;
    int quitCode_ = 0;
    friend class MessageLoop;
};

// Posts the quit message: the loop ends after the current message or idle call.
void PostQuitMessage(int exitCode);

}  // namespace platform::gui
