/*
 * Renders a dynamic value by visiting the alternative it holds. Lists and maps call ValueText
 * again for their elements, so the recursion goes as deep as the value is nested.
 */
#include "internal/data/value_text.h"

#include <algorithm>
#include <map>
#include <type_traits>

#include "base/format.h"

namespace data {

std::string ValueText(const easymsgpack::Value& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, easymsgpack::Nil>) {
          return "<nil>";
        } else if constexpr (std::is_same_v<T, std::string>) {
          // Not quoted, so the string "<nil>" and a real nil give the same text.
          return v;
        } else if constexpr (std::is_same_v<T, easymsgpack::Bytes>) {
          return base::Sprintf("%v", v);
        } else if constexpr (std::is_same_v<T, easymsgpack::Value::Array>) {
          std::string out = "[";
          for (size_t i = 0; i < v.size(); ++i) {
            if (i > 0) out += ' ';
            out += ValueText(v[i]);
          }
          return out + "]";
        } else if constexpr (std::is_same_v<T, easymsgpack::Value::Map>) {
          // A later entry of a key overrides an earlier one.
          std::map<std::string_view, const easymsgpack::Value*> sorted;
          // Keys are viewed and values pointed to inside v, which outlives the map, so nothing is
          // copied. Entries a:1 and a:2 leave one pointer, to 2, and print as "map[a:2]".
          for (const auto& [key, element] : v) sorted[key] = &element;
          std::string out = "map[";
          bool first = true;
          for (const auto& [key, element] : sorted) {
            if (!first) out += ' ';
            first = false;
            out.append(key);
            out += ':';
            out += ValueText(*element);
          }
          return out + "]";
        } else {
          return base::Sprintf("%v", v);
        }
      },
      value.data());
}

}  // namespace data
