#pragma once

#include "ui/KeywordPage.h"

class QCheckBox;

// The "Alerts" tab: the alert keywords (section "AlertList") and the two alert options.
class CAlertsPage : public CKeywordPage {
    Q_OBJECT
public:
    explicit CAlertsPage(QWidget* parent = nullptr);

    // Checks "Play sound" when sound is non-zero and "Flash icon" when flash is non-zero.
    void SetAlertOptions(int sound, int flash);
    // The two options as the boxes show them: 1 checked, 0 not.
    int AlertSound() const;
    int AlertFlash() const;

    QCheckBox* SoundBox() const { return m_pSound; }
    QCheckBox* FlashBox() const { return m_pFlash; }

private:
    QCheckBox* m_pSound;
    QCheckBox* m_pFlash;
};
