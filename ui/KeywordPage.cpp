/*
 * Builds one keyword tab page: a check list on the left and a side column holding an edit, Add and
 * Remove. The constructor names the controls after their dialog ids, ties each button's enabled
 * state to the edit's text or the list's selection, and reads the list through
 * PersistItems(false). It adds the platform names only when the list is still empty after that.
 * OnAdd and OnRemove change only the list, and the event filter turns Enter in the edit into a
 * click on Add.
 */
#include "ui/KeywordPage.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What an empty list offers to check.
constexpr const char* kPlatformNames[] = {"BSD",          "Linux",   "Windows",    "Windows NT",
                                          "Windows 2000", "Solaris", "Web Scripts"};

}  // namespace

CKeywordPage::CKeywordPage(const std::string& section, const ControlIds& ids, QWidget* parent)
    : QWidget(parent),
      m_pList(new CPersistentCheckListBox(this)),
      m_pEdit(new QLineEdit(this)),
      m_pAdd(new QPushButton(QStringLiteral("Add"), this)),
      m_pRemove(new QPushButton(QStringLiteral("Remove"), this)),
      m_pSideColumn(new QWidget(this)),
      m_pSide(new QVBoxLayout(m_pSideColumn)) {
    // Section and control id are set before PersistItems at the end of the constructor.
    m_pList->SetSection(section);
    m_pList->SetControlId(ids.list);
    m_pList->setObjectName(QStringLiteral("list%1").arg(ids.list));
    m_pEdit->setObjectName(QStringLiteral("edit%1").arg(ids.edit));
    m_pAdd->setObjectName(QStringLiteral("add%1").arg(ids.add));
    m_pRemove->setObjectName(QStringLiteral("remove%1").arg(ids.remove));
    // The lambdas below enable Add only while the edit holds text, and Remove only while the list
    // has a selection.
    m_pAdd->setEnabled(false);
    m_pRemove->setEnabled(false);

    m_pSide->addWidget(m_pEdit);
    for (QPushButton* button : {m_pAdd, m_pRemove}) {
        auto* row = new QHBoxLayout;
        // Each button gets its own row, indented 6 pixels and pushed left by the stretch.
        row->addSpacing(6);
        row->addWidget(button);
        row->addStretch();
        m_pSide->addLayout(row);
    }
    m_pSide->addStretch();
    // With no margins, the column's size hint is its contents alone, which SideColumnWidthHint
    // reports.
    m_pSide->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addWidget(m_pSideColumn);

    connect(m_pAdd, &QPushButton::clicked, this, &CKeywordPage::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CKeywordPage::OnRemove);
    connect(m_pEdit, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_pAdd->setEnabled(!text.isEmpty()); });
    connect(m_pList, &QListWidget::itemSelectionChanged, this,
            [this] { m_pRemove->setEnabled(!m_pList->selectedItems().isEmpty()); });
    m_pEdit->installEventFilter(this);

    m_pList->PersistItems(false);
    if (m_pList->GetCount() == 0) {
        // AddString without SetCheck, so these names start unchecked.
        for (const char* name : kPlatformNames)
            m_pList->AddString(name);
    }
}

int CKeywordPage::SideColumnWidthHint() const {
    return m_pSideColumn->sizeHint().width();
}

void CKeywordPage::SetSideColumnWidth(int width) {
    m_pSideColumn->setFixedWidth(width);
}

void CKeywordPage::OnAdd() {
    // AddString's returned row is where the new entry is checked.
    const int index = m_pList->AddString(m_pEdit->text().toLocal8Bit().toStdString());
    m_pList->SetCheck(index, PersistentCheckList::Checked);
    m_pEdit->clear();
    m_pEdit->setFocus();
}

void CKeywordPage::OnRemove() {
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    // Only the first selected entry is deleted.
    if (!selected.isEmpty())
        m_pList->DeleteString(m_pList->row(selected.first()));
}

// Enter in the edit presses Add, the page's default button, and never closes the dialog.
bool CKeywordPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_pAdd->isEnabled())
                m_pAdd->click();
            // The key is swallowed even while Add is disabled, so Enter on an empty edit does
            // nothing.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
