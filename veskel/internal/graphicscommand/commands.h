// The commands of the queue and the queue itself (internal to the package).
//
// A command executes once, in queue order, on the rendering thread:
// Exec(graphics, indexOffset), where indexOffset is the number of indices
// of the draws before it in its batch. String describes it on one line for
// debugging.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "veskel/internal/graphicscommand/graphicscommand.h"

namespace veskel::graphicscommand {

class DrawTrianglesCommand;

class Command {
 public:
  virtual ~Command() = default;
  virtual base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) = 0;
  virtual std::string String() const = 0;
  virtual DrawTrianglesCommand* AsDrawTriangles() { return nullptr; }
};

// One DrawTriangles on the driver; consecutive draws with equal state are
// merged into one such command.
class DrawTrianglesCommand final : public Command {
 public:
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;
  DrawTrianglesCommand* AsDrawTriangles() override { return this; }

  // Whether a new draw may be appended to this one. `vertices` are the
  // queue's vertex floats (this command's stretch starts at FirstVertex),
  // `drawVertices` the new draw's; the bindings' offsets and the state's
  // source region are already in texture coordinates.
  bool CanMergeWithDrawTrianglesCommand(std::span<const float> vertices, const Image* dst, const Bindings& bindings,
                                        std::span<const float> drawVertices, const affine::ColorM& colorM,
                                        const graphicsdriver::DrawState& state) const;

  // Whether this draw may head a run (RunDrawer): built-in shading without
  // the even-odd rule.
  bool CanRun() const { return !Shader && !State.EvenOdd; }
  // Whether `next` differs from this draw in nothing but its source region,
  // so that a run of both draws exactly what the two draws would.
  bool RunsWith(const DrawTrianglesCommand& next) const;
  // Draws this command and the following ones of `draws` (this one's first)
  // as one run.
  base::Result<> ExecRun(graphicsdriver::RunDrawer& runner, std::span<const graphicsdriver::RunDraw> draws,
                         int indexOffset) const;

  // Drops the references to images, shaders and the matrix before the record
  // waits in the pool.
  void Release();

  std::shared_ptr<Image> Dst;
  std::array<std::shared_ptr<Image>, graphicsdriver::ShaderImageNum> Sources;
  std::shared_ptr<graphicscommand::Shader> Shader;
  // In texture coordinates of source 0, as the state's source region.
  graphicsdriver::SourceOffsets Offsets{};
  std::vector<std::vector<float>> Uniforms;
  affine::ColorMPtr ColorM;
  graphicsdriver::DrawState State;
  // The command's stretch of the queue's vertex floats.
  size_t FirstVertex = 0;
  size_t NumVertices = 0;
  int NumIndices = 0;
};

// Uploads the rectangles; masked ones are first completed with the
// destination's current pixels, so the driver never sees a mask.
class ReplacePixelsCommand final : public Command {
 public:
  ReplacePixelsCommand(std::shared_ptr<Image> dst, std::vector<graphicsdriver::ReplacePixelsArgs> args)
      : dst_(std::move(dst)), args_(std::move(args)) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::shared_ptr<Image> dst_;
  std::vector<graphicsdriver::ReplacePixelsArgs> args_;
};

// Reads the image's pixels into `result`. A failed flush keeps the command
// queued; `owner`, when given, keeps the bytes of `result` alive until the
// command is gone.
class PixelsCommand final : public Command {
 public:
  PixelsCommand(std::span<uint8_t> result, std::shared_ptr<Image> img, std::shared_ptr<const void> owner = nullptr)
      : result_(result), img_(std::move(img)), owner_(std::move(owner)) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::span<uint8_t> result_;
  std::shared_ptr<Image> img_;
  std::shared_ptr<const void> owner_;
};

class DisposeImageCommand final : public Command {
 public:
  explicit DisposeImageCommand(std::shared_ptr<Image> target) : target_(std::move(target)) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::shared_ptr<Image> target_;
};

class DisposeShaderCommand final : public Command {
 public:
  explicit DisposeShaderCommand(std::shared_ptr<Shader> target) : target_(std::move(target)) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::shared_ptr<Shader> target_;
};

