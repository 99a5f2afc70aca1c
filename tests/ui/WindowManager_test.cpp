// The main window under a window manager, driven through the X server: the window manager
// places the window itself, and clicks and keys carry the positions the X server measured.

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "MonitorDlgFixture.h"
#include "UiTest.h"
#include "WindowManager.h"
#include "ui/ItemTreeModel.h"
#include "ui/ItemTreeView.h"
#include "ui/SettingsDlg.h"

namespace {

class WindowManagerTest : public MonitorDlgTest {
protected:
    void SetUp() override {
        MonitorDlgTest::SetUp();
        ASSERT_TRUE(m_openbox.Running()) << "openbox did not take the screen";
    }

    // The main window on its first start: no saved rectangle, so the window manager places it
    // (openbox: in the middle of the screen, away from the origin).
    TestMonitorDlg& ShowPlacedWindow() {
        TestMonitorDlg& dlg = MakeDlg(m_server.Url("/data.html"));
        dlg.OnInitDialog();
        dlg.ShowInitialState();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !OpenboxSession::WindowGeometry(dlg).topLeft().isNull(); }));
        return dlg;
    }

    // Runs `request` and notes the item popup that it opens (which is then closed unused).
    HTREEITEM PopupItemDuring(const std::function<void()>& request, QPoint* menuPos = nullptr) {
        bool shown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = true;
                if (menuPos)
                    *menuPos = OpenboxSession::WindowGeometry(*menu).topLeft();
                menu->close();
            }
        });
        closer.start(20);
        m_dlg->m_tree.SetContextItem(nullptr);
        request();
        return QTest::qWaitFor([&] { return shown; }, 2000) ? m_dlg->m_tree.GetContextItem()
                                                            : nullptr;
    }

    ItemTreeView* Tree() const { return Child<ItemTreeView>("Tree"); }
    QPoint RowCentre(HTREEITEM item) const {
        return Tree()->visualRect(Tree()->Model()->IndexFromItem(item)).center();
    }

    OpenboxSession m_openbox;
};

TEST_F(WindowManagerTest, ARightClickOpensTheMenuOfTheRowUnderThePointer) {
    TestMonitorDlg& dlg = ShowPlacedWindow();
    const QRect placed = OpenboxSession::WindowGeometry(dlg);
    EXPECT_NE(placed.topLeft(), QPoint(0, 0));
    const HTREEITEM tips = dlg.m_tree.GetNextSiblingItem(dlg.m_tree.GetRootItem());
    ASSERT_EQ(dlg.m_tree.GetItemText(tips), "Tips");

    QPoint menuPos;
    const QPoint row = RowCentre(tips);
    EXPECT_EQ(PopupItemDuring([&] { ASSERT_TRUE(realpointer::Click(*Tree()->viewport(), row, 3)); },
                              &menuPos),
              tips);
    // The menu opens at the pointer.
    const QPoint pointer = placed.topLeft() + Tree()->viewport()->mapTo(&dlg, row);
    EXPECT_LE((menuPos - pointer).manhattanLength(), 4)
        << menuPos.x() << "," << menuPos.y() << " for " << pointer.x() << "," << pointer.y();
    EXPECT_EQ(dlg.m_tree.GetSelectedItem(), nullptr);  // the click selects nothing
}

TEST_F(WindowManagerTest, TheMenuKeyOpensTheMenuOfTheCurrentRow) {
    TestMonitorDlg& dlg = ShowPlacedWindow();
    const HTREEITEM news = dlg.m_tree.GetRootItem();
    dlg.m_tree.SelectItem(news);
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    Tree()->setFocus();
    EXPECT_EQ(PopupItemDuring([] { ASSERT_TRUE(realkeyboard::Type("Menu")); }), news);
}

TEST_F(WindowManagerTest, SettingsOpenOverTheMiddleOfTheWindow) {
    TestMonitorDlg& dlg = ShowPlacedWindow();
    const QRect window = OpenboxSession::WindowGeometry(dlg);
    QRect settings;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
            return;
        settings = OpenboxSession::WindowGeometry(*dialog);
        dialog->reject();  // closes it as Done does
    });
    looker.start(50);
    dlg.OnSettings();
    ASSERT_FALSE(settings.isEmpty());
    // The dialog's frame is centred; the title bar above puts the dialog's own area a little
    // lower.
    const QPoint offset = settings.center() - window.center();
    EXPECT_TRUE(std::abs(offset.x()) <= 8 && offset.y() >= 0 && offset.y() <= 48)
        << "settings " << ::testing::PrintToString(settings) << ", window "
        << ::testing::PrintToString(window);
}

}  // namespace
