#include "ui/AsideWorker.h"

#include <QEventLoop>
#include <exception>
#include <thread>

void RunWithEventsFlowing(const std::function<void()>& work) {
    QEventLoop loop;
    std::exception_ptr error;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Posted, so the loop ends even when it has not begun yet.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // Should anything else have ended the loop (the application quitting), the work refers to
    // the caller's objects: it is waited for all the same.
    worker.join();
    if (error)
        std::rethrow_exception(error);
}
