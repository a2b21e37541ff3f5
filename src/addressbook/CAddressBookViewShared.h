#pragma once

// What the files of the address-book view share: the helpers of every view and the string
// ids of this one. Included by the CAddressBookView*.cpp files only.

#include "addressbook/CAddressBookView.h"
#include "ui/StringIds.h"
#include "ui/ViewHelpers.h"
#include "ui/WaitCursor.h"

namespace mv::addressbook {

namespace gui = mv::gui;
using mv::ui::ask;
using mv::ui::guarded;
using mv::ui::setPane;
using mv::ui::str;
using WaitCursor = mv::ui::WaitCursor;

inline constexpr unsigned IDS_START_ENTRY = 51449;
inline constexpr unsigned IDS_FIND_AT_END = 51454;
inline constexpr unsigned IDS_NO_ENTRIES = 51486;
inline constexpr unsigned IDS_NOTHING_TO_FIND = 51502;
inline constexpr unsigned IDS_ADDRESS_BOOK = 59663;

// A step of a write failed and has shown its own message.
struct StepReported {};

}  // namespace mv::addressbook
