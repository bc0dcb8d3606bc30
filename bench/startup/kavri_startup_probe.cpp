// KavriVPN as a user starts it, telling the start-up benchmark when its first frame is on screen.
#include "first_frame_probe.h"
#include "host_main.h"
#include "main_window.h"

int main(int argc, char *argv[])
{
    kavri::HostOptions options;
    // The window says it is shown once its first frame is on screen.
    options.onShown = [](kavri::MainWindow &) { announceFirstFrame(); };
    return kavri::runHost(argc, argv, options);
}
