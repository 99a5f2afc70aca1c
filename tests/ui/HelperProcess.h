#pragma once

#include <QProcess>
#include <QStringList>

// A program that a test runs beside itself (a window manager, a bus daemon): it ends with the
// test program however that ends, and is stopped when the object goes.
class HelperProcess : public QProcess {
public:
    static constexpr int kWaitMilliseconds = 5000;

    HelperProcess();
    ~HelperProcess() override;

    // Starts the program; false when it could not be started.
    bool Launch(const QString& program, const QStringList& arguments);
};
