/*
 * Keeps one process-wide context pointer, atomic so threads can swap and read it.
 */
#include "data/CategoryContext.h"

#include <atomic>

namespace {
std::atomic<ICategoryContext*> g_context{nullptr};
}

ICategoryContext* SetCategoryContext(ICategoryContext* context) {
    return g_context.exchange(context);
}

ICategoryContext* CategoryContext() { return g_context.load(); }
