#pragma once

#include <atomic>

namespace mv::core {

// One way to install a seam. An interface T derives from Seam<T> and names its production
// implementation in a public static T& production(); current() is the installed one, else that.
// The pointer is atomic: worker threads read seams that the user-interface thread installs.
template <class T>
class Seam {
public:
    static T& current() {
        T* installed = s_current.load();
        return installed ? *installed : T::production();
    }
    // The installed one, null when none is (for seams whose default is "nobody").
    static T* installed() { return s_current.load(); }
    // Null restores the production one. The caller keeps ownership.
    static void setCurrent(T* seam) { s_current.store(seam); }

private:
    inline static std::atomic<T*> s_current{nullptr};
};

// Installs a seam for the lifetime of a scope and puts the previous one back.
template <class T>
class SeamScope {
public:
    explicit SeamScope(T* seam) : m_previous(Seam<T>::installed()) { Seam<T>::setCurrent(seam); }
    ~SeamScope() { Seam<T>::setCurrent(m_previous); }
    SeamScope(const SeamScope&) = delete;
    SeamScope& operator=(const SeamScope&) = delete;

private:
    T* m_previous;
};

}  // namespace mv::core
