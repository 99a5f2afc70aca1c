#pragma once

#include <QDialog>

#include "app/SettingsValues.h"

class CAlertsPage;
class CExclusionsPage;
class CMonitorCore;
class QCheckBox;
class QPushButton;
class QTabWidget;
class UpDownEdit;

// "Sentinex Settings": the refresh schedule, the start-on-logon option and, on the tabs
// "Exclusions" and "Alerts", the two keyword lists. The caller fills the SettingsValues part
// before exec() and reads it afterwards. Every way of closing the dialog ("&Done", Enter, Esc,
// the close box) applies what was changed: the keyword arrays are replaced with the lists'
// checked entries and the values are taken from the controls, unless the refresh interval is
// not an integer from 0 to 1000, in which case a message says so and the dialog stays open.
// The lists store themselves as the dialog is destroyed.
class CSettingsDlg : public QDialog, public SettingsValues {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    ~CSettingsDlg() override;

    CExclusionsPage* ExclusionsPage() const { return m_pExclusions; }
    CAlertsPage* AlertsPage() const { return m_pAlerts; }
    QTabWidget* Tabs() const { return m_pTabs; }
    UpDownEdit* MinutesEdit() const { return m_pMinutes; }
    QCheckBox* RefreshOnStartUpBox() const { return m_pRefreshOnStartUp; }
    QCheckBox* StartOnLogonBox() const { return m_pStartOnLogon; }
    QPushButton* DoneButton() const { return m_pDone; }

    // Takes the values into the controls; runs once, as the dialog is first shown.
    void OnInitDialog();
    // The Done handler, also reached by Enter, Esc and the close box.
    void OnDone();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    UpDownEdit* m_pMinutes;
    QCheckBox* m_pRefreshOnStartUp;
    QTabWidget* m_pTabs;
    CExclusionsPage* m_pExclusions;
    CAlertsPage* m_pAlerts;
    QCheckBox* m_pStartOnLogon;
    QPushButton* m_pDone;
    bool m_bInitialized = false;
};

// The main window's Settings command in one call: shows the dialog modally over parent with
// the window's values and applies the choice when it closes (see RunSettingsCommand).
void ShowSettingsDialog(CMonitorCore& core, QWidget* parent);
