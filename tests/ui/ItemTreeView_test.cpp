#include "ui/ItemTreeView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiTest.h"
#include "platform/ApplicationName.h"
#include "support/TempHome.h"
#include "tree/TreeEditRules.h"
#include "ui/ItemTreeModel.h"

namespace {

using Lines = std::vector<std::string>;

class RecordingSink : public TreeMessageSink {
public:
    void ShowTreeMessage(const std::string& text, const std::string& caption,
                         MessageIcon) override {
        texts.push_back(text);
        captions.push_back(caption);
    }
    Lines texts;
    Lines captions;
};

// Opens the view's protected drag handling to the tests.
class TestTreeView : public ItemTreeView {
public:
    using ItemTreeView::ItemTreeView;
    using ItemTreeView::startDrag;
};

// Server|Folder|Deep, Server|Item, Server|Other, Saved|Kept, Saved|Box|Inner, as the main
// window sets the tree up: drag of leaves only, "Saved" as the drop folder, the item popup.
class ItemTreeViewTest : public TempHomeTest {
protected:
    void SetUp() override {
        TempHomeTest::SetUp();
        m_dragData.setData(QString::fromLatin1(ItemTreeModel::kMimeType), "Server|Item");
        m_tree.SetMessageSink(&m_sink);
        m_server = m_tree.InsertItem("Server", 1, 1);
        m_folder = m_tree.InsertItem("Folder", 1, 1, m_server);
        m_deep = m_tree.InsertItem("Deep", 1, 1, m_folder);
        m_item = m_tree.InsertItem("Item", 1, 1, m_server);
        m_other = m_tree.InsertItem("Other", 0, 0, m_server);
        m_saved = m_tree.InsertItem("Saved", 0, 0);
        m_kept = m_tree.InsertItem("Kept", 1, 1, m_saved);
        m_box = m_tree.InsertItem("Box", 0, 0, m_saved);
        m_inner = m_tree.InsertItem("Inner", 0, 0, m_box);
        m_tree.EnableDrag(true);
        m_tree.SetLeafOnlyDrag(true);
        m_tree.SetDropFolder("Saved", true);
        m_tree.SetContextMenu(IDR_ITEM_POPUP, PrepareItemMenu);

        m_view = std::make_unique<TestTreeView>(m_tree);
        m_view->setGeometry(100, 100, 240, 300);
        m_view->expandAll();
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void TearDown() override {
        m_view.reset();
        TempHomeTest::TearDown();
    }

    QPoint Center(HTREEITEM item) const {
        return m_view->visualRect(m_view->Model()->IndexFromItem(item)).center();
    }

    // Every item in pre-order as "path=image".
    Lines TreeLines() const {
        Lines lines;
        m_tree.ForEachItemWithPath(m_tree.GetRootItem(), [&](HTREEITEM item,
                                                             std::string_view path) {
            lines.push_back(std::string(path) + "=" + std::to_string(m_tree.GetItemImage(item)));
        });
        return lines;
    }

    // Moves the drag to `at` the way the drag machinery tells the view: the drag enters the
    // viewport (which makes it the drop target) and moves there.
    void DeliverMove(const QPoint& at) {
        QDragEnterEvent enter(at, Qt::CopyAction, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &move);
    }

    // Drops onto `target` (null: empty space) as the drag machinery delivers it to the view.
    void DeliverDrop(HTREEITEM target) {
        const QPoint at = target ? Center(target) : QPoint(5, m_view->viewport()->height() - 3);
        DeliverMove(at);
        QDropEvent drop(at, Qt::CopyAction, &m_dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &drop);
    }

    // Runs the view's drag of `dragged` and drops it on `target` while the drag is under way.
    void DragAndDrop(HTREEITEM dragged, HTREEITEM target) {
        m_view->setCurrentIndex(m_view->Model()->IndexFromItem(dragged));
        During([&] { DeliverDrop(target); }, [&] { m_view->startDrag(Qt::CopyAction); });
    }

    // Runs `run` and, 50 ms into it (inside its event loop), `meanwhile`, then cancels a drag
    // that may still be under way. The timer goes with the call, whether it fired or not.
    static void During(const std::function<void()>& meanwhile, const std::function<void()>& run) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            meanwhile();
            QDrag::cancel();
        });
        timer.start(50);
        run();
    }

    CItemTree m_tree;
    RecordingSink m_sink;
    QMimeData m_dragData;
    std::unique_ptr<TestTreeView> m_view;
    HTREEITEM m_server, m_folder, m_deep, m_item, m_other, m_saved, m_kept, m_box, m_inner;
};

