#pragma once

// Result codes of the category editing operations.
namespace CategoryEdit {
inline constexpr long SecondaryAdded = 0;
inline constexpr long SecondaryRenamed = 2;
inline constexpr long PrimaryAdded = 3;
inline constexpr long PrimaryRenamed = 5;
// A category was deleted: the view must be reset.
inline constexpr long Deleted = 14;
// Refused, cancelled, or the change could not be written.
inline constexpr long NothingDone = 16;
}  // namespace CategoryEdit

// String ids of the category editing, the filter sheet and the information page.
inline constexpr unsigned IDS_CATEGORY_FIXED = 51471;
inline constexpr unsigned IDS_PRIMARY_NAME_PROMPT = 51472;
inline constexpr unsigned IDS_SECONDARY_NAME_PROMPT = 51473;
inline constexpr unsigned IDS_DELETE_CATEGORY_END = 51474;
inline constexpr unsigned IDS_DELETE_SECONDARY = 51475;
inline constexpr unsigned IDS_DELETE_PRIMARY = 51476;
inline constexpr unsigned IDS_CATEGORY_NAME_EMPTY = 51580;
inline constexpr unsigned IDS_CATEGORY_NAME_TOO_LONG = 51581;
inline constexpr unsigned IDS_REMOVE_PRIMARY_FILING = 59691;
inline constexpr unsigned IDS_NO_RECORD_SHOWN = 59693;
inline constexpr unsigned IDS_FILING_PROGRESS = 51582;
inline constexpr unsigned IDS_UNFILING_PROGRESS = 51583;

// The information page's texts, in the order they are shown.
inline constexpr unsigned IDS_INFO_MODULE = 59656;
inline constexpr unsigned IDS_INFO_RECORD = 59662;
inline constexpr unsigned kInfoParagraphs[] = {59657, 59658, 59659, 59660,
                                               59661, 59694, 59695, 59696};
inline constexpr unsigned IDS_INFO_LAST = 59697;
