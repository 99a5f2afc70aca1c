#pragma once

#include <QListWidget>
#include <string>
#include <vector>

#include "app/PersistentCheckList.h"

// A keyword list with a check box per entry, kept in one section of the settings store. The
// entries live in a PersistentCheckList, sorted by text without regard to letter case; the
// widget shows them and follows the user's clicks. A click on an entry's box or the Space key
// on the selected entry toggles it between unchecked and checked; an entry stored as
// indeterminate shows as such until it is toggled. The list saves itself to its section when
// the widget is destroyed.
class CPersistentCheckListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CPersistentCheckListBox(QWidget* parent = nullptr);
    ~CPersistentCheckListBox() override;

    // The section in the store; without one, "CheckList<control id>".
    void SetSection(const std::string& section) { m_list.m_strSection = section; }
    void SetControlId(int id) { m_list.m_nControlId = id; }

    // true: saves the entries to the section; false: adds the stored entries to the list.
    void PersistItems(bool bSave);
    int GetCheckedItems(std::vector<std::string>& checked) const {
        return m_list.GetCheckedItems(checked);
    }
    bool DiffersFrom(const std::vector<std::string>& other) const {
        return m_list.DiffersFrom(other);
    }

    // Adds an unchecked entry in its sorted place and returns its index.
    int AddString(const std::string& text);
    void DeleteString(int index);
    int GetCount() const { return m_list.GetCount(); }
    const std::string& GetText(int index) const { return m_list.GetText(index); }
    int GetCheck(int index) const { return m_list.GetCheck(index); }
    void SetCheck(int index, int check);

    // Room for a keyword list: about twenty characters across and nine entries down.
    QSize sizeHint() const override;

private:
    QListWidgetItem* MakeItem(int index) const;
    void OnItemChanged(QListWidgetItem* item);

    PersistentCheckList m_list;
    bool m_bFilling = false;  // the widget is being set from the list
};
