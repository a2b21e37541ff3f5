#pragma once

#include <QComboBox>

#include "categories/CategoryBar.h"

namespace mv::test {

// The category bar's two lists, for the managers to fill.
struct FakeCategoryBar : ICategoryBar {
    QComboBox primary;
    QComboBox secondary;
    QComboBox* PrimaryList() override { return &primary; }
    QComboBox* SecondaryList() override { return &secondary; }
};

}  // namespace mv::test
