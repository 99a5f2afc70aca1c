/*
 * Adapts CItemTree to QAbstractItemModel with one column. Each index carries its HTREEITEM as its
 * internal pointer, and TVI_ROOT, the invisible root, maps to the invalid index. Rows, parents,
 * texts and images are read from the tree on each call. Tree listener callbacks come as begin/end
 * pairs and are forwarded to Qt's reset, insert and remove notifications, so each begin must be
 * matched by its end. The status icons are built once from a resource strip into a 4 x 4 table of
 * normal and selected images.
 */
#include "ui/ItemTreeModel.h"

#include <QApplication>
#include <QMimeData>

#include "ui/ResourceImage.h"

const char* const ItemTreeModel::kMimeType = "application/x-sentinex-tree-item";

namespace {

constexpr int kImageCount = 4;

// Cuts the status strip (four images side by side, transparent where the mask colour was) into
// its images, sharp on the screen's pixel ratio.
std::array<QPixmap, kImageCount> LoadStatusImages() {
    // Without an application object the strip loads at ratio 1.
    const QPixmap strip = LoadResourcePixmap(QStringLiteral(":/images/tree_status.png"),
                                             qApp ? qApp->devicePixelRatio() : 1.0);
    std::array<QPixmap, kImageCount> images;
    // The strip's width is in device pixels: 120 pixels at ratio 2 gives four 30-pixel pieces,
    // each shown as 15 logical pixels.
    const int width = strip.width() / kImageCount;
    // A strip that failed to load leaves all four images null, so every icon is empty.
    for (int i = 0; i < kImageCount && !strip.isNull(); ++i) {
        images[i] = strip.copy(i * width, 0, width, strip.height());
        images[i].setDevicePixelRatio(strip.devicePixelRatio());
    }
    return images;
}

}  // namespace

ItemTreeModel::ItemTreeModel(CItemTree& tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree), m_images(LoadStatusImages()) {
    for (int image = 0; image < kImageCount; ++image) {
        for (int selected = 0; selected < kImageCount; ++selected) {
            // Table slot image * 4 + selected: image 2 with selected image 3 uses slot 11.
            QIcon& icon = m_icons[image * kImageCount + selected];
            icon.addPixmap(m_images[image], QIcon::Normal);
            icon.addPixmap(m_images[selected], QIcon::Selected);
        }
    }
    // Registered here and removed in the destructor, so the tree does not call a destroyed model.
    m_tree.AddListener(this);
}

ItemTreeModel::~ItemTreeModel() {
    m_tree.RemoveListener(this);
}

HTREEITEM ItemTreeModel::ItemFromIndex(const QModelIndex& index) const {
    return index.isValid() ? static_cast<HTREEITEM>(index.internalPointer()) : nullptr;
}

QModelIndex ItemTreeModel::IndexFromItem(HTREEITEM item) const {
    if (!item || item == TVI_ROOT)
        return {};
    return createIndex(m_tree.GetItemRow(item), 0, item);
}

QIcon ItemTreeModel::StatusImage(int image, int selectedImage) const {
    const auto inRange = [](int status) { return status >= 0 && status < kImageCount; };
    // Checked before indexing the 16-slot table.
    if (!inRange(image) || !inRange(selectedImage))
        return {};
    return m_icons[image * kImageCount + selectedImage];
}

QModelIndex ItemTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0)
        return {};
    // An invalid parent means the top level, which the tree addresses as TVI_ROOT.
    const HTREEITEM owner = parent.isValid() ? ItemFromIndex(parent) : TVI_ROOT;
    const HTREEITEM child = m_tree.GetChildAt(owner, row);
    // A row past the last child gives no item, hence the invalid index.
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex ItemTreeModel::parent(const QModelIndex& child) const {
    // A top-level item's parent, whether null or TVI_ROOT, becomes the invalid index.
    return IndexFromItem(m_tree.GetParentItem(ItemFromIndex(child)));
}

int ItemTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return m_tree.GetChildCount(parent.isValid() ? ItemFromIndex(parent) : TVI_ROOT);
}

int ItemTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool ItemTreeModel::hasChildren(const QModelIndex& parent) const {
    return parent.isValid() ? m_tree.ItemHasChildren(ItemFromIndex(parent))
                            : m_tree.GetChildCount(TVI_ROOT) > 0;
}

QVariant ItemTreeModel::data(const QModelIndex& index, int role) const {
    const HTREEITEM item = ItemFromIndex(index);
    if (!item)
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole: {
            const std::string_view name = m_tree.GetItemText(item);
            // The length is passed because a string_view need not end in a null byte.
            return QString::fromLocal8Bit(name.data(), static_cast<qsizetype>(name.size()));
        }
        case Qt::DecorationRole:
            return StatusImage(m_tree.GetItemImage(item), m_tree.GetItemSelectedImage(item));
        default:
            return {};
    }
}

Qt::ItemFlags ItemTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid item may be dragged and dropped onto; whether the drop is allowed is decided
    // elsewhere.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList ItemTreeModel::mimeTypes() const {
    return {QString::fromLatin1(kMimeType)};
}

QMimeData* ItemTreeModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    // Only the first index is carried, as its tree path in UTF-8.
    data->setData(
        QString::fromLatin1(kMimeType),
        QString::fromLocal8Bit(m_tree.GetItemPath(ItemFromIndex(indexes.first()))).toUtf8());
    return data;
}

// --- Following the tree ---------------------------------------------------------------------

void ItemTreeModel::OnBulkChangeBegin() {
    beginResetModel();
}

void ItemTreeModel::OnBulkChangeEnd() {
    endResetModel();
}

void ItemTreeModel::OnItemInserting(HTREEITEM parent, int row) {
    // The row is the position the new item will take under its parent.
    beginInsertRows(IndexFromItem(parent), row, row);
}

void ItemTreeModel::OnItemInserted(HTREEITEM) {
    endInsertRows();
}

void ItemTreeModel::OnSubtreeRemoving(HTREEITEM item) {
    // The row is read before removal, while the item is still in the tree.
    const int row = m_tree.GetItemRow(item);
    // Set before beginRemoveRows, so that selection moves Qt makes during the removal can be
    // recognised through IsRemovingRows.
    m_bRemoving = true;
    beginRemoveRows(IndexFromItem(m_tree.GetParentItem(item)), row, row);
}

void ItemTreeModel::OnSubtreeRemoved(HTREEITEM) {
    endRemoveRows();
    m_bRemoving = false;
}

void ItemTreeModel::OnItemChanged(HTREEITEM item) {
    const QModelIndex changed = IndexFromItem(item);
    // Only the roles the tree can change are named, so views repaint just those.
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::ToolTipRole, Qt::DecorationRole});
}
