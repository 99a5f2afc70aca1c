#pragma once

#include "ui/KeywordPage.h"

// The "Exclusions" tab: the exclusion keywords (section "ExcludeList").
class CExclusionsPage : public CKeywordPage {
public:
    explicit CExclusionsPage(QWidget* parent = nullptr)
        : CKeywordPage("ExcludeList", {1018, 1019, 1020, 1021}, parent) {}
};
