/*
 * Installs, once per process, an accessibility factory that gives CSplitterBar and CSizeGrip
 * widgets the splitter and grip roles; it returns null for anything else.
 */
#include "ui/AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (className == QLatin1String("CSplitterBar"))
        return new QAccessibleWidget(widget, QAccessible::Splitter);
    if (className == QLatin1String("CSizeGrip"))
        return new QAccessibleWidget(widget, QAccessible::Grip);
    return nullptr;
}

}  // namespace

void InstallAccessibleControls() {
    // A function-local static is initialised once, so later calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(CreateInterface);
        return true;
    }();
    (void)installed;
}
