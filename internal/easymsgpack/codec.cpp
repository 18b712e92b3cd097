/*
 * Builds the errors with which the record templates in codec.h report a failed read, an unknown
 * key or a missing one.
 */
#include "internal/easymsgpack/codec.h"

namespace easymsgpack::detail {

base::Error ReadFailure(std::string_view name, std::string_view read_failure, ReadPlace place, std::string_view key,
                        base::Error error) {
  // The record's own text takes just the name and the error, so place and key are dropped.
  if (!read_failure.empty()) return base::Errorf(read_failure, name, error);
  switch (place) {
    case ReadPlace::kHeader: return base::Errorf("%s: %w", name, error);
    case ReadPlace::kKey: return base::Errorf("%s: key: %w", name, error);
    case ReadPlace::kValue: break;
  }
  return base::Errorf("%s.%s: %w", name, key, error);
}

base::Error UnknownKey(std::string_view name, std::string_view unknown_key, std::string_view key) {
  return base::Errorf(unknown_key, name, key);
}

base::Error MissingKey(std::string_view name, std::string_view read_failure, std::string_view key, bool nil) {
  // For "Room" without "id" and no own text: Room: the entry "id" that every save holds is
  // missing.
  base::Error missing = base::Errorf("the entry %q that every save holds is %s", key, nil ? "nil" : "missing");
  if (!read_failure.empty()) return base::Errorf(read_failure, name, missing);
  return base::Errorf("%s: %w", name, missing);
}

}  // namespace easymsgpack::detail
