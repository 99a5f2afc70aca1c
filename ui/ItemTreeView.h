#pragma once

#include <QBasicTimer>
#include <QPoint>
#include <QTreeView>
#include <memory>

#include "tree/ItemTree.h"

class QMenu;
class ItemTreeModel;

// The tree pane: shows a CItemTree with its status images and lets the user edit it the few
// ways the tree's rules allow. A leaf can be dragged and dropped as a copy (into the drop
// folder), the Delete key deletes, and a right click opens the item popup for the clicked item
// (the menu key for the current one), whose chosen command is handed to the owner through
// itemCommand. Selection and expansion are kept in step with the tree both ways; moving the
// current item alone (as taking the focus does) selects nothing.
class ItemTreeView : public QTreeView, private ItemTreeListener {
    Q_OBJECT
public:
    // The tree must outlive the view.
    explicit ItemTreeView(CItemTree& tree, QWidget* parent = nullptr);
    ~ItemTreeView() override;

    CItemTree& Tree() const { return m_tree; }
    ItemTreeModel* Model() const { return m_model; }

    // The item under a point of the viewport, or null over empty space.
    HTREEITEM HitTest(const QPoint& viewportPos) const;
    // The popup menu ("SnxPopup") for the tree's context item, its entries enabled or grayed by
    // the tree's menu callback. Each entry's data is its command id.
    std::unique_ptr<QMenu> CreateItemMenu(QWidget* parent = nullptr);

signals:
    // The user begins an edit (a drag, a drop, the Delete key, the item popup): the owner lets
    // whatever holds the tree unchanged for a moment (the tree file being written) end first.
    void editStarting();
    // The user chose an entry of the item popup; the owner carries it out on the tree's
    // context item (OnItemCommand).
    void itemCommand(int commandId);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnSelectionChanged(HTREEITEM item) override;
    void OnItemExpandedChanged(HTREEITEM item) override;

    void ShowSelection();
    void RestoreExpansion(const QModelIndex& parent);
    void SelectFromView();
    bool IsOwnDrag(const QDropEvent* event) const;
    bool IsCollapsedFolder(HTREEITEM item) const;
    // Which auto-scroll band a viewport point lies in: -1 top, 1 bottom, 0 neither.
    int ScrollBand(const QPoint& viewportPos) const;

    CItemTree& m_tree;
    ItemTreeModel* m_model;
    QBasicTimer m_dragTimer;  // a drag rests: scroll a band, open a folder
    QPoint m_dragPos;         // last drag position, in viewport coordinates
    QPoint m_pressPos;        // where the left button went down, where a drag begins
    bool m_bSyncing = false;  // a selection or expansion is being copied from the tree
};
