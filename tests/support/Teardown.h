#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace mv::test {

// Undo steps of a fixture, run last in, first out: what was installed first goes last.
class Teardown {
public:
    Teardown() = default;
    ~Teardown() { run(); }
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;

    void add(std::function<void()> undo) { m_steps.push_back(std::move(undo)); }

    void run() {
        while (!m_steps.empty()) {
            auto step = std::move(m_steps.back());
            m_steps.pop_back();
            step();
        }
    }

private:
    std::vector<std::function<void()>> m_steps;
};

}  // namespace mv::test
