#pragma once

#include <QWidget>
#include <string>

#include "ui/PersistentCheckListBox.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A tab page of the settings dialog with one keyword list: the list on the left, and on the
// right an edit with Add and Remove below it. The list is loaded from its section when the
// page is made (an empty list is filled with the platform names, unchecked) and stored when the
// page goes.
class CKeywordPage : public QWidget {
    Q_OBJECT
public:
    // The control ids of the page's list, edit, Add and Remove, as the dialog numbers them.
    struct ControlIds {
        int list, edit, add, remove;
    };

    CKeywordPage(const std::string& section, const ControlIds& ids, QWidget* parent = nullptr);

    CPersistentCheckListBox* List() const { return m_pList; }
    QLineEdit* Edit() const { return m_pEdit; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* RemoveButton() const { return m_pRemove; }

    // The width the column right of the list needs; the dialog gives both pages the wider one so
    // that the lists line up when the tabs switch.
    int SideColumnWidthHint() const;
    void SetSideColumnWidth(int width);

    // Adds the edit's text as typed, checked; empties the edit and puts the focus back in it.
    void OnAdd();
    // Deletes the selected entry, if any.
    void OnRemove();

protected:
    // The column under Add and Remove, where a derived page puts its own controls.
    QVBoxLayout* SideColumn() const { return m_pSide; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPersistentCheckListBox* m_pList;
    QLineEdit* m_pEdit;
    QPushButton* m_pAdd;
    QPushButton* m_pRemove;
    QWidget* m_pSideColumn;
    QVBoxLayout* m_pSide;
};
