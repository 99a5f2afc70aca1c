/*
 * A spin box whose arrows step the integer in its free text within SetRange's bounds.
 */
#include "ui/UpDownEdit.h"

#include <QLineEdit>
#include <algorithm>

UpDownEdit::UpDownEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
}

void UpDownEdit::SetRange(int lower, int upper) {
    m_nLower = lower;
    m_nUpper = upper;
}

void UpDownEdit::SetText(const QString& text) {
    lineEdit()->setText(text);
}

void UpDownEdit::stepBy(int steps) {
    bool ok = false;
    const qlonglong current = text().trimmed().toLongLong(&ok, 10);
    // Text that holds no integer restarts at the lower end. With a range of 0..100, "250" stepped
    // up clamps to "100".
    const qlonglong next = ok ? current + steps : m_nLower;
    SetText(QString::number(std::clamp<qlonglong>(next, m_nLower, m_nUpper)));
    selectAll();
}
