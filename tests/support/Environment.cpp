/*
 * Sets or unsets a variable for a scope, and on destruction puts back its earlier state.
 */
#include "support/Environment.h"

#include <QtGlobal>

namespace fuwapomu::test {

EnvironmentVariable::EnvironmentVariable(const char* name, const std::optional<QByteArray>& value) : m_name(name)
{
    // Only a variable that is set gets saved; otherwise the destructor removes it.
    if (qEnvironmentVariableIsSet(name))
        m_saved = qgetenv(name);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

EnvironmentVariable::~EnvironmentVariable()
{
    if (m_saved)
        qputenv(m_name, *m_saved);
    else
        qunsetenv(m_name);
}

} // namespace fuwapomu::test
