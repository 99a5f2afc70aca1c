/*
 * Builds the settings dialog from a scheduling group, a tab widget holding the exclusions and
 * alerts pages, and a bottom row with the logon box and Done. The dialog is also a SettingsValues.
 * ShowSettingsDialog copies the values into it, and the first showEvent runs OnInitDialog to put
 * them into the controls. OnDone, reached through Done and through reject, copies the controls
 * back. It accepts only when the interval passes ValidateRefreshMinutes.
 */
#include "ui/SettingsDlg.h"

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "monitor/SettingsCommand.h"
#include "platform/ApplicationName.h"
#include "ui/AlertsPage.h"
#include "ui/ExclusionsPage.h"
#include "ui/ScreenPosition.h"
#include "ui/UpDownEdit.h"

CSettingsDlg::CSettingsDlg(QWidget* parent)
    : QDialog(parent),
      m_pMinutes(new UpDownEdit(this)),
      m_pRefreshOnStartUp(
          new QCheckBox(QStringLiteral("&Check for updates on program startup"), this)),
      m_pTabs(new QTabWidget(this)),
      m_pExclusions(new CExclusionsPage),
      m_pAlerts(new CAlertsPage),
      m_pStartOnLogon(new QCheckBox(QStringLiteral("Start Dazeruva Vozizud on startup"), this)),
      m_pDone(new QPushButton(QStringLiteral("&Done"), this)) {
    setWindowTitle(QStringLiteral("Sentinex Settings"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* scheduling = new QGroupBox(QStringLiteral("Scheduling"), this);
    m_pMinutes->setObjectName(QStringLiteral("edit1012"));
    m_pMinutes->SetRange(kMinRefreshMinutes, kMaxRefreshMinutes);
    // Wide enough for five digits plus 32 pixels.
    m_pMinutes->setFixedWidth(m_pMinutes->fontMetrics().horizontalAdvance(QLatin1String("00000")) +
                              32);
    auto* every = new QHBoxLayout;
    every->addWidget(new QLabel(QStringLiteral("Check for updates every"), scheduling));
    every->addWidget(m_pMinutes);
    every->addWidget(new QLabel(QStringLiteral("minutes."), scheduling));
    every->addStretch();
    auto* schedule = new QVBoxLayout(scheduling);
    schedule->addLayout(every);
    schedule->addWidget(m_pRefreshOnStartUp);

    // Both pages get the wider of their two side-column hints, so the columns line up from one tab
    // to the other.
    const int side =
        std::max(m_pExclusions->SideColumnWidthHint(), m_pAlerts->SideColumnWidthHint());
    m_pExclusions->SetSideColumnWidth(side);
    m_pAlerts->SetSideColumnWidth(side);
    m_pTabs->addTab(m_pExclusions, QStringLiteral("Exclusions"));
    m_pTabs->addTab(m_pAlerts, QStringLiteral("Alerts"));
    m_pTabs->setCurrentIndex(0);

    m_pDone->setDefault(true);
    connect(m_pDone, &QPushButton::clicked, this, &CSettingsDlg::OnDone);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pStartOnLogon);
    bottom->addStretch();
    bottom->addWidget(m_pDone);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scheduling);
    layout->addWidget(m_pTabs, 1);
    layout->addLayout(bottom);
    setSizeGripEnabled(false);
    // The dialog keeps the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The keyboard goes through the controls in the order they are shown.
    setTabOrder(m_pMinutes, m_pRefreshOnStartUp);
    setTabOrder(m_pRefreshOnStartUp, m_pTabs);
    setTabOrder(m_pTabs, m_pStartOnLogon);
    setTabOrder(m_pStartOnLogon, m_pDone);
}

CSettingsDlg::~CSettingsDlg() = default;

void CSettingsDlg::showEvent(QShowEvent* event) {
    // Only the first show loads the values; a later show keeps what the controls already hold.
    if (!m_bInitialized)
        OnInitDialog();
    QDialog::showEvent(event);
}

// A stored interval outside the range is shown as it is; only Done checks it.
void CSettingsDlg::OnInitDialog() {
    m_bInitialized = true;
    m_bAlertsChanged = false;
    m_bExclusionsChanged = false;
    m_pMinutes->SetText(QString::number(m_nRefreshMinutes));
    m_pRefreshOnStartUp->setChecked(m_bRefreshOnStartUp != 0);
    m_pStartOnLogon->setChecked(m_bStartOnLogon != 0);
    m_pTabs->setCurrentIndex(0);
    m_pAlerts->SetAlertOptions(m_bAlertSound, m_bAlertFlash);
    m_pMinutes->setFocus();
}

// The lists and alert options are taken first; the interval is checked last, and when it is
// wrong the dialog stays open with the focus on it.
void CSettingsDlg::OnDone() {
    m_bAlertSound = m_pAlerts->AlertSound();
    m_bAlertFlash = m_pAlerts->AlertFlash();
    m_bAlertsChanged = false;
    m_bExclusionsChanged = false;
    CPersistentCheckListBox* exclusions = m_pExclusions->List();
    CPersistentCheckListBox* alerts = m_pAlerts->List();
    // The change flags are worked out before the arrays are overwritten, since afterwards each
    // list would match its array. A null array pointer leaves its flag false and nothing is
    // written to it.
    if (m_pExcludeKeywords && exclusions->DiffersFrom(*m_pExcludeKeywords))
        m_bExclusionsChanged = true;
    if (m_pAlertKeywords && alerts->DiffersFrom(*m_pAlertKeywords))
        m_bAlertsChanged = true;
    if (m_pExcludeKeywords)
        exclusions->GetCheckedItems(*m_pExcludeKeywords);
    if (m_pAlertKeywords)
        alerts->GetCheckedItems(*m_pAlertKeywords);

    // The interval text is passed to ValidateRefreshMinutes together with m_nRefreshMinutes. A
    // non-empty result is the message to show.
    const std::string problem =
        ValidateRefreshMinutes(m_pMinutes->text().toLocal8Bit().toStdString(), m_nRefreshMinutes);
    if (!problem.empty()) {
        QMessageBox box(QMessageBox::Warning, QString::fromLocal8Bit(ApplicationName()),
                        QString::fromLocal8Bit(problem), QMessageBox::Ok, this);
        box.exec();
        // At this point the lists and alert options are already taken; only the two check boxes
        // and the acceptance wait for a valid interval.
        m_pMinutes->setFocus();
        m_pMinutes->selectAll();
        return;
    }
    m_bRefreshOnStartUp = m_pRefreshOnStartUp->isChecked() ? 1 : 0;
    m_bStartOnLogon = m_pStartOnLogon->isChecked() ? 1 : 0;
    accept();
}

void CSettingsDlg::reject() {
    // Esc and the close box therefore apply the changes too, and cannot close the dialog while the
    // interval is wrong.
    OnDone();
}

void ShowSettingsDialog(CMonitorCore& core, QWidget* parent) {
    RunSettingsCommand(core, [parent](SettingsValues& values) {
        CSettingsDlg dialog(parent);
        // Assigning through the base reference copies only the SettingsValues part into the
        // dialog. "values = dialog" copies it back, whatever exec returned.
        static_cast<SettingsValues&>(dialog) = values;
        CentreOnWindow(dialog, parent);
        dialog.exec();
        values = dialog;
    });
}
