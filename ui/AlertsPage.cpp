/*
 * The Alerts tab adds two check boxes below its keyword list. Any non-zero option value shows a
 * box as checked, and reading the boxes gives back 1 or 0.
 */
#include "ui/AlertsPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

CAlertsPage::CAlertsPage(QWidget* parent)
    : CKeywordPage("AlertList", {1015, 1023, 1025, 1026}, parent),
      m_pSound(new QCheckBox(QStringLiteral("&Play sound on alert"), this)),
      m_pFlash(new QCheckBox(QStringLiteral("&Flash icon on alert"), this)) {
    SideColumn()->addWidget(m_pSound);
    SideColumn()->addWidget(m_pFlash);
}

void CAlertsPage::SetAlertOptions(int sound, int flash) {
    m_pSound->setChecked(sound != 0);
    m_pFlash->setChecked(flash != 0);
}

int CAlertsPage::AlertSound() const {
    return m_pSound->isChecked() ? 1 : 0;
}

int CAlertsPage::AlertFlash() const {
    return m_pFlash->isChecked() ? 1 : 0;
}
