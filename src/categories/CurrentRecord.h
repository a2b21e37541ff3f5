#pragma once

#include <QString>

// The current record of a category module as the filter sheet, its caption and the
// information page name it: the module's title string, the record's id (0: none) and its text.
struct CurrentRecord {
    unsigned titleId = 0;  // 0 for a module without categories
    long id = 0;
    QString text;
};

CurrentRecord CurrentRecordOf(int moduleId);
