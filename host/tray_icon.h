#pragma once

namespace kavri {

// What the main window asks of the notification-area icon. The window works without one, and
// then every close ends the program.
class TrayIcon
{
public:
    virtual ~TrayIcon() = default;
    // True when a close request should only hide the window: no quit was asked for and the
    // icon is (or could again be put) in the notification area.
    virtual bool hideOnClose() = 0;
    // Asked when a close would not hide: true when the close was handed to the app's exit flow,
    // which asks what it must (a connected user is not dropped silently) and then ends the
    // program itself; the window stays meanwhile.
    virtual bool closeThroughTheApp() { return false; }
};

} // namespace kavri
