// Keyboard and screen-reader access to the main window: every control has a name and a role
// in Qt's accessibility tree, the Tab key goes through the window as it is laid out, and the
// image buttons show which of them has the keyboard focus.

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

#include "MonitorDlgFixture.h"
#include "ui/ImageButton.h"

namespace {

class AccessibilityTest : public MonitorDlgTest {
protected:
    TestMonitorDlg& ShowWindow() {
        TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
        dlg.OnInitDialog();
        dlg.ShowInitialState();
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        return dlg;
    }

    // The named control of the main window that holds the keyboard focus (a browser pane gives
    // it to a widget inside).
    QString FocusedControl() const {
        for (QWidget* widget = QApplication::focusWidget(); widget;
             widget = widget->parentWidget()) {
            if (widget->parentWidget() == m_dlg.get() && !widget->objectName().isEmpty())
                return widget->objectName();
        }
        return QStringLiteral("(none)");
    }
};

struct Described {
    const char* control;
    QAccessible::Role role;
    const char* name;
};

TEST_F(AccessibilityTest, EveryControlHasANameAndARole) {
    ShowWindow();
    const Described controls[] = {
        {"Settings", QAccessible::Button, "Settings"},
        {"Help", QAccessible::Button, "Help"},
        {"Update", QAccessible::Button, "Update"},
        {"Exit", QAccessible::Button, "Exit"},
        {"Minimize", QAccessible::Button, "Minimize"},
        {"Maximize", QAccessible::Button, "Maximize"},
        {"Restore", QAccessible::Button, "Restore"},
        {"Close", QAccessible::Button, "Close"},
        {"VerticalBar", QAccessible::Splitter, "Divider between the tree and the page"},
        {"HorizontalBar", QAccessible::Splitter, "Divider above the banner"},
        {"SizeGrip", QAccessible::Grip, "Resize window"},
        {"Tree", QAccessible::Tree, "Advisories"},
        {"ContentPane", QAccessible::Client, "Advisory page"},
        {"BannerPane", QAccessible::Client, "Banner"},
        {"Online", QAccessible::Graphic, "Online"},
        {"Offline", QAccessible::Graphic, "Offline"},
    };
    for (const Described& c : controls) {
        QAccessibleInterface* described =
            QAccessible::queryAccessibleInterface(Child<QWidget>(c.control));
        ASSERT_NE(described, nullptr) << c.control;
        EXPECT_EQ(described->role(), c.role) << c.control;
        EXPECT_EQ(described->text(QAccessible::Name).toStdString(), c.name) << c.control;
    }
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(m_dlg.get());
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Sentinex");
    // The buttons explain themselves to the pointer and to screen readers alike.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Child<QWidget>("Minimize"))
                  ->text(QAccessible::Description)
                  .toStdString(),
              "Hide the window in the notification area");
}

// The keys start in the tree; Tab goes through the command buttons, the window buttons, the
// tree and the two panes, and passing through the tree opens nothing in it.
TEST_F(AccessibilityTest, TabFollowsTheLayoutAndPassingTheTreeOpensNothing) {
    TestMonitorDlg& dlg = ShowWindow();
    const QUrl start = PaneUrl("ContentPane");
    EXPECT_EQ(FocusedControl(), "Tree");  // where the keys start
    Child<QWidget>("Settings")->setFocus(Qt::TabFocusReason);
    // A browser pane answers Tab from its page, a moment later.
    const auto press = [this](Qt::KeyboardModifiers modifiers) {
        const QString before = FocusedControl();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QTest::qWaitFor([&] { return FocusedControl() != before; }, 10000)
                   ? FocusedControl()
                   : QStringLiteral("(stayed)");
    };
    QStringList forward{FocusedControl()};
    for (int n = 0; n < 10; ++n)
        forward << press(Qt::NoModifier);
    EXPECT_EQ(forward.join(QLatin1Char(' ')).toStdString(),
              "Settings Help Update Exit Minimize Maximize Close Tree ContentPane BannerPane "
              "Settings");
    QStringList backward;
    for (int n = 0; n < 3; ++n)
        backward << press(Qt::ShiftModifier);
    EXPECT_EQ(backward.join(QLatin1Char(' ')).toStdString(), "BannerPane ContentPane Tree");
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(PaneUrl("ContentPane"), start);
}

// With the focus an image button wears a ring over its bitmap; without it, only the bitmap.
TEST_F(AccessibilityTest, ImageButtonsShowTheKeyboardFocus) {
    ShowWindow();
    auto* settings = Child<CImageButton>("Settings");
    Child<QWidget>("Help")->setFocus(Qt::TabFocusReason);
    const QImage plain = settings->grab().toImage();
    settings->setFocus(Qt::TabFocusReason);
    const QImage focused = settings->grab().toImage();
    ASSERT_EQ(plain.size(), focused.size());
    // The ring runs along the edge: every side changes.
    const int w = plain.width(), h = plain.height();
    for (const QPoint p :
         {QPoint(w / 2, 1), QPoint(w / 2, h - 2), QPoint(1, h / 2), QPoint(w - 2, h / 2)})
        EXPECT_NE(plain.pixel(p), focused.pixel(p)) << p.x() << "," << p.y();
}

}  // namespace
