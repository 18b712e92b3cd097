// Helpers of the audio tests: running the independent tools (sox, lame,
// oggenc, mpg123, oggdec) and handling the files they make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veskel/audio/stream/stream.h"

namespace veskel::audio::audiotest {

// Whether the tools are on the search path (never on Windows).
bool HaveTools(const std::vector<std::string>& names);
// Runs a shell command; its standard output and error, or none when it
// failed (the failure is reported to the test).
std::optional<std::string> Run(const std::string& command);
// A fresh folder for one test's files.
std::string TempDir();
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The number after `key` in sox's "stat" output ("Rough   frequency:").
std::optional<double> StatValue(const std::string& statOutput, const std::string& key);
// Little-endian 16-bit samples of raw bytes.
std::vector<int16_t> Samples(const std::string& bytes);
// The left samples of interleaved stereo samples.
std::vector<int16_t> LeftSamples(const std::vector<int16_t>& interleaved);
// The largest difference between two sample sequences, over the shorter's
// length.
int MaxDiff(const std::vector<int16_t>& a, const std::vector<int16_t>& b);
// Reads a stream to its end in pieces of `chunk` bytes; a read error other
// than the end fails the test.
std::string ReadAll(stream::Reader& r, size_t chunk = 4000);

}  // namespace veskel::audio::audiotest