// --- The model adapter ----------------------------------------------------------------------

// The model tester's complaints, which it reports as warnings.
QStringList g_modelComplaints;

void RecordModelComplaint(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (QLatin1String(context.category) == QLatin1String("qt.modeltest"))
        g_modelComplaints << text;
}

TEST_F(ItemTreeViewTest, ModelFollowsSingleChangesRowByRowAndABulkChangeWithOneReset) {
    ItemTreeModel* model = m_view->Model();
    g_modelComplaints.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordModelComplaint);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    HTREEITEM added = m_tree.InsertItem("New", 1, 1, m_server);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][0].value<QModelIndex>(), model->IndexFromItem(m_server));
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(model->data(model->index(3, 0, model->IndexFromItem(m_server))).toString(), "New");

    m_tree.SetItemText(added, "Renamed");
    m_tree.SetItemImage(added, 2, 2);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), model->IndexFromItem(added));

    m_tree.DeleteItem(m_folder);  // with its child: one removal
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 0);
    EXPECT_EQ(model->rowCount(model->IndexFromItem(m_server)), 3);

    inserted.clear();
    removed.clear();
    changed.clear();
    m_tree.BeginBulkChange();
    m_tree.DeleteAllItems();
    for (int i = 0; i < 5; ++i)
        m_tree.InsertItem("Top " + std::to_string(i), 1, 1);
    m_tree.EndBulkChange();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(m_view->indexAt(QPoint(5, 5)).data().toString(), "Top 0");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_modelComplaints.isEmpty()) << g_modelComplaints.join('\n').toStdString();
}

TEST_F(ItemTreeViewTest, ShowsEachStatusWithItsImageFromTheStrip) {
    const QImage strip(QStringLiteral(":/images/tree_status.png"));
    ItemTreeModel* model = m_view->Model();
    // How half-transparent pixels round on their way through the pixmap conversions depends on
    // the processor, so the images are compared within a small tolerance.
    for (int status = 0; status < 4; ++status) {
        m_tree.SetItemImage(m_other, status, status);
        const QIcon icon =
            model->data(model->IndexFromItem(m_other), Qt::DecorationRole).value<QIcon>();
        const QImage shown = icon.pixmap(QSize(15, 15)).toImage();
        const QImage expected = strip.copy(status * 15, 0, 15, 15);
        EXPECT_TRUE(PixelsAlike(shown, expected)) << "status " << status;
        for (int image = 0; image < 4; ++image) {
            const QImage other = strip.copy(image * 15, 0, 15, 15);
            if (!PixelsAlike(other, expected)) {
                EXPECT_FALSE(PixelsAlike(shown, other)) << "status " << status << " as " << image;
            }
        }
    }
    m_tree.SetItemImage(m_other, 7, 7);
    EXPECT_TRUE(
        model->data(model->IndexFromItem(m_other), Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(ItemTreeViewTest, SelectionAndExpansionStayInStepBothWays) {
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, Center(m_item));
    EXPECT_EQ(m_tree.GetSelectedItem(), m_item);
    m_tree.SelectItem(m_kept);
    EXPECT_EQ(m_view->currentIndex(), m_view->Model()->IndexFromItem(m_kept));
    m_view->collapse(m_view->Model()->IndexFromItem(m_server));
    EXPECT_FALSE(m_tree.IsItemExpanded(m_server));
    m_tree.Expand(m_server, true);
    EXPECT_TRUE(m_view->isExpanded(m_view->Model()->IndexFromItem(m_server)));

    // A rebuild keeps what the tree says is open and selected.
    m_tree.BeginBulkChange();
    m_tree.SelectItem(m_inner);
    m_tree.EndBulkChange();
    EXPECT_TRUE(m_view->isExpanded(m_view->Model()->IndexFromItem(m_server)));
    EXPECT_EQ(m_view->currentIndex(), m_view->Model()->IndexFromItem(m_inner));
}

// --- Drag and drop --------------------------------------------------------------------------

// The drag runs through the view's own startDrag (QDrag::exec); the drop is delivered as the
// QDropEvent the drag machinery would send, from a timer inside the drag, which is then
// cancelled. Real pointer drags under Xvfb are not reliable enough to drive from a test.
TEST_F(ItemTreeViewTest, DropOntoSavedAppendsACopyAndSelectsItTheDraggedItemStays) {
    DragAndDrop(m_item, m_saved);
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Server|Folder=1", "Server|Folder|Deep=1",
                                  "Server|Item=1", "Server|Other=0", "Saved=0", "Saved|Kept=1",
                                  "Saved|Box=0", "Saved|Box|Inner=0", "Saved|Item=1"}));
    const HTREEITEM copy = m_tree.GetChildAt(m_saved, 2);
    EXPECT_EQ(m_tree.GetSelectedItem(), copy);
    EXPECT_EQ(m_view->currentIndex(), m_view->Model()->IndexFromItem(copy));
    EXPECT_TRUE(m_sink.texts.empty());
    EXPECT_FALSE(m_tree.IsDragging());

    // Onto an item directly inside "Saved": into "Saved" as well.
    DragAndDrop(m_other, m_kept);
    EXPECT_EQ(m_tree.GetItemText(m_tree.GetChildAt(m_saved, 3)), "Other");
}

