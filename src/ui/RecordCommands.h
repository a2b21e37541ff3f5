#pragma once

// The commands of the record menu (120), the module toolbar (350) and the record views'
// own buttons. Every record module answers them through its view.

// Moves, routed by the record view to OnMove.
inline constexpr int ID_RECORD_FIRST = 59648;
inline constexpr int ID_RECORD_LAST = 59649;
inline constexpr int ID_RECORD_NEXT = 59650;
inline constexpr int ID_RECORD_PREV = 59651;

namespace RecordCmd {
// New, Cancel and Delete are the view's own; NewRecord, CancelRecord and DeleteRecord the
// record menu's and the module toolbar's, as is Save.
inline constexpr int New = 32771;
inline constexpr int NewRecord = 32780;
inline constexpr int Cancel = 32772;
inline constexpr int CancelRecord = 32779;
inline constexpr int Delete = 32773;
inline constexpr int DeleteRecord = 32781;
inline constexpr int Save = 33061;
// The style of the view's record list.
inline constexpr int SmallIcons = 33134;
inline constexpr int LargeIcons = 33135;
inline constexpr int ListStyle = 59410;
inline constexpr int Details = 59411;
}  // namespace RecordCmd
