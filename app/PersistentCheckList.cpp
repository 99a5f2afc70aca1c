/*
 * Stores a keyword list with a check state per entry in one profile section and reads it back.
 * ReadStoredItems finds the "Item<n>" values that the section really holds with an index below
 * "ItemCount" and returns their non-empty texts in index order. Both the list's load and the
 * window-less GetCheckedItems build on it. Saving writes the count and every entry, with its
 * one-byte prefix, inside one batch.
 */
#include "app/PersistentCheckList.h"

#include <algorithm>
#include <utility>

#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "platform/Text.h"

namespace {

constexpr char kCheckedPrefix = '\x01';
constexpr char kIndeterminatePrefix = '\x02';

std::string ItemName(int index) {
    return "Item" + std::to_string(index);
}

// The index of a value named "Item<n>" with n written as ItemName writes it (the profile
// compares names without case), or -1.
int ItemIndex(const std::string& name) {
    // Accepts 1 to 10 digits after "Item" in any letter case, and no leading zero except in
    // "Item0": "ITEM3" gives 3, but "Item03" gives -1. Ten digits fit in long long, and the final
    // test turns "Item9999999999" into -1.
    if (name.size() < 5 || name.size() > 14 || !text::EqualsNoCase(name.substr(0, 4), "item"))
        return -1;
    const std::string digits = name.substr(4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (digits.size() > 1 && digits[0] == '0'))
        return -1;
    const long long index = std::stoll(digits);
    return index <= 0x7FFFFFFF ? static_cast<int>(index) : -1;
}

// The non-empty "Item%d" values of a section for indexes below "ItemCount", in index order.
// The section's own value names bound the work, so a mangled count cannot stall the start.
std::vector<std::string> ReadStoredItems(std::string_view section) {
    // E.g. ItemCount 3 with values Item0, Item2 and Item5 keeps indexes 0 and 2; Item5 is left
    // over from a longer list saved before.
    const int count = GetProfileInt(section, "ItemCount", 0);
    std::vector<int> indexes;
    for (const std::string& name : GetProfileEntries(section)) {
        const int index = ItemIndex(name);
        if (index >= 0 && index < count)
            indexes.push_back(index);
    }
    std::sort(indexes.begin(), indexes.end());
    std::vector<std::string> items;
    for (int index : indexes) {
        std::string value = GetProfileString(section, ItemName(index), "");
        // Skipping empty values is what lets callers read value[0] without a length check.
        if (!value.empty())
            items.push_back(std::move(value));
    }
    return items;
}

}  // namespace

std::vector<std::string> GetCheckedItems(std::string_view section) {
    std::vector<std::string> checked;
    for (const std::string& value : ReadStoredItems(section)) {
        if (value[0] == kCheckedPrefix)
            checked.push_back(value.substr(1));
    }
    return checked;
}

std::string PersistentCheckList::SectionName() const {
    return m_strSection.empty() ? "CheckList" + std::to_string(m_nControlId) : m_strSection;
}

void PersistentCheckList::PersistItems(bool bSave) {
    if (!m_bPersist)
        return;
    const std::string section = SectionName();
    if (!bSave) {
        for (const std::string& value : ReadStoredItems(section)) {
            const bool prefixed = value[0] == kCheckedPrefix || value[0] == kIndeterminatePrefix;
            // AddString re-sorts, and entries already in the list stay, so the stored order does
            // not decide the display order; a value with neither prefix becomes an unchecked
            // entry.
            const int index = AddString(prefixed ? value.substr(1) : value);
            if (prefixed)
                SetCheck(index, value[0] == kCheckedPrefix ? Checked : Indeterminate);
        }
        return;
    }
    registry::HiveBatch batch;
    // Values past the new count are not deleted; the index < count test on load is what hides
    // them.
    WriteProfileInt(section, "ItemCount", GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const Entry& entry = m_entries[i];
        const std::string prefix = entry.check == Checked ? std::string(1, kCheckedPrefix)
                                   : entry.check == Indeterminate
                                       ? std::string(1, kIndeterminatePrefix)
                                       : std::string();
        WriteProfileString(section, ItemName(i), prefix + entry.text);
    }
}

int PersistentCheckList::GetCheckedItems(std::vector<std::string>& checked) const {
    checked.clear();
    if (!m_bHasWindow) {
        // The :: picks the free function that reads the store, which the member's own name would
        // otherwise hide.
        checked = ::GetCheckedItems(m_strSection);
    } else {
        for (const Entry& entry : m_entries) {
            if (entry.check == Checked)
                checked.push_back(entry.text);
        }
    }
    return static_cast<int>(checked.size());
}

bool PersistentCheckList::DiffersFrom(const std::vector<std::string>& other) const {
    std::vector<std::string> checked;
    GetCheckedItems(checked);
    // The size test comes first because std::equal reads as many entries of other as checked
    // holds; the match goes position by position, so the same words in another order count as
    // different.
    return checked.size() != other.size() ||
           !std::equal(checked.begin(), checked.end(), other.begin(), text::EqualsNoCase);
}

int PersistentCheckList::AddString(const std::string& text) {
    // Putting the text on the left in upper_bound places a new entry after those that compare
    // equal: with "apple" and "Banana" present, "banana" goes to index 2.
    const auto at = std::upper_bound(
        m_entries.begin(), m_entries.end(), text,
        [](const std::string& t, const Entry& e) { return text::CompareNoCase(t, e.text) < 0; });
    const auto inserted = m_entries.insert(at, Entry{text, Unchecked});
    return static_cast<int>(inserted - m_entries.begin());
}

void PersistentCheckList::DeleteString(int index) {
    if (index >= 0 && index < GetCount())
        m_entries.erase(m_entries.begin() + index);
}
