// What a user-interface backend provides to the framework: a message source, window
// peers, message boxes. One backend is installed per process.
#pragma once

#include "Window.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform::gui {

// The backend side of one window.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void Show(int showCommand) = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool IsVisible() const = 0;
    virtual Rect WindowRect() const = 0;
    virtual void Destroy() = 0;
};

class Backend {
public:
    virtual ~Backend() = default;

    // The message loop (MessageLoop.h) asks the backend for its native events and keeps
    // the posted messages and the timers itself (MessageQueue.h).
    //
    // Handles every native event that is waiting, without blocking; true when one was
    // handled, here or by the WaitMessage call before.
    virtual bool DispatchPending() = 0;
    // Blocks until a native event arrives (and handles it), Wake is called, or the next
    // timer of MessageQueue::Current() is due. A backend that can never be woken posts
    // the quit message instead of blocking for ever.
    virtual void WaitMessage() = 0;
    // Makes a blocked WaitMessage return (a message was posted).
    virtual void Wake() = 0;

    virtual std::unique_ptr<WindowPeer> CreateFramePeer(Window& window, const std::string& title,
                                                        std::uint32_t style, const Rect& rect,
                                                        std::span<const std::uint8_t> icon) = 0;
    virtual int MessageBox(Window* owner, const std::string& text, const std::string& caption,
                           std::uint32_t style) = 0;
    virtual Window* Focus() const = 0;
    virtual void SetFocus(Window* window) = 0;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
};

// Installs the backend that the framework uses from now on (not owned).
void InstallBackend(Backend* backend);
// The installed backend; using the framework without one is a programming error.
Backend& CurrentBackend();
// The installed backend, or none.
Backend* InstalledBackend();

}  // namespace platform::gui
