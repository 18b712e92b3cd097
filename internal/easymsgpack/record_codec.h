// The reader and writer of a record whose field table lives in one .cpp:
// the record's header declares them with a line after the record, without
// the codec's templates, and the .cpp that holds the table defines them
// there, once:
//
//   // room.h
//   struct Room {
//     int64_t ID = 0;
//     std::vector<Event> Events;
//   };
//   EASYMSGPACK_EXTERN_RECORD(game::Room);
//
//   // room.cpp
//   namespace game {
//   constexpr auto MsgpackFields(easymsgpack::RecordTag<Room>) {
//     using easymsgpack::Field;
//     return easymsgpack::Record<Room>("Room", Field("id", &Room::ID), Field("events", &Room::Events));
//   }
//   }  // namespace game
//   EASYMSGPACK_DEFINE_RECORD(game::Room);
//
// Code that reads or writes a Room (the generic reader and writer of codec.h,
// a record that holds one) calls these, which read and write exactly as the
// table does in place (codec.h), instead of compiling the tree of its fields
// again; the compile-time checks of the table run where it is defined. A
// record that is only read (a field of it has no writer) is declared with
// EASYMSGPACK_EXTERN_RECORD_READER and defined with
// EASYMSGPACK_DEFINE_RECORD_READER.
#pragma once

#include "base/error.h"

namespace easymsgpack {

class Reader;
class Writer;

// The argument by which a field table defined beside its record, as a
// function `MsgpackFields(RecordTag<R>)` in the record's namespace, is found.
template <class R>
struct RecordTag {};

// A record's reader and writer compiled in one .cpp; the macros below
// declare them for a record.
template <class R>
struct RecordCodec {};

}  // namespace easymsgpack

#define EASYMSGPACK_EXTERN_RECORD_READER(R)                          \
  template <>                                                        \
  struct easymsgpack::RecordCodec<R> {                               \
    static base::Result<> Read(easymsgpack::Reader& reader, R& out); \
  }
#define EASYMSGPACK_EXTERN_RECORD(R)                                          \
  template <>                                                                 \
  struct easymsgpack::RecordCodec<R> {                                        \
    static base::Result<> Read(easymsgpack::Reader& reader, R& out);          \
    static base::Result<> Write(easymsgpack::Writer& writer, const R& value); \
  }
