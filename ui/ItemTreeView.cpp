#include "ui/ItemTreeView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimerEvent>

#include "tree/TreeEditRules.h"
#include "ui/ItemTreeModel.h"
#include "ui/ScreenPosition.h"

namespace {

// Menu "SnxPopup" (IDR_ITEM_POPUP): its entries in the order the menu callback addresses them.
struct PopupEntry {
    int commandId;
    const char* text;
};
constexpr PopupEntry kPopupEntries[] = {
    {ID_ITEM_MARK_READ, "Mark &read"},
    {ID_ITEM_MARK_UNREAD, "Mark &unread"},
    {ID_ITEM_COPY_TO_SAVED, "Copy to &Saved folder"},
    {ID_ITEM_DELETE, "&Delete"},
};

// The menu callback's view of a QMenu.
class QtPopupMenu : public ItemPopupMenu {
public:
    explicit QtPopupMenu(QMenu& menu) : m_menu(menu) {}
    void EnableMenuItemByPosition(int position, bool enabled) override {
        const QList<QAction*> actions = m_menu.actions();
        if (position >= 0 && position < actions.size())
            actions[position]->setEnabled(enabled);
    }

private:
    QMenu& m_menu;
};

}  // namespace

ItemTreeView::ItemTreeView(CItemTree& tree, QWidget* parent)
    : QTreeView(parent), m_tree(tree), m_model(new ItemTreeModel(tree, this)) {
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setIconSize(QSize(15, 15));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);
    setDefaultDropAction(Qt::CopyAction);
    // The drag timer below scrolls the bands and opens a collapsed folder the pointer rests
    // on; the view's own versions would scroll at another pace and also close open folders.
    setAutoExpandDelay(-1);
    setAutoScroll(false);

    // Only a selection the user makes shows an item: the view also moves its current item by
    // itself (to the first row when it takes the focus), which must not open and mark it read.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SelectFromView(); });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (!m_bSyncing)
            m_tree.Expand(m_model->ItemFromIndex(index), true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_bSyncing)
            m_tree.Expand(m_model->ItemFromIndex(index), false);
    });
    // A reset forgets what was open and selected; take both from the tree again.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_bSyncing = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        RestoreExpansion(QModelIndex());
        m_bSyncing = false;
        ShowSelection();
    });
    m_tree.AddListener(this);
    RestoreExpansion(QModelIndex());
    ShowSelection();
}

ItemTreeView::~ItemTreeView() {
    m_tree.RemoveListener(this);
}

HTREEITEM ItemTreeView::HitTest(const QPoint& viewportPos) const {
    return m_model->ItemFromIndex(indexAt(viewportPos));
}

std::unique_ptr<QMenu> ItemTreeView::CreateItemMenu(QWidget* parent) {
    auto menu = std::make_unique<QMenu>(QStringLiteral("SnxPopup"), parent);
    for (const PopupEntry& entry : kPopupEntries)
        menu->addAction(QString::fromLatin1(entry.text))->setData(entry.commandId);
    if (const PrepareMenuCallback prepare = m_tree.GetPrepareMenuCallback()) {
        QtPopupMenu popup(*menu);
        prepare(m_tree, popup);
    }
    return menu;
}

// --- Selection and expansion ----------------------------------------------------------------

void ItemTreeView::SelectFromView() {
    if (m_bSyncing || m_model->IsRemovingRows())
        return;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    m_tree.SelectItem(selected.isEmpty() ? nullptr : m_model->ItemFromIndex(selected.first()));
}

void ItemTreeView::ShowSelection() {
    m_bSyncing = true;
    const QModelIndex index = m_model->IndexFromItem(m_tree.GetSelectedItem());
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
    m_bSyncing = false;
}

void ItemTreeView::RestoreExpansion(const QModelIndex& parent) {
    const int rows = m_model->rowCount(parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, 0, parent);
        const HTREEITEM item = m_model->ItemFromIndex(index);
        if (!m_tree.ItemHasChildren(item))
            continue;
        setExpanded(index, m_tree.IsItemExpanded(item));
        RestoreExpansion(index);
    }
}

// During a bulk change the model is being reset; the reset's end shows the selection.
void ItemTreeView::OnSelectionChanged(HTREEITEM) {
    if (!m_tree.IsInBulkChange())
        ShowSelection();
}

void ItemTreeView::OnItemExpandedChanged(HTREEITEM item) {
    m_bSyncing = true;
    setExpanded(m_model->IndexFromItem(item), m_tree.IsItemExpanded(item));
    m_bSyncing = false;
}

// --- Drag and drop --------------------------------------------------------------------------

