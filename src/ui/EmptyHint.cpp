/*
 * Holds the one installed starter and passes each hint record to it, or drops the record.
 */
#include "ui/EmptyHint.h"

#include <utility>

namespace {

EmptyHintStarter& Starter() {
    static EmptyHintStarter s;
    return s;
}

}  // namespace

EmptyHintStarter SetEmptyHintStarter(EmptyHintStarter starter) {
    return std::exchange(Starter(), std::move(starter));
}

void StartEmptyHint(const EmptyHintRecord& record) {
    if (Starter()) Starter()(record);
}