// Makes the driver image of `result`: an offscreen texture, or with
// `screen` the window's framebuffer.
class NewImageCommand final : public Command {
 public:
  NewImageCommand(std::shared_ptr<Image> result, int width, int height, bool screen)
      : result_(std::move(result)), width_(width), height_(height), screen_(screen) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::shared_ptr<Image> result_;
  int width_;
  int height_;
  bool screen_;
};

class NewShaderCommand final : public Command {
 public:
  NewShaderCommand(std::shared_ptr<Shader> result, std::shared_ptr<const shaderir::Program> ir)
      : result_(std::move(result)), ir_(std::move(ir)) {}
  base::Result<> Exec(graphicsdriver::Graphics& graphics, int indexOffset) override;
  std::string String() const override;

 private:
  std::shared_ptr<Shader> result_;
  std::shared_ptr<const shaderir::Program> ir_;
};

// The queue of commands (the current one is CurrentState().Queue).
class CommandQueue {
 public:
  void Enqueue(std::unique_ptr<Command> command);

  // Adds a draw (arguments as for Image::DrawTriangles), merging it into the
  // last command when every state matches.
  void EnqueueDrawTrianglesCommand(Image* dst, Bindings bindings, std::span<const float> vertices,
                                   std::span<const uint16_t> indices, const affine::ColorMPtr& colorM,
                                   graphicsdriver::DrawState state);
  // Adds one draw of QuadIndices per quad of `vertices` (32 floats each),
  // in order, exactly as that many EnqueueDrawTrianglesCommand calls would:
  // the vertices are copied at once, and a quad after the first merges
  // without the state test its predecessor already passed.
  void EnqueueQuads(Image* dst, const Bindings& bindings, std::span<const float> vertices,
                    const affine::ColorMPtr& colorM, const graphicsdriver::DrawState& state);

  // Keeps `image` until the next flush, which queues its buffered uploads
  // if they are still waiting then.
  void AwaitFlush(std::shared_ptr<Image> image);

  // Queues the uploads still buffered, then runs the queue on the rendering
  // thread and returns its error.
  base::Result<> Flush(graphicsdriver::Graphics& graphics);

 private:
  // Spare draw records kept for reuse.
  static constexpr size_t MaxPooledDrawCommands = 1024;

  // Runs the queue on this thread.
  base::Result<> FlushHere(graphicsdriver::Graphics& graphics);
  // The end of the run of commands from `first` (before `end`) that differ
  // only in their source regions: first + 1 when there is none.
  size_t runEndFrom(size_t first, size_t end) const;
  std::unique_ptr<DrawTrianglesCommand> newDrawTrianglesCommand();
  // Starts a batch when a draw of this many vertex floats and indices does
  // not fit the one being filled; true when it did.
  bool splitBatchFor(size_t numVertexFloats, size_t numIndices);
  // Appends a draw's indices rebased to the batch and counts it in.
  void appendToBatch(std::span<const uint16_t> indices, size_t numVertexFloats);
  // Appends a new command for the draw whose vertices start at firstVertex;
  // returns it.
  DrawTrianglesCommand* pushDrawTrianglesCommand(Image* dst, const Bindings& bindings,
                                                 const affine::ColorMPtr& colorM,
                                                 const graphicsdriver::DrawState& state, size_t firstVertex,
                                                 size_t numVertices, size_t numIndices);

  std::vector<std::unique_ptr<Command>> commands_;
  // Images that buffered uploads since the last flush. Their callers hand
  // out bytes that live until the next flush (the atlas's scratch pool, the
  // restorable layer's zeros), so every upload runs by then; an upload of
  // an image used in between has run with that use already.
  std::vector<std::shared_ptr<Image>> awaitingFlush_;
  // Vertex floats and indices of every queued draw, back to back; the
  // indices already rebased to their batch. Their capacity is kept.
  std::vector<float> vertices_;
  std::vector<uint16_t> indices_;
  // Vertex floats and indices of the batch being filled.
  size_t tmpNumVertexFloats_ = 0;
  size_t tmpNumIndices_ = 0;
  std::vector<std::unique_ptr<DrawTrianglesCommand>> drawTrianglesCommandPool_;
  // The draws of the run being handed to the driver; capacity kept.
  std::vector<graphicsdriver::RunDraw> runDraws_;
};

}  // namespace veskel::graphicscommand