// The rules decide whether the pressed item may be dragged; the copy is made at the drop, and
// a drag that ends anywhere else leaves the tree as it was.
void ItemTreeView::startDrag(Qt::DropActions) {
    const QModelIndex index = currentIndex();
    emit editStarting();
    if (!BeginItemDrag(m_tree, m_model->ItemFromIndex(index)))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model->mimeData({index}));
    const QRect rect = visualRect(index).intersected(viewport()->rect());
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(m_pressPos - rect.topLeft());
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    m_dragTimer.stop();
    if (m_tree.IsDragging()) {
        m_tree.SetDragging(false);
        m_tree.SetDragItem(nullptr);
    }
}

bool ItemTreeView::IsOwnDrag(const QDropEvent* event) const {
    return m_tree.IsDragging() &&
           event->mimeData()->hasFormat(QString::fromLatin1(ItemTreeModel::kMimeType));
}

void ItemTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    QTreeView::dragEnterEvent(event);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Shows the no-entry cursor over empty space and arms the drag timer in the bands and over a
// collapsed folder; every move restarts it, so it fires only once the pointer rests.
void ItemTreeView::dragMoveEvent(QDragMoveEvent* event) {
    m_dragTimer.stop();
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    QTreeView::dragMoveEvent(event);
    m_dragPos = event->position().toPoint();
    if (HitTest(m_dragPos)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    const HTREEITEM hovered = HitTest(m_dragPos);
    if (ScrollBand(m_dragPos) != 0 || IsCollapsedFolder(hovered))
        m_dragTimer.start(m_tree.GetScrollDelay(), this);
}

void ItemTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    m_dragTimer.stop();
    QTreeView::dragLeaveEvent(event);
}

void ItemTreeView::dropEvent(QDropEvent* event) {
    m_dragTimer.stop();
    if (!IsOwnDrag(event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    emit editStarting();
    DropDraggedItem(m_tree, HitTest(event->position().toPoint()));
}

int ItemTreeView::ScrollBand(const QPoint& viewportPos) const {
    const int margin = m_tree.GetScrollMargin();
    const int height = viewport()->height();
    if (viewportPos.y() >= 0 && viewportPos.y() <= margin)
        return -1;
    if (viewportPos.y() >= height - margin && viewportPos.y() <= height)
        return 1;
    return 0;
}

bool ItemTreeView::IsCollapsedFolder(HTREEITEM item) const {
    return item && m_tree.ItemHasChildren(item) && !isExpanded(m_model->IndexFromItem(item));
}

// While the drag rests in a band, one line per tick until the list cannot scroll further;
// then, or outside the bands, a collapsed folder under the pointer is opened.
void ItemTreeView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_dragTimer.timerId()) {
        QTreeView::timerEvent(event);
        return;
    }
    m_dragTimer.start(m_tree.GetScrollInterval(), this);
    if (const int band = ScrollBand(m_dragPos)) {
        QScrollBar* bar = verticalScrollBar();
        const int before = bar->value();
        bar->triggerAction(band < 0 ? QAbstractSlider::SliderSingleStepSub
                                    : QAbstractSlider::SliderSingleStepAdd);
        if (bar->value() != before)
            return;
    }
    m_dragTimer.stop();
    const HTREEITEM hovered = HitTest(m_dragPos);
    if (IsCollapsedFolder(hovered))
        expand(m_model->IndexFromItem(hovered));
}

// --- Keyboard and context menu --------------------------------------------------------------

void ItemTreeView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit editStarting();
        if (HandleDeleteKey(m_tree)) {
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

// A right click opens the popup for the clicked item (through the context menu event that the
// platform sends with the press) without selecting it; the press goes no further.
void ItemTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    m_pressPos = event->position().toPoint();
    QTreeView::mousePressEvent(event);
}

void ItemTreeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

// A click opens the popup for the item under the pointer, found from the event's own position:
// the window system measured it in the viewport, while a screen position mapped back would
// depend on where Qt believes the window is, which can lag behind where the window manager put
// it. The menu key opens it for the current item, below that item.
void ItemTreeView::contextMenuEvent(QContextMenuEvent* event) {
    if (m_tree.GetContextMenuId() == 0) {
        event->ignore();
        return;
    }
    event->accept();
    const bool bKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    // A mouse request reaches the view through its viewport, in viewport coordinates.
    const QModelIndex index = bKeyboard ? currentIndex() : indexAt(event->pos());
    const HTREEITEM item = m_model->ItemFromIndex(index);
    if (!item)
        return;
    m_tree.SetContextItem(item);
    emit editStarting();  // the menu grays what the tree does not allow now
    const QPoint at =
        bKeyboard ? ScreenPosition(viewport(), visualRect(index).bottomLeft()) : event->globalPos();
    const std::unique_ptr<QMenu> menu = CreateItemMenu(this);
    if (const QAction* chosen = menu->exec(at))
        emit itemCommand(chosen->data().toInt());
}
