#pragma once

#include <QList>
#include <QString>

#include "data/CategoryContext.h"
#include "data/ErrorSink.h"

namespace mv::test {

struct ShownError {
    QString text;
    unsigned flags;
};

// Records the driver errors the data layer shows while it lives; the previous handler is put
// back when it goes.
class DriverErrorRecorder {
public:
    DriverErrorRecorder();
    ~DriverErrorRecorder();
    DriverErrorRecorder(const DriverErrorRecorder&) = delete;
    DriverErrorRecorder& operator=(const DriverErrorRecorder&) = delete;

    QList<ShownError> shown;

private:
    DriverErrorHandler m_previous;
};

// The category context as the tests set it: one active module, its manager and categories.
struct FakeCategoryContext : ICategoryContext {
    int module = 0;
    bool manager = false;
    long primary = 0, secondary = 0;
    int ActiveModuleId() const override { return module; }
    bool HasManager(int m) const override { return manager && m == module; }
    long CurrentPrimaryID(int) const override { return primary; }
    long CurrentSecondaryID(int) const override { return secondary; }
};

// Installs a context for the scope and then the previous one again.
class CategoryContextScope {
public:
    explicit CategoryContextScope(ICategoryContext* c) : m_previous(SetCategoryContext(c)) {}
    ~CategoryContextScope() { SetCategoryContext(m_previous); }
    CategoryContextScope(const CategoryContextScope&) = delete;
    CategoryContextScope& operator=(const CategoryContextScope&) = delete;

private:
    ICategoryContext* m_previous;
};

// Every module's current id to that one.
void SetCurrentIds(long id);
// Every module's current id to 0, as at load.
inline void ResetCurrentIds() { SetCurrentIds(0); }

}  // namespace mv::test
