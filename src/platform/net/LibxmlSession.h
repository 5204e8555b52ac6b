#pragma once

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

namespace net {

// One parse or query with libxml2: the library is initialised once per process, and its error
// reporting is silenced for the session and put back afterwards. libxml2 keeps the handlers per
// thread, so a session touches no other thread.
class LibxmlSession {
public:
    LibxmlSession();
    ~LibxmlSession();
    LibxmlSession(const LibxmlSession &) = delete;
    LibxmlSession &operator=(const LibxmlSession &) = delete;

private:
    xmlGenericErrorFunc generic_;
    void *genericContext_;
    xmlStructuredErrorFunc structured_;
    void *structuredContext_;
};

} // namespace net
