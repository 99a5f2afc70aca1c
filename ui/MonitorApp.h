#pragma once

// The application object: sets the company key of the settings, runs the main window as a
// modal window with the contents address, and ends the program when the window ends.
class CMonitorApp {
public:
    // Where the maker publishes the redirector page; "/test <address>" replaces it.
    static constexpr char kDefaultContentsUrl[] = "http://www.corvane.net/monitor/data.html";
    static constexpr char kCompanyKey[] = "Corvane.Net";

    // Needs a QApplication. Always false: the program ends once the main window has ended.
    bool InitInstance(int argc, const char* const* argv);
};