struct DropCase {
    const char* name;
    const char* dragged;  // paths
    const char* target;
    const char* message;  // empty: no message
    int savedChildren;    // after the drop
    bool leafOnly = true;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.dragged << " onto " << c.target;
}

class DropRuleTest : public ItemTreeViewTest, public ::testing::WithParamInterface<DropCase> {
protected:
    HTREEITEM Find(const std::string& path) const {
        HTREEITEM found = nullptr;
        m_tree.ForEachItemWithPath(m_tree.GetRootItem(), [&](HTREEITEM item, std::string_view p) {
            if (p == path && !found)
                found = item;
        });
        return found;
    }
};

TEST_P(DropRuleTest, RefusesOrCopiesAsTheTreeRulesSay) {
    const DropCase& c = GetParam();
    m_tree.InsertItem("item", 1, 1, m_saved);  // differs from "Item" only in letter case
    m_tree.SetLeafOnlyDrag(c.leafOnly);
    ASSERT_TRUE(BeginItemDrag(m_tree, Find(c.dragged)));
    DeliverDrop(Find(c.target));
    EXPECT_EQ(m_sink.texts, c.message[0] ? Lines{c.message} : Lines{});
    for (const std::string& caption : m_sink.captions)
        EXPECT_EQ(caption, ApplicationName());
    EXPECT_EQ(m_tree.GetChildCount(m_saved), c.savedChildren);
    EXPECT_FALSE(m_tree.IsDragging());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DropRuleTest,
    ::testing::Values(
        DropCase{"Itself", "Saved|Kept", "Saved|Kept", "An item can't be dropped onto itself", 3},
        DropCase{"Parent", "Saved|Kept", "Saved", "An item can't be dropped onto its parent", 3},
        DropCase{"OwnChild", "Saved|Box", "Saved|Box|Inner",
                 "An item can't be dropped onto one of its children", 3, false},
        DropCase{"OutsideSaved", "Server|Item", "Server|Other",
                 "Items can only be dropped on the 'Saved' folder", 3},
        DropCase{"TwoLevelsInsideSaved", "Server|Item", "Saved|Box|Inner",
                 "Items can only be dropped on the 'Saved' folder", 3},
        DropCase{"SameNameIsQuietlyNotCopied", "Server|Other", "Saved", "", 4},
        DropCase{"SameNameInOtherCaseIsCopied", "Server|Item", "Saved|Kept", "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemTreeViewTest, OnlyLeavesOtherThanSavedCanBeDragged) {
    DragAndDrop(m_server, m_saved);
    EXPECT_EQ(m_sink.texts, Lines{"Only nodes with no children can be dragged"});
    DragAndDrop(m_saved, m_kept);
    EXPECT_EQ(m_sink.texts.size(), 1u);  // "Saved" is simply not dragged
    EXPECT_EQ(m_tree.GetChildCount(m_saved), 2);
    EXPECT_EQ(m_tree.GetChildCount(TVI_ROOT), 2);
}

TEST_F(ItemTreeViewTest, ADragThatEndsWithoutADropLeavesTheTreeAlone) {
    m_view->setCurrentIndex(m_view->Model()->IndexFromItem(m_item));
    During([] {}, [&] { m_view->startDrag(Qt::CopyAction); });
    EXPECT_FALSE(m_tree.IsDragging());
    EXPECT_EQ(m_tree.GetDragItem(), nullptr);
    DeliverDrop(m_saved);  // a later drop of something else does nothing
    EXPECT_EQ(m_tree.GetChildCount(m_saved), 2);
}

TEST_F(ItemTreeViewTest, RestingInTheTopBandScrollsUntilTheTop) {
    for (int i = 0; i < 40; ++i)
        m_tree.InsertItem("Filler " + std::to_string(i), 0, 0);
    QScrollBar* bar = m_view->verticalScrollBar();
    QTest::qWait(20);  // let the view lay the new rows out
    bar->setValue(3);
    ASSERT_EQ(bar->value(), 3);
    ASSERT_TRUE(BeginItemDrag(m_tree, m_item));
    DeliverMove(QPoint(20, 4));
    QTest::qWait(150);
    EXPECT_EQ(bar->value(), 2);  // one line after the first rest of 100 ms
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 1000));
    DeliverDrop(nullptr);
}

