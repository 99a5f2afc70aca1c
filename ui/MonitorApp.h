#pragma once

// The application object: sets the company key of the settings, runs the main window as a
// modal window with the contents address, and ends the program when the window ends.
class CMonitorApp {
public:
    // Needs a QApplication. Always false: the program ends once the main window has ended.
    bool InitInstance(int argc, const char* const* argv);
};
