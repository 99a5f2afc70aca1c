#pragma once

// The application object: sets the company key of the settings, runs the main window as a
// modal window with the contents address, and ends the program when the window ends.
//
// One program works on the files of a working directory at a time. A start in a directory
// where Sentinex already runs asks that one to bring its window to the front (out of the tray
// if it is hidden there) and ends; when the holder cannot be asked (a sentinex-check, or
// another user's Sentinex), a message box says who holds the directory.
class CMonitorApp {
public:
    // Needs a QApplication. Always false: the program ends once the main window has ended.
    bool InitInstance(int argc, const char* const* argv);
};
