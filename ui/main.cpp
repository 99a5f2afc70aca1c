// Sentinex: the security-advisory monitor.
#include <QApplication>
#include <clocale>

#include "ui/MonitorApp.h"

int main(int argc, char** argv) {
    // The core's text helpers work in the locale's character set.
    std::setlocale(LC_ALL, "");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    CMonitorApp theApp;
    theApp.InitInstance(argc, argv);
    return 0;
}
