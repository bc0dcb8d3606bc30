#pragma once

#include <QString>

namespace kavri::test {

// Moves this process into a named network namespace (/run/netns/NAME) for the life of the
// object and back into its own one after. Sockets opened meanwhile, and children started
// meanwhile, and threads started meanwhile belong to that namespace. Only the calling thread
// moves: make it before any other thread that opens sockets.
class NamespaceEntry
{
public:
    explicit NamespaceEntry(const QString &name);
    ~NamespaceEntry();
    NamespaceEntry(const NamespaceEntry &) = delete;
    NamespaceEntry &operator=(const NamespaceEntry &) = delete;

private:
    int m_home = -1;
};

} // namespace kavri::test
