#pragma once

#include <string>
#include <string_view>
#include <vector>

// A keyword list with a check state per entry that keeps itself in one profile section, the
// model under the settings dialog's check-list widgets. The section holds "ItemCount" (an
// integer) and "Item0" ... "Item<ItemCount-1>" (strings): the entry's text preceded by the
// byte 0x01 when it is checked, 0x02 when it is indeterminate, nothing when it is unchecked.
//
// The entries are sorted by text, ignoring letter case, as the list shows them. A list
// without a window (m_bHasWindow false) answers GetCheckedItems from the store; a widget that
// wraps the list sets m_bHasWindow and keeps the entries in step with what the user clicks.
class PersistentCheckList {
public:
    enum CheckState { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    PersistentCheckList() = default;

    // The section in use: m_strSection, or "CheckList<control id>" when that is empty.
    std::string SectionName() const;

    // true: writes "ItemCount" and every entry in display order, in one replacement of the
    // store; values of a longer earlier list stay in place. false: adds the stored entries
    // (empty ones skipped) to the list. Both do nothing while m_bPersist is false.
    void PersistItems(bool bSave);

    // Fills checked with the checked entries' texts (indeterminate ones are not checked) and
    // returns their number.
    int GetCheckedItems(std::vector<std::string>& checked) const;

    // True when the checked entries differ from other, entry by entry, ignoring letter case.
    bool DiffersFrom(const std::vector<std::string>& other) const;

    // --- The entries ------------------------------------------------------------------------
    // Inserts in sorted position (after entries that compare equal) and returns the index.
    int AddString(const std::string& text);
    void DeleteString(int index);
    void ResetContent() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const std::string& GetText(int index) const { return m_entries.at(index).text; }
    int GetCheck(int index) const { return m_entries.at(index).check; }
    void SetCheck(int index, int check) { m_entries.at(index).check = check; }

    bool m_bPersist = true;
    std::string m_strSection;
    int m_nControlId = 0;       // the list control's dialog id, for the fallback section name
    bool m_bHasWindow = false;  // the entries are shown and edited in a widget

private:
    struct Entry {
        std::string text;
        int check = Unchecked;
    };
    std::vector<Entry> m_entries;
};

// The checked entries stored in a section, read without a list: values with the 0x01 prefix,
// without it. This is how the main window learns its keywords at start.
std::vector<std::string> GetCheckedItems(std::string_view section);
