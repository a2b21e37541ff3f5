#pragma once

// String ids of the resource bundle that more than one view or layer shows. A string that
// only one file uses stays a constant of that file.

// The record views: questions before a change.
inline constexpr unsigned IDS_DELETE_RECORD = 51450;
inline constexpr unsigned IDS_DISCARD_CHANGES = 51451;
inline constexpr unsigned IDS_SAVE_NEW = 51467;
inline constexpr unsigned IDS_SAVE_CHANGES = 51468;
inline constexpr unsigned IDS_START_NEW = 59678;

// The record views: what went wrong.
inline constexpr unsigned IDS_EXCHANGE_FAILED = 51452;
inline constexpr unsigned IDS_REQUERY_FAILED = 51457;
inline constexpr unsigned IDS_NO_VALID_DATE = 51479;
inline constexpr unsigned IDS_YEAR_RANGE = 51484;
inline constexpr unsigned IDS_TABLE_EMPTY = 51466;

// The record views: list and status-bar texts.
inline constexpr unsigned IDS_NEW_RECORD = 51497;
inline constexpr unsigned IDS_IDLE = 57345;
inline constexpr unsigned IDS_RECORD_WORD = 59673;
inline constexpr unsigned IDS_NO_RECORDS = 59679;
inline constexpr unsigned IDS_SAVING_NEW = 59683;
inline constexpr unsigned IDS_SAVING_CHANGES = 59684;
inline constexpr unsigned IDS_LOADING = 59685;
inline constexpr unsigned IDS_TAKING_FIELDS = 59686;
inline constexpr unsigned IDS_SAVED = 59687;

// A web address, file or mail address that could not be handed on.
inline constexpr unsigned IDS_CANNOT_OPEN = 51460;
// A target that is not one the program opens (a scheme that is not allowed).
inline constexpr unsigned IDS_LAUNCH_REFUSED = 61530;
