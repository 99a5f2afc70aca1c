#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QPixmap>
#include <array>

#include "tree/ItemTree.h"

// Shows a CItemTree in a Qt item view: one column, the item's name and its status image. The
// tree stays the only model; this adapter follows it through ItemTreeListener, row by row for
// single changes and with one reset for a bulk change (a rebuild).
class ItemTreeModel : public QAbstractItemModel, private ItemTreeListener {
    Q_OBJECT
public:
    // The tree must outlive the model.
    explicit ItemTreeModel(CItemTree& tree, QObject* parent = nullptr);
    ~ItemTreeModel() override;

    CItemTree& Tree() const { return m_tree; }
    // True while rows are being removed: the view's own moves of its current row then say
    // nothing about the tree's selection.
    bool IsRemovingRows() const { return m_bRemoving; }
    // The item an index stands for, or null for the invalid index.
    HTREEITEM ItemFromIndex(const QModelIndex& index) const;
    // The index of an item; the invalid index for null and TVI_ROOT.
    QModelIndex IndexFromItem(HTREEITEM item) const;
    // The 15 x 15 image of a status (0 to 3) with the selected image shown while the item is
    // selected; a status outside that range shows nothing.
    QIcon StatusImage(int image, int selectedImage) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drags carry the dragged item within this program only; the drop itself is handled by the
    // view with the tree's rules.
    static const char* const kMimeType;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }

private:
    void OnBulkChangeBegin() override;
    void OnBulkChangeEnd() override;
    void OnItemInserting(HTREEITEM parent, int row) override;
    void OnItemInserted(HTREEITEM item) override;
    void OnSubtreeRemoving(HTREEITEM item) override;
    void OnSubtreeRemoved(HTREEITEM parent) override;
    void OnItemChanged(HTREEITEM item) override;

    CItemTree& m_tree;
    bool m_bRemoving = false;
    std::array<QPixmap, 4> m_images;  // the status strip cut into its four images
    std::array<QIcon, 16> m_icons;    // one icon per pair of image and selected image
};
