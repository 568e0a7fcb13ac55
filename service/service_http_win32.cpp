// The service transport on Windows: one request over the shared WinHTTP path
// (winhttp_win32.h). Reading the body and judging the answer are portable (service.cpp).
#include <string>

#include "service.h"
#include "winhttp_win32.h"

namespace ravek {

namespace {

// Request paths and verbs are ASCII: each byte becomes one wide character.
std::wstring widen_bytes(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (char c : text) out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return out;
}

std::string narrow_bytes(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

}  // namespace

Http request_at(std::string_view base_url, std::string_view verb, std::string_view path,
                std::string_view body, size_t limit) {
  Http out;
  const std::optional<winhttp::Target> target = winhttp::crack(base_url);
  if (!target) return out;
  winhttp::Request req;
  const std::wstring object = widen_bytes(join_path(narrow_bytes(target->path), path));
  if (!req.open(*target, widen_bytes(verb), object, kServiceTimeouts) ||
      !req.exchange(L"Content-Type: application/json", body))
    return out;
  out.status = req.status();
  if (out.status == 0) return out;
  read_body(out, limit, kReadChunk, [&req](char* into, size_t room) { return req.read(into, room); });
  return out;
}

}  // namespace ravek
