// CurlTransport: the Transport over libcurl (HTTP and HTTPS, redirects
// followed up to 10 times, no other scheme). Each exchange runs on the
// calling task in a multi handle of its own whose wait a cancellation of
// the context interrupts at once.
#pragma once

#include "internal/http/http.h"

namespace http {

class CurlTransport final : public Transport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  base::Result<Response> Do(const Context& ctx, const Request& request) override;
};

}  // namespace http
