/*
 * Silences libxml2 error reporting for a session's lifetime by installing no-op handlers, then
 * restores the handlers and contexts that were in force before. The parser is initialised once per
 * process through std::call_once.
 */
#include "net/LibxmlSession.h"

#include <mutex>

namespace net {

namespace {

void ignoreGenericError(void *, const char *, ...) {}
void ignoreStructuredError(void *, xmlErrorPtr) {}

void initialiseLibxmlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

// The current handlers and contexts are captured before being replaced, so a session nested inside
// another restores the outer one's silenced handlers.
LibxmlSession::LibxmlSession()
    : generic_(xmlGenericError), genericContext_(xmlGenericErrorContext), structured_(xmlStructuredError),
      structuredContext_(xmlStructuredErrorContext)
{
    initialiseLibxmlOnce();
    xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
}

LibxmlSession::~LibxmlSession()
{
    xmlSetGenericErrorFunc(genericContext_, generic_);
    xmlSetStructuredErrorFunc(structuredContext_, structured_);
}

} // namespace net