TEST_F(ItemTreeViewTest, RestingOverACollapsedFolderOpensItAndAnOpenOneStaysOpen) {
    ASSERT_TRUE(BeginItemDrag(m_tree, m_item));
    const QModelIndex box = m_view->Model()->IndexFromItem(m_box);
    QCursor::setPos(m_view->viewport()->mapToGlobal(Center(m_box)));  // the pointer rests too
    DeliverMove(Center(m_box));                                       // open already
    QTest::qWait(250);
    EXPECT_TRUE(m_view->isExpanded(box));

    const QModelIndex folder = m_view->Model()->IndexFromItem(m_folder);
    m_view->collapse(folder);
    DeliverMove(Center(m_folder));
    EXPECT_FALSE(m_view->isExpanded(folder));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_view->isExpanded(folder); }, 1000));
    EXPECT_TRUE(m_tree.IsItemExpanded(m_folder));
    DeliverDrop(nullptr);
}

// --- Focus ----------------------------------------------------------------------------------

// Taking the focus makes the first row the current one, the place where the keyboard starts;
// it does not select it, which would show it and mark it read. The user's own choice does.
TEST_F(ItemTreeViewTest, TakingTheFocusSelectsNothingTheUsersKeysDo) {
    m_view->clearFocus();
    m_view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_view.get()));
    m_view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(m_view->hasFocus());
    EXPECT_EQ(m_view->currentIndex(), m_view->Model()->IndexFromItem(m_server));
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_TRUE(m_view->selectionModel()->selectedIndexes().isEmpty());

    QTest::keyClick(m_view.get(), Qt::Key_Down);
    EXPECT_EQ(m_tree.GetSelectedItem(), m_folder);
}

// --- Delete key -----------------------------------------------------------------------------

TEST_F(ItemTreeViewTest, DeleteKeyDeletesOnlyDirectChildrenOfSaved) {
    m_view->setFocus();
    for (HTREEITEM kept : {m_item, m_inner}) {
        m_tree.SelectItem(kept);
        QTest::keyClick(m_view.get(), Qt::Key_Delete);
    }
    EXPECT_EQ(m_tree.GetCount(), 9);
    m_tree.SelectItem(m_box);  // a folder, but directly in "Saved"
    QTest::keyClick(m_view.get(), Qt::Key_Delete);
    EXPECT_EQ(TreeLines(), (Lines{"Server=1", "Server|Folder=1", "Server|Folder|Deep=1",
                                  "Server|Item=1", "Server|Other=0", "Saved=0", "Saved|Kept=1"}));
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
}

// --- Context menu ---------------------------------------------------------------------------

std::vector<bool> EnabledEntries(QMenu& menu) {
    std::vector<bool> enabled;
    for (QAction* action : menu.actions())
        enabled.push_back(action->isEnabled());
    return enabled;
}

TEST_F(ItemTreeViewTest, RightClickOpensThePopupForTheClickedItemWithoutSelectingIt) {
    m_tree.SelectItem(m_kept);
    QSignalSpy commands(m_view.get(), &ItemTreeView::itemCommand);
    QStringList texts;
    QString title;
    std::vector<bool> enabled;
    QTimer chooser;
    chooser.setSingleShot(true);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        title = menu->title();
        for (QAction* action : menu->actions())
            texts << action->text();
        enabled = EnabledEntries(*menu);
        menu->setActiveAction(menu->actions()[2]);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start(100);
    // QTest's click does not make the platform's context menu event; it is sent here as the
    // window system sends it with the press.
    const QPoint at = Center(m_other);
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, m_view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(m_view->viewport(), &request);
    EXPECT_EQ(title, "SnxPopup");
    EXPECT_EQ(texts,
              (QStringList{"Mark &read", "Mark &unread", "Copy to &Saved folder", "&Delete"}));
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(m_tree.GetContextItem(), m_other);
    EXPECT_EQ(m_tree.GetSelectedItem(), m_kept);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands[0][0].toInt(), ID_ITEM_COPY_TO_SAVED);
}

