/*
 * Keeps a QListWidget in step with a PersistentCheckList, which holds the entries and their check
 * states while the widget mirrors them. Changes made through the methods go to the list first and
 * then to the widget's items, with m_bFilling set so the itemChanged handler does not write them
 * back. The user's clicks reach the list only through that handler. A load rebuilds every item
 * from the list.
 */
#include "ui/PersistentCheckListBox.h"

namespace {

// Any value other than Checked or Indeterminate shows as unchecked.
Qt::CheckState ToQt(int check) {
    switch (check) {
        case PersistentCheckList::Checked:
            return Qt::Checked;
        case PersistentCheckList::Indeterminate:
            return Qt::PartiallyChecked;
        default:
            return Qt::Unchecked;
    }
}

int FromQt(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return PersistentCheckList::Checked;
        case Qt::PartiallyChecked:
            return PersistentCheckList::Indeterminate;
        default:
            return PersistentCheckList::Unchecked;
    }
}

}  // namespace

CPersistentCheckListBox::CPersistentCheckListBox(QWidget* parent) : QListWidget(parent) {
    m_list.m_bHasWindow = true;
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    // itemChanged fires for the user's clicks and for this class's own setCheckState calls alike;
    // OnItemChanged tells them apart by m_bFilling.
    connect(this, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { OnItemChanged(item); });
}

CPersistentCheckListBox::~CPersistentCheckListBox() {
    PersistItems(true);
}

void CPersistentCheckListBox::PersistItems(bool bSave) {
    m_list.PersistItems(bSave);
    if (bSave)
        return;
    // After a load the widget is cleared and rebuilt from the list, so its rows match the list's
    // order and states.
    m_bFilling = true;
    clear();
    for (int i = 0; i < m_list.GetCount(); ++i)
        addItem(MakeItem(i));
    m_bFilling = false;
}

QListWidgetItem* CPersistentCheckListBox::MakeItem(int index) const {
    auto* item = new QListWidgetItem(QString::fromLocal8Bit(m_list.GetText(index)));
    // Two states for the user; an indeterminate state comes only from the store.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(ToQt(m_list.GetCheck(index)));
    return item;
}

int CPersistentCheckListBox::AddString(const std::string& text) {
    const int index = m_list.AddString(text);
    m_bFilling = true;
    // The list puts the entry in its sorted place; inserting at the same index keeps widget rows
    // and list entries aligned.
    insertItem(index, MakeItem(index));
    m_bFilling = false;
    return index;
}

void CPersistentCheckListBox::DeleteString(int index) {
    if (index < 0 || index >= m_list.GetCount())
        return;
    m_list.DeleteString(index);
    delete takeItem(index);
}

void CPersistentCheckListBox::SetCheck(int index, int check) {
    if (index < 0 || index >= m_list.GetCount())
        return;
    m_list.SetCheck(index, check);
    m_bFilling = true;
    item(index)->setCheckState(ToQt(check));
    m_bFilling = false;
}

void CPersistentCheckListBox::OnItemChanged(QListWidgetItem* changed) {
    const int index = row(changed);
    if (!m_bFilling && index >= 0 && index < m_list.GetCount())
        m_list.SetCheck(index, FromQt(changed->checkState()));
}

QSize CPersistentCheckListBox::sizeHint() const {
    // With a line height of 15 and a frame of 1, the height is (15 + 2) * 9 + 2 = 155.
    const QFontMetrics metrics = fontMetrics();
    const int margins = 2 * frameWidth();
    return {metrics.averageCharWidth() * 20 + 2 * metrics.height() + margins,
            (metrics.height() + 2) * 9 + margins};
}
