#pragma once

#include "platform/core/Seam.h"

class QComboBox;

// The frame's category bar as the category managers see it: its two drop-down lists. The
// main frame implements it; the managers fill and select the lists by code (signals blocked),
// so only the user's own choice reaches the frame's change handler.
class ICategoryBar : public mv::core::Seam<ICategoryBar> {
public:
    virtual ~ICategoryBar() = default;
    virtual QComboBox* PrimaryList() = 0;
    virtual QComboBox* SecondaryList() = 0;
};