// The popup that opens during `request`, with where it stands and what it offers; it is closed
// again without a choice.
struct OpenedPopup {
    bool shown = false;
    QPoint pos;
    std::vector<bool> enabled;
};

OpenedPopup PopupDuring(const std::function<void()>& request) {
    OpenedPopup opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened.shown = true;
            opened.pos = menu->pos();
            opened.enabled = EnabledEntries(*menu);
            menu->close();
        }
    });
    closer.start(20);
    request();  // the popup's own event loop runs inside
    return opened;
}

// Qt can believe a window stands where it was created while the window manager has put it
// elsewhere; the click's own position (which the window system measured) still names the row,
// and the menu opens where the pointer really is.
TEST_F(ItemTreeViewTest, AClickNamesItsRowWhateverQtBelievesOfTheWindowsPlace) {
    const QPoint at = Center(m_other);
    const QPoint pointer = m_view->viewport()->mapToGlobal(at) + QPoint(240, 80);
    const OpenedPopup opened = PopupDuring([&] {
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, pointer);
        QApplication::sendEvent(m_view->viewport(), &request);
    });
    EXPECT_TRUE(opened.shown);
    EXPECT_EQ(m_tree.GetContextItem(), m_other);
    EXPECT_EQ(opened.pos, pointer);
    EXPECT_EQ(opened.enabled, (std::vector<bool>{false, true, true, false}));
}

// The menu key opens the popup for the current item (the one with the keyboard focus), below
// it, wherever the mouse pointer is. The request comes as Qt makes it for the focus widget.
TEST_F(ItemTreeViewTest, TheMenuKeyOpensThePopupForTheCurrentItem) {
    m_tree.SelectItem(m_kept);
    QCursor::setPos(m_view->viewport()->mapToGlobal(Center(m_other)));
    const QPoint at = m_view->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    const OpenedPopup opened = PopupDuring([&] {
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, m_view->mapToGlobal(at));
        QApplication::sendEvent(m_view.get(), &request);
    });
    EXPECT_TRUE(opened.shown);
    EXPECT_EQ(m_tree.GetContextItem(), m_kept);
    EXPECT_EQ(opened.enabled, (std::vector<bool>{true, false, false, true}));
    const QRect row = m_view->visualRect(m_view->Model()->IndexFromItem(m_kept));
    EXPECT_EQ(opened.pos, m_view->viewport()->mapToGlobal(row.bottomLeft()));
}

TEST_F(ItemTreeViewTest, PopupEntriesFollowTheClickedItem) {
    struct Case {
        HTREEITEM item;
        std::vector<bool> enabled;  // read, unread, copy, delete
    } cases[] = {
        {m_other, {false, true, true, false}},     // read, outside "Saved"
        {m_kept, {true, false, false, true}},      // unread, inside "Saved"
        {m_inner, {false, true, false, true}},     // deeper inside "Saved"
        {m_folder, {false, false, false, false}},  // a folder
        {m_saved, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        m_tree.SetContextItem(c.item);
        const std::unique_ptr<QMenu> menu = m_view->CreateItemMenu();
        EXPECT_EQ(EnabledEntries(*menu), c.enabled) << m_tree.GetItemText(c.item);
    }
    m_tree.SetItemImage(m_item, StatusAlert, StatusAlert);
    m_tree.SetContextItem(m_item);
    EXPECT_EQ(EnabledEntries(*m_view->CreateItemMenu()),
              (std::vector<bool>{true, true, true, false}));
}

TEST_F(ItemTreeViewTest, NoPopupOverEmptySpaceOrWithoutAMenu) {
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            shown = true;
            popup->close();
        }
    });
    closer.start(20);
    const QPoint empty(20, m_view->viewport()->height() - 5);
    QContextMenuEvent onEmpty(QContextMenuEvent::Mouse, empty,
                              m_view->viewport()->mapToGlobal(empty));
    QApplication::sendEvent(m_view->viewport(), &onEmpty);
    m_tree.SetContextMenu(0, nullptr);
    const QPoint onItem = Center(m_item);
    QContextMenuEvent noMenu(QContextMenuEvent::Mouse, onItem,
                             m_view->viewport()->mapToGlobal(onItem));
    QApplication::sendEvent(m_view->viewport(), &noMenu);
    QTest::qWait(60);
    EXPECT_FALSE(shown);
    EXPECT_EQ(m_tree.GetContextItem(), nullptr);
}

}  // namespace
