#pragma once

#include <QAbstractSpinBox>

// An edit with an up-down control beside it. The text is free, as in a plain edit, so that the
// owner can validate what was typed; the arrows and the Up and Down keys take the integer in
// the text one step up or down, kept within the range (from the lower end when the text holds
// no integer).
class UpDownEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit UpDownEdit(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    int Lower() const { return m_nLower; }
    int Upper() const { return m_nUpper; }
    void SetText(const QString& text);

    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int m_nLower = 0;
    int m_nUpper = 100;
};
