#pragma once
// Sets or removes an environment variable for the life of a test and puts
// back what was there before.

#include <QByteArray>
#include <optional>

namespace fuwapomu::test {

class EnvironmentVariable {
public:
    // std::nullopt removes the variable.
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_saved;
};

} // namespace fuwapomu::test
