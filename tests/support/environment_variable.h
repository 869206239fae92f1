// Sets or removes one environment variable of this process for one test and puts the previous
// value back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace lumbra::test {

class ScopedEnvironmentVariable {
public:
    // value nullptr removes the variable.
    ScopedEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        assign(value);
    }
    ~ScopedEnvironmentVariable() { assign(previous_ ? previous_->c_str() : nullptr); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    void assign(const char* value) const {
#ifdef _WIN32
        // The C runtime's copy, which getenv reads, and the system's, which children inherit;
        // an empty value removes the variable.
        _putenv_s(name_.c_str(), value != nullptr ? value : "");
#else
        if (value != nullptr) {
            setenv(name_.c_str(), value, 1);
        } else {
            unsetenv(name_.c_str());
        }
#endif
    }

    std::string name_;
    std::optional<std::string> previous_;
};

}  // namespace lumbra::test
