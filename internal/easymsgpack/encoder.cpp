/*
 * Writes msgpack in two stages, because a container's header comes before its items but its count
 * is known only at the close. Begin leaves a Mark at the current buffer offset, End sets its
 * length, and Flush merges the buffered bytes with what the marks stand for.
 */
#include "internal/easymsgpack/encoder.h"

#include "base/fatal.h"

namespace easymsgpack {

void Encoder::Begin(MarkKind kind) {
  // Must precede the push, so that the new container counts in its parent and not in itself.
  Count();
  // marks_.size() is the index the Mark pushed next will get.
  open_.push_back(OpenContainer{marks_.size(), 0});
  marks_.push_back(Mark{kind, buffer_.size()});
}

void Encoder::End(MarkKind kind) {
  if (open_.empty()) base::Fatal("msgpack: e.indent must be more than 0; forgot to call BeginMap?");
  const OpenContainer& top = open_.back();
  Mark& header = marks_[top.mark];
  if (header.kind != kind) {
    base::Fatal(kind == MarkKind::kMap ? "msgpack: invalid indent: forgot to call BeginMap?"
                                       : "msgpack: invalid indent: forgot to call BeginArray?");
  }
  // A map's items alternate keys and values.
  header.length = kind == MarkKind::kMap ? top.count / 2 : top.count;
  open_.pop_back();
}

base::Result<> Encoder::Flush() {
  const std::string_view bytes = buffer_.bytes();
  size_t written = 0;
  // Marks lie in ascending offset order, so mark.offset - written cannot go below zero.
  for (const Mark& mark : marks_) {
    out_->WriteRaw(bytes.substr(written, mark.offset - written));
    written = mark.offset;
    switch (mark.kind) {
      case MarkKind::kMap:
        out_->WriteMapHeader(mark.length);
        break;
      case MarkKind::kArray:
        out_->WriteArrayHeader(mark.length);
        break;
      case MarkKind::kRecord:
        if (base::Result<> result = mark.encode(mark.record, *out_); !result) return result;
        break;
      case MarkKind::kFailure:
        return base::Fail(failures_[mark.length]);
    }
  }
  out_->WriteRaw(bytes.substr(written));
  return {};
}

}  // namespace easymsgpack
