// Sentinex: the security-advisory monitor.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <string>

#include "app/InstallLayout.h"
#include "platform/ApplicationName.h"
#include "platform/FreeMemory.h"
#include "ui/MonitorApp.h"

int main(int argc, char** argv) {
    // Before any thread starts: the toolkit's, the browser engine's, the refresh's workers.
    ShareOneHeapAmongThreads();
    // The core's text helpers work in the locale's character set.
    std::setlocale(LC_ALL, "");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The desktop finds the program's menu entry and icon under this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(SENTINEX_APP_ID));
    // Started from the menu, an installed program would otherwise keep its files wherever the
    // menu happened to start it.
    std::string error;
    if (!EnterProgramWorkingDirectory(error)) {
        const QString text =
            QString::fromLocal8Bit(error.c_str()) +
            QStringLiteral("\nThis time Sentinex keeps its files in %1.").arg(QDir::currentPath());
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        QMessageBox::warning(nullptr, QString::fromLocal8Bit(ApplicationName().c_str()), text);
    }
    CMonitorApp theApp;
    theApp.InitInstance(argc, argv);
    return 0;
}
